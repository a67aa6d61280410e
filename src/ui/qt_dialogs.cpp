/*
 * Shows the core's dialogs with Qt's standard boxes, each parented to the active modal dialog if
 * there is one and otherwise to the main window. It converts between the core's UTF-8 strings and
 * paths and Qt's forms, and returns nullopt for a cancelled or rejected dialog. Filters come as
 * alternating description and pattern parts separated by '|'. fileFilter turns them into Qt's form
 * in the window's language, and defaultSuffix takes the first plain extension from the
 * untranslated text.
 */
#include "ui/qt_dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <algorithm>

#include "ui/qt_text.h"
#include "app/app_texts.h"
#include "ui/message_text.h"
#include "ui/window_language.h"

namespace bms::ui {

namespace {
QString title() { return shown(app::text::kTitle); }
} // namespace

QWidget* QtDialogs::owner() const {
  // A box shown while another modal dialog is open (the port dialog) goes on top of that one.
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  return parent_;
}

bool QtDialogs::askYesNo(const link::Message& question) {
  // No is the default button, so pressing Enter alone does not confirm.
  return QMessageBox::question(owner(), title(), shown(question), QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::No) == QMessageBox::Yes;
}

void QtDialogs::inform(const link::Message& message) { QMessageBox::information(owner(), title(), shown(message)); }

std::optional<std::string> QtDialogs::inputText(const link::Message& caption, const link::Message& prompt,
                                                const std::string& initial) {
  bool ok = false;
  const QString text = QInputDialog::getText(owner(), shown(caption), shown(prompt), QLineEdit::Normal, qs(initial), &ok);
  // ok is false when the user cancels; an accepted empty field gives an empty string, not nullopt.
  if (!ok) return std::nullopt;
  return utf8(text);
}

std::optional<std::string> QtDialogs::inputSecret(const link::Message& caption, const link::Message& prompt) {
  QInputDialog dialog(owner());
  dialog.setObjectName(QStringLiteral("SecretInput"));
  dialog.setWindowTitle(shown(caption));
  dialog.setLabelText(shown(prompt));
  dialog.setTextEchoMode(QLineEdit::Password);
  // The title bar also holds the window buttons: room for those besides the whole title.
  constexpr int kTitleBarButtons = 160;
  // Example: a title 250 pixels wide gives a minimum width of 410, while a short title keeps 320.
  dialog.setMinimumWidth(std::max(320, dialog.fontMetrics().horizontalAdvance(shown(caption)) + kTitleBarButtons));
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return utf8(dialog.textValue());
}

std::optional<std::filesystem::path> QtDialogs::chooseOpenFile(const link::Message& caption, const link::Message& filter,
                                                               const std::filesystem::path& folder) {
  const QString file = QFileDialog::getOpenFileName(owner(), shown(caption), qsPath(folder), fileFilter(filter));
  // The static dialog returns an empty name when cancelled.
  if (file.isEmpty()) return std::nullopt;
  return toPath(file);
}

std::optional<std::filesystem::path> QtDialogs::chooseSaveFile(const link::Message& caption, const link::Message& filter,
                                                               const std::filesystem::path& folder) {
  QFileDialog dialog(owner(), shown(caption), qsPath(folder), fileFilter(filter));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  // A name typed without extension gets the filter's, before the dialog asks about replacing a
  // file: the question then covers the file that is really written.
  dialog.setDefaultSuffix(defaultSuffix(filter.text()));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return toPath(dialog.selectedFiles().constFirst());
}

QString QtDialogs::defaultSuffix(const std::string& filter) {
  // Example: "Records|*.csv;*.txt|All files|*.*" splits into "Records", "*.csv;*.txt" and so on;
  // the first pattern of parts[1] is "*.csv", so the suffix is "csv".
  const QStringList parts = qs(filter).split(QLatin1Char('|'));
  if (parts.size() < 2) return {};
  const QString pattern = parts[1].split(QLatin1Char(';')).constFirst().trimmed();
  if (!pattern.startsWith(QStringLiteral("*."))) return {};
  const QString extension = pattern.mid(2);
  // A wildcard left after "*.", as in "*.*", gives no suffix.
  if (extension.contains(QLatin1Char('*')) || extension.contains(QLatin1Char('?'))) return {};
  return extension;
}

QString QtDialogs::fileFilter(const link::Message& filter) {
  const QStringList parts = shown(filter).split(QLatin1Char('|'));
  QStringList out;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    // Qt separates patterns with spaces: "*.csv;*.txt" becomes "*.csv *.txt".
    const QString patterns = QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' '));
    // "Alarm Records(*.csv)|*.csv" already shows its pattern: it is not shown twice.
    if (parts[i].trimmed().endsWith(QLatin1Char('(') + patterns + QLatin1Char(')')))
      out << parts[i].trimmed();
    else
      out << QStringLiteral("%1 (%2)").arg(parts[i], patterns);
  }
  // An odd part left at the end has no pattern and is passed on as it stands.
  if (parts.size() % 2 == 1 && !parts.back().isEmpty()) out << parts.back();
  return out.join(QStringLiteral(";;"));
}

} // namespace bms::ui

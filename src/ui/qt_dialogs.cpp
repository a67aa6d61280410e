#include "ui/qt_dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <algorithm>

#include "ui/qt_text.h"
#include "ui/window_language.h"

namespace bms::ui {

namespace {
QString title() { return tx(QApplication::applicationDisplayName()); }
} // namespace

QWidget* QtDialogs::owner() const {
  // A box shown while another modal dialog is open (the port dialog) goes on top of that one.
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  return parent_;
}

bool QtDialogs::askYesNo(const std::string& question) {
  return QMessageBox::question(owner(), title(), tx(question), QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::No) == QMessageBox::Yes;
}

void QtDialogs::inform(const std::string& message) { QMessageBox::information(owner(), title(), tx(message)); }

std::optional<std::string> QtDialogs::inputText(const std::string& caption, const std::string& prompt,
                                                const std::string& initial) {
  bool ok = false;
  const QString text = QInputDialog::getText(owner(), tx(caption), tx(prompt), QLineEdit::Normal, qs(initial), &ok);
  if (!ok) return std::nullopt;
  return utf8(text);
}

std::optional<std::string> QtDialogs::inputSecret(const std::string& caption, const std::string& prompt) {
  QInputDialog dialog(owner());
  dialog.setObjectName(QStringLiteral("SecretInput"));
  dialog.setWindowTitle(tx(caption));
  dialog.setLabelText(tx(prompt));
  dialog.setTextEchoMode(QLineEdit::Password);
  // The title bar also holds the window buttons: room for those besides the whole title.
  constexpr int kTitleBarButtons = 160;
  dialog.setMinimumWidth(std::max(320, dialog.fontMetrics().horizontalAdvance(tx(caption)) + kTitleBarButtons));
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return utf8(dialog.textValue());
}

std::optional<std::filesystem::path> QtDialogs::chooseOpenFile(const std::string& caption, const std::string& filter,
                                                               const std::filesystem::path& folder) {
  const QString file = QFileDialog::getOpenFileName(owner(), tx(caption), qsPath(folder), fileFilter(filter));
  if (file.isEmpty()) return std::nullopt;
  return toPath(file);
}

std::optional<std::filesystem::path> QtDialogs::chooseSaveFile(const std::string& caption, const std::string& filter,
                                                               const std::filesystem::path& folder) {
  QFileDialog dialog(owner(), tx(caption), qsPath(folder), fileFilter(filter));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  // A name typed without extension gets the filter's, before the dialog asks about replacing a
  // file: the question then covers the file that is really written.
  dialog.setDefaultSuffix(defaultSuffix(filter));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return toPath(dialog.selectedFiles().constFirst());
}

QString QtDialogs::defaultSuffix(const std::string& filter) {
  const QStringList parts = qs(filter).split(QLatin1Char('|'));
  if (parts.size() < 2) return {};
  const QString pattern = parts[1].split(QLatin1Char(';')).constFirst().trimmed();
  if (!pattern.startsWith(QStringLiteral("*."))) return {};
  const QString extension = pattern.mid(2);
  if (extension.contains(QLatin1Char('*')) || extension.contains(QLatin1Char('?'))) return {};
  return extension;
}

QString QtDialogs::fileFilter(const std::string& filter) {
  const QStringList parts = qs(filter).split(QLatin1Char('|'));
  QStringList out;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QString patterns = QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' '));
    // "Alarm Records(*.csv)|*.csv" already shows its pattern: it is not shown twice.
    // The description in the window's language; the patterns stay as they are.
    if (parts[i].trimmed().endsWith(QLatin1Char('(') + patterns + QLatin1Char(')')))
      out << tx(parts[i].trimmed().chopped(patterns.size() + 2)) + QLatin1Char('(') + patterns + QLatin1Char(')');
    else
      out << QStringLiteral("%1 (%2)").arg(tx(parts[i]), patterns);
  }
  if (parts.size() % 2 == 1 && !parts.back().isEmpty()) out << parts.back();
  return out.join(QStringLiteral(";;"));
}

} // namespace bms::ui

#include "ui/qt_dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

#include "ui/qt_text.h"

namespace bms::ui {

namespace {
QString title() { return QApplication::applicationDisplayName(); }
} // namespace

bool QtDialogs::askYesNo(const std::string& question) {
  return QMessageBox::question(parent_, title(), qs(question), QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::No) == QMessageBox::Yes;
}

void QtDialogs::inform(const std::string& message) { QMessageBox::information(parent_, title(), qs(message)); }

std::optional<std::string> QtDialogs::inputText(const std::string& caption, const std::string& prompt,
                                                const std::string& initial) {
  bool ok = false;
  const QString text = QInputDialog::getText(parent_, qs(caption), qs(prompt), QLineEdit::Normal, qs(initial), &ok);
  if (!ok) return std::nullopt;
  return utf8(text);
}

std::optional<std::filesystem::path> QtDialogs::chooseOpenFile(const std::string& caption, const std::string& filter,
                                                               const std::filesystem::path& folder) {
  const QString file = QFileDialog::getOpenFileName(parent_, qs(caption), qsPath(folder), fileFilter(filter));
  if (file.isEmpty()) return std::nullopt;
  return toPath(file);
}

std::optional<std::filesystem::path> QtDialogs::chooseSaveFile(const std::string& caption, const std::string& filter,
                                                               const std::filesystem::path& folder) {
  const QString file = QFileDialog::getSaveFileName(parent_, qs(caption), qsPath(folder), fileFilter(filter));
  if (file.isEmpty()) return std::nullopt;
  return toPath(file);
}

QString QtDialogs::fileFilter(const std::string& filter) {
  const QStringList parts = qs(filter).split(QLatin1Char('|'));
  QStringList out;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
    out << QStringLiteral("%1 (%2)").arg(parts[i], QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')));
  if (parts.size() % 2 == 1 && !parts.back().isEmpty()) out << parts.back();
  return out.join(QStringLiteral(";;"));
}

} // namespace bms::ui

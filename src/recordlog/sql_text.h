#pragma once
// Texts between Qt Sql and the database code of the record logs and the server: statements built as
// std::string, and the error of a failed statement as one line.

#include <QSqlError>
#include <QString>

#include <string>
#include <string_view>

namespace bms::recordlog {

inline QString qs(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

inline std::string errorText(const QSqlError& error) {
  std::string text = error.text().trimmed().toStdString();
  return text.empty() ? std::string("unknown database error") : text;
}

} // namespace bms::recordlog

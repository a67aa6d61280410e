#pragma once
// Small helpers shared by the classes that hold a Qt Sql connection of their own (the history
// reader, the forwarder): texts to Qt, an error's text, and a connection name no other holds.

#include <QSqlError>
#include <QString>

#include <atomic>
#include <string>
#include <string_view>

namespace bms::telemetry::sql {

inline QString qs(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

inline std::string errorText(const QSqlError& error) {
  std::string text = error.text().trimmed().toStdString();
  return text.empty() ? std::string("unknown database error") : text;
}

// "prefix-N", N counted over the whole process (connection names are global to Qt Sql).
inline std::string newConnectionName(std::string_view prefix) {
  static std::atomic<unsigned> next{0};
  return std::string(prefix) + "-" + std::to_string(next++);
}

} // namespace bms::telemetry::sql

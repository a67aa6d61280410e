#pragma once
// What a bmsctl poll station left behind: the records it printed, and the lines and rows of its
// data folder (Qt Sql needs the application object of the test's main).

#include <QJsonDocument>
#include <QJsonObject>

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "recordlog/logging_fixture.h"
#include "recordlog/sql_helpers.h"

namespace bms::test {

// The records of poll's output. Every line must be a whole JSON object; `badLines` counts those that
// are not, and `lostLines` the {"lost": true} ones.
inline std::vector<QJsonObject> printedRecords(const std::string& out, int& badLines, int& lostLines) {
  std::vector<QJsonObject> records;
  std::size_t at = 0;
  for (std::size_t end; (end = out.find('\n', at)) != std::string::npos || at < out.size(); at = end + 1) {
    if (end == std::string::npos) end = out.size(); // a last line without its end is torn
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(out.substr(at, end - at)));
    if (!doc.isObject() || !doc.object().contains("address") || end == out.size()) ++badLines;
    else if (doc.object()["lost"].toBool()) ++lostLines;
    else records.push_back(doc.object());
  }
  return records;
}

// The data lines of MoreModule.csv (the header left out).
inline std::size_t csvRecordLines(const std::filesystem::path& dataDir) {
  const auto lines = crLfLines(readFile(dataDir / "DataAccess" / "MoreModule.csv"));
  return lines.empty() ? 0 : lines.size() - 1;
}

inline long long databaseValue(const std::filesystem::path& dataDir, const QString& sql) {
  auto db = TestConnection::sqlite(dataDir / "DataAccess" / "Data.db");
  return db.scalar(sql).toLongLong();
}

} // namespace bms::test

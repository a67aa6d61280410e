/*
 * Splits text at newlines and parses each line as a JSON object, one entry per line in order.
 */
#pragma once
// bmsctl's JSON output: one object per line.

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <sstream>
#include <string>
#include <vector>

namespace bms::test {

inline std::vector<QJsonObject> jsonLines(const std::string& text) {
  std::vector<QJsonObject> out;
  std::istringstream in(text);
  // A line that is not a JSON object still yields an entry, an empty object, so entries match
  // lines.
  for (std::string line; std::getline(in, line);)
    out.push_back(QJsonDocument::fromJson(QByteArray::fromStdString(line)).object());
  return out;
}

} // namespace bms::test

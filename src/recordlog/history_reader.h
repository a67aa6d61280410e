#pragma once
// Reads a module's history back from the record log DataAccess/Data.db: its rows of the three
// tables (NoModule by the column Address, SingleModule and MoreModule by SerialNO, the module's
// address as text) between two record times, oldest first. The query binds its values and runs on
// the index of (module, RecordTime) that the record log keeps (database_log.h).
//
// Belongs to one thread: the connection is opened, used and closed on the thread that calls open()
// (the trends page's loader, or bmsctl's main thread). Opens an existing file only; it never
// creates one.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "recordlog/log_row.h"

class QSqlQuery;

namespace bms::recordlog {

struct HistoryRow {
  LogTable table = LogTable::NoModule;
  std::string recordTime; // as stored: "YYYY-MM-DD HH:MM:SS", local time
  std::array<std::int64_t, 37> values{};
  std::string station; // rows read from the shared server: the station that logged them
};

struct HistoryQuery {
  int address = 0;
  // Record times "YYYY-MM-DD HH:MM:SS", both included; empty: open at that end.
  std::string from;
  std::string to;
};

// The query: one arm per table (NoModule left out when it lacks the column Address), each on the
// table's history index, merged in time order. Its values are bound: per arm the module (Address as
// an integer, SerialNO as text), then the first and the last record time.
std::string historySql(bool withNoModule);

class HistoryReader {
public:
  explicit HistoryReader(std::filesystem::path databaseFile);
  ~HistoryReader();
  HistoryReader(const HistoryReader&) = delete;
  HistoryReader& operator=(const HistoryReader&) = delete;

  // Opens the file unless open; empty when open, else the reason. Adds the index and the column the
  // query needs when the file lacks them and can be written.
  std::string open();
  void close();

  // Calls `row` for each row of the module in the range, oldest first, until it returns false.
  // Empty when read, else the reason (the rows before the failure have been given).
  std::string read(const HistoryQuery& request, const std::function<bool(const HistoryRow&)>& row);
  // A quick sample of a long range: the first row of the module in each of `ranges` (in the order
  // given; a range without rows gives none), one index seek each, until `row` returns false.
  std::string readFirstRows(int address, const std::vector<std::pair<std::string, std::string>>& ranges,
                            const std::function<bool(const HistoryRow&)>& row);

private:
  std::string readColumns();
  std::string query(const HistoryQuery& request, const std::function<bool(const HistoryRow&)>& row);
  void bindHistoryValues(QSqlQuery& q, int address, const std::string& from, const std::string& to) const;
  static void takeRow(const QSqlQuery& q, HistoryRow& r);

  std::filesystem::path file_;
  std::string connectionName_;
  bool open_ = false;
  bool noModuleAddress_ = false; // NoModule has the column Address (a file of an older version may not)
};

} // namespace bms::recordlog

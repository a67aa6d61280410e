/*
 * Implements bmsctl history. It checks the options, turns --since and --until into the database's
 * time text, and streams each matching row through a RowPrinter. The rows come either from the
 * local record database or from the server named in ParaSeting.ini. Rows are printed as they are
 * read, so output may already be partly written when an error occurs; the error then goes to err
 * as one line and the exit code is 2.
 */
#include "cli/history_command.h"

#include <QJsonObject>

#include "cli/command_support.h"
#include "cli/commands.h"
#include "link/private_profile.h"
#include "recordlog/database_log.h"
#include "recordlog/history_reader.h"
#include "fleet/server_history.h"
#include "trends/local_time.h"

namespace bms::cli {

const char* const kHistoryHelp =
    "usage: bmsctl history --data-dir DIR [--addr N] [--since TIME] [--until TIME] [--format json|csv]\n"
    "                      [--server [--station NAME]]\n"
    "Prints the stored records of module N (default 1), oldest first, from the record log's database\n"
    "DIR/DataAccess/Data.db: the rows of NoModule logged from address N, and the rows of SingleModule and\n"
    "MoreModule whose SerialNO is N. TIME is local time, \"2026-12-13 09:05:07\", \"2026-12-13T09:05\" or\n"
    "\"2026-12-13\" (its midnight); both ends are included, a missing one leaves the range open.\n"
    "  --format json  one JSON object a line: RecordTime, Table and the 37 values under the CSV column\n"
    "                 names (the default)\n"
    "  --format csv   a header line \"RecordTime,Table,PACK,...,TotalDiscSOC,\", then one line per record,\n"
    "                 every field ended by a comma, lines ended by CR LF, as the record files are\n"
    "  --server       read from the PostgreSQL server of [Database] in DIR/ParaSeting.ini instead: the rows\n"
    "                 of SingleModule and MoreModule of every station, each with its Station (the server's\n"
    "                 NoModule rows keep no address and are not read)\n"
    "  --station NAME with --server: only the rows that station logged\n"
    "Prints nothing (exit 0) when the module has no records in the range.\n";

namespace {

// An absent option yields an empty string, which the query treats as an open end; a present one
// must parse as local time or the command stops with a usage error.
std::string timeOption(const Arguments& a, const char* name) {
  const auto text = a.option(name);
  if (!text) return {};
  const auto seconds = trends::parseLocalTime(*text);
  if (!seconds)
    throw UsageError(std::string("--") + name + " must be a date and time such as \"2026-12-13 09:05:07\", not \"" +
                     *text + "\"");
  return trends::databaseTimeText(*seconds);
}

class RowPrinter {
public:
  // In CSV mode the header is written here, at construction, before any row is read; the Station
  // column is included only when the rows come from the server.
  RowPrinter(std::ostream& out, bool csv, bool withStation) : out_(out), csv_(csv), station_(withStation) {
    if (!csv_) return;
    out_ << "RecordTime,Table," << (station_ ? "Station," : "");
    for (const auto name : recordlog::log_column::kValues) out_ << name << ",";
    out_ << "\r\n";
  }

  void operator()(const recordlog::HistoryRow& row) {
    const std::string_view table = recordlog::tableName(row.table);
    if (csv_) {
      out_ << row.recordTime << "," << table << "," << (station_ ? row.station + "," : std::string());
      for (const auto value : row.values) out_ << value << ",";
      out_ << "\r\n";
      return;
    }
    QJsonObject o;
    o["RecordTime"] = QString::fromStdString(row.recordTime);
    o["Table"] = QString::fromUtf8(table.data(), static_cast<qsizetype>(table.size()));
    if (station_) o["Station"] = QString::fromStdString(row.station);
    // Value names are taken by position from kValues, so the i-th value of a row is keyed by the
    // i-th CSV column name.
    for (std::size_t i = 0; i < row.values.size(); ++i) {
      const std::string_view name = recordlog::log_column::kValues[i];
      o[QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()))] = static_cast<qint64>(row.values[i]);
    }
    printJson(out_, o);
  }

private:
  std::ostream& out_;
  bool csv_;
  bool station_;
};

} // namespace

int historyCommand(const Arguments& a, std::ostream& out, std::ostream& err) {
  a.allowOnly(allowedOptions({"since", "until", "format", "server", "station"}));
  const auto dir = a.option("data-dir");
  if (!dir) throw UsageError("history needs --data-dir DIR (the application folder the records were logged under)");
  const std::string format = a.option("format").value_or("json");
  // Any format other than json or csv is refused before anything is opened or printed.
  if (format != "json" && format != "csv") throw UsageError("--format must be json or csv, not \"" + format + "\"");
  const bool server = a.has("server");
  if (a.has("station") && !server) throw UsageError("--station goes with --server");
  const recordlog::HistoryQuery query{addressOption(a), timeOption(a, "since"), timeOption(a, "until")};
  // The two database time texts are compared as strings, and only when both ends are given; an
  // open end is never compared.
  if (!query.from.empty() && !query.to.empty() && query.from > query.to)
    throw UsageError("--since " + query.from + " is after --until " + query.to);

  RowPrinter print(out, format == "csv", server);
  std::string error;
  if (server) {
    const std::filesystem::path settingsFile = std::filesystem::path(*dir) / "ParaSeting.ini";
    const link::PrivateProfile profile(settingsFile);
    // A settings file that cannot be read names no server: say why rather than that none is set.
    if (profile.problem()) throw UsageError("no database server: " + profile.problem()->text());
    const fleet::ServerSettings settings = fleet::readServerSettings(profile);
    if (!settings.enabled()) throw UsageError("no database server in [Database] of " + settingsFile.string());
    // std::ref hands the server reader this printer itself rather than a copy, so every row goes
    // through the one object whose header was already written.
    error = fleet::readServerHistory(settings, query, a.option("station").value_or(""), std::ref(print));
    if (!error.empty()) error = "database server " + settings.text() + ": " + error;
  } else {
    const std::filesystem::path file =
        std::filesystem::path(*dir) / "DataAccess" / std::string(recordlog::kDatabaseFileName);
    recordlog::HistoryReader reader(file);
    // The callback returns true for every row, so the printer never cuts the reading short.
    error = reader.read(query, [&](const recordlog::HistoryRow& row) {
      print(row);
      return true;
    });
    // The file path is put in front of the error only when the reader's message does not already
    // name it, so the path never appears twice.
    if (!error.empty() && error.find(file.string()) == std::string::npos) error = file.string() + ": " + error;
  }
  // Flushed before any error line, so the rows already printed reach out ahead of the message on
  // err.
  out.flush();
  if (error.empty()) return kExitOk;
  err << "bmsctl: " << error << "\n";
  return kExitError;
}

} // namespace bms::cli

/*
 * Implements bmsctl alarms and erase-alarms on top of device_records::AlarmHistory, answering its
 * prompts from the command line instead of a window. Confirmations are always yes, shown messages
 * are kept for the error text, and the save path comes from --save. Fetched records are read back
 * from the history's grid and printed as JSON rows keyed by the grid headers; addRecordFrameFields
 * builds the same rows from a single record frame.
 */
#include "cli/alarm_commands.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <optional>

#include "cli/command_support.h"
#include "cli/commands.h"
#include "link/command_catalogue.h"
#include "link/frame.h"
#include "link/result_code.h"
#include "device_records/alarm_history.h"
#include "device_records/alarm_record.h"

namespace bms::cli {

const char* const kAlarmsHelp =
    "usage: bmsctl alarms --port PATH [--baud B] [--addr N] [--recent N] [--save FILE.csv]\n"
    "Logs in to module N (default 1), fetches its alarm history (all records, or with --recent the N\n"
    "most recent, 0..256, 0 meaning 256) and prints a JSON array of rows keyed by the grid headers:\n"
    "Num, Start Time, End TIme, Mode, Current, Voltage, Capacity, Alarm, Ambient Temp, Batt Temp.1..4,\n"
    "Vol.1..Vol.16.\n"
    "  --save FILE  also write the records as the window saves them (CSV, CR LF, a comma after every\n"
    "               field); an existing file is replaced\n"
    "Exit code 1 when the module does not answer, or stops before the last record (the rows that\n"
    "arrived are printed).\n";

const char* const kEraseAlarmsHelp =
    "usage: bmsctl erase-alarms --port PATH --yes [--baud B] [--addr N]\n"
    "Logs in to module N (default 1) and erases its alarm history. --yes is required. Prints\n"
    "{\"erased\": true} when the module confirms; exit code 2 when it refuses, 1 when it does not\n"
    "answer within 1 s.\n";

namespace {

// This is how long the fetch may take to show a first sign of progress, either a finished history
// or a running transfer.
constexpr int kFirstFrameMs = 2000;

QJsonArray gridRows(const link::TextGrid& grid) {
  const auto headers = device_records::gridHeaders();
  QJsonArray rows;
  // Row 0 holds the headers, so data rows start at 1.
  for (int row = 1; row < grid.rows(); ++row) {
    QJsonObject o;
    for (int c = 0; c < device_records::kColumns; ++c)
      o[QString::fromUtf8(headers[static_cast<std::size_t>(c)].data(),
                          static_cast<qsizetype>(headers[static_cast<std::size_t>(c)].size()))] =
          QString::fromStdString(grid.cell(c, row));
    rows.append(o);
  }
  return rows;
}

bool loggedIn(OpenLine& line, const Arguments& a, std::ostream& err) {
  if (line.login()) return true;
  line.printLogs(a, err);
  err << "bmsctl: module " << line.stack().state.selectedAddress << " on " << line.name()
      << " did not answer the login within 1 s\n";
  return false;
}

} // namespace

void addRecordFrameFields(QJsonObject& o, std::span<const std::uint8_t> frame) {
  // Any length other than the short alarm length is read with the long layout.
  const bool longLayout = link::lengthField(frame) != link::len::kAlarmsShort;
  const device_records::RecordFrame f = device_records::decodeRecordFrame(frame, longLayout);
  o["total"] = f.total;
  o["delivered"] = f.delivered;
  o["count"] = f.count;
  o["layout"] = longLayout ? "long" : "short";
  link::TextGrid grid(device_records::kColumns, 1 + static_cast<int>(f.records.size()));
  // `delivered` counts records up to the last one in this frame, so the frame's rows are numbered
  // back from it: delivered 30 with 10 records gives rows 21 to 30.
  const int first = int{f.delivered} - static_cast<int>(f.records.size()) + 1;
  for (std::size_t i = 0; i < f.records.size(); ++i) {
    const auto texts = device_records::rowTexts(first + static_cast<int>(i), f.records[i]);
    for (int c = 0; c < device_records::kColumns; ++c)
      grid.setCell(c, static_cast<int>(i) + 1, texts[static_cast<std::size_t>(c)]);
  }
  o["records"] = gridRows(grid);
}

int alarmsCommand(const Arguments& a, std::ostream& out, std::ostream& err) {
  a.allowOnly(allowedOptions({"recent", "save"}));
  OpenLine line(a, "alarms", err);
  if (!loggedIn(line, a, err)) return kExitNoAnswer;

  std::optional<std::string> refusal;
  device_records::Prompts prompts;
  prompts.askYesNo = [](const link::Message&) { return true; }; // running the command is the answer
  // Keeps the last message the history shows, for the error text of a failed --recent or save.
  prompts.inform = [&](const link::Message& m) { refusal = m.text(); };
  prompts.chooseSaveFile = [&](const link::Message&, const link::Message&, const std::filesystem::path&) {
    return std::optional<std::filesystem::path>(std::filesystem::path(*a.option("save")));
  };
  device_records::AlarmHistory history(line.stack(), line.clock(), {}, prompts);

  if (const auto recent = a.option("recent")) {
    // Any outcome other than Sent ends the command as a usage error quoting the history's message.
    if (history.confirmRecent(*recent) != device_records::RecentOutcome::Sent)
      throw UsageError("--recent: " + refusal.value_or("not sent"));
  } else if (!history.fetchAll()) {
    throw UsageError("the request for the alarm records could not be sent");
  }

  // Waits up to 2 s for the transfer to start or finish; a module that sends nothing leaves `any`
  // false.
  bool any = line.waitFor([&] { return history.complete() || history.transferRunning(); }, kFirstFrameMs);
  while (any && !history.complete() && history.transferRunning()) {
    // Polls in 50 ms steps and calls tick() after each; the loop ends once the history completes
    // or its transfer stops running.
    line.waitFor([&] { return history.complete(); }, 50);
    history.tick();
  }
  line.printLogs(a, err);
  if (!any) {
    err << "bmsctl: module " << line.stack().state.selectedAddress << " did not send alarm records within "
        << kFirstFrameMs / 1000 << " s\n";
    return kExitNoAnswer;
  }
  // The rows that arrived are printed even when the transfer stalled, before the save and the
  // stall report.
  out << QJsonDocument(gridRows(history.grid())).toJson(QJsonDocument::Compact).toStdString() << "\n";
  out.flush();
  // The save runs only with --save; a failure quotes the history's message when it gave one.
  if (a.option("save") && !history.save()) throw UsageError(refusal.value_or("the file was not written"));
  if (!history.complete()) {
    err << "bmsctl: " << device_records::alarm_text::stalled(history.delivered(), history.total()) << "\n";
    return kExitNoAnswer;
  }
  return kExitOk;
}

int eraseAlarmsCommand(const Arguments& a, std::ostream& out, std::ostream& err) {
  a.allowOnly(allowedOptions({"yes"}));
  // --yes is checked before the port is opened, so a missing confirmation never reaches the
  // module.
  if (!a.has("yes")) throw UsageError("erase-alarms empties the module's alarm history: add --yes to confirm");
  OpenLine line(a, "erase-alarms", err);
  if (!loggedIn(line, a, err)) return kExitNoAnswer;

  std::optional<int> result;
  // The inbound hook is replaced so that the result code of the erase reply, identified by its
  // command in byte 4, is caught directly; the size check keeps byte 4 in range.
  line.stack().inbound.onFrame = [&](std::span<const std::uint8_t> frame, int r) {
    if (frame.size() > 4 && frame[4] == link::cmd::kEraseAlarmsReply) result = r;
  };
  device_records::Prompts prompts;
  prompts.askYesNo = [](const link::Message&) { return true; }; // --yes
  device_records::AlarmHistory history(line.stack(), line.clock(), {}, prompts);
  history.erase();
  const bool answered = line.waitFor([&] { return result.has_value(); }, 1000);
  line.printLogs(a, err);
  if (!answered) {
    err << "bmsctl: module " << line.stack().state.selectedAddress << " did not answer the erase within 1 s\n";
    return kExitNoAnswer;
  }
  // Any result other than success counts as a refusal and is reported with its text and the error
  // exit code.
  if (*result != link::result::kSuccess) {
    err << "bmsctl: the module refused the erase: " << link::resultText(*result) << "\n";
    return kExitError;
  }
  printJson(out, QJsonObject{{"erased", true}});
  return kExitOk;
}

} // namespace bms::cli

/*
 * Implements three bmsctl commands over an opened line. telemetry logs in, sends one live query
 * and waits up to 1 s for the routed record. poll turns its options into a PollPlan and hands
 * runPoll a PollReport of callbacks that print JSON lines, feed the record log and report stop
 * requests. scan ticks AutoAddressing until it stops running. Each command prints the line's logs
 * to stderr before its own messages and maps the outcome to an exit code.
 */
#include "cli/telemetry_commands.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cerrno>
#include <cstring>
#include <optional>

#include "cli/command_support.h"
#include "cli/commands.h"
#include "cli/poll_runner.h"
#include "cli/record_json_line.h"
#include "cli/record_log_option.h"
#include "cli/stop_signals.h"
#include "link/command_catalogue.h"
#include "telemetry/auto_addressing.h"
#include "telemetry/module_table.h"
#include "telemetry/run_state_model.h"
#include "telemetry/telemetry_routing.h"

namespace bms::cli {

namespace {
// Once a run, after "module N": why a module that answers is reported lost.
constexpr const char* kPlainAnswerNote =
    " answered the live query with 0x83, without its serial number: parallel polling stores only answers "
    "with the serial number (0x92), so such answers are reported as lost; a bmsctl sim answers with 0x92 "
    "unless started with --plain-reply\n";
} // namespace

const char* const kTelemetryHelp =
    "usage: bmsctl telemetry --port PATH [--baud B] [--addr N]\n"
    "Logs in to module N (default 1), asks it once for its live measurements and prints them as JSON\n"
    "with the CSV column names: PACK, BATT, V1..V16, I, T1..T8, Others, Alarm, Protection, Fail,\n"
    "Balance, BattState, SOC, SOCHealth, DiscTimes, TotalDiscSOC, and SerialNO when the module answers\n"
    "with its serial number. Exit code 1 when the module does not answer within 1 s.\n"
    "With --data-dir DIR the record is also logged as the window logs it: a line in\n"
    "DIR/DataAccess/NoModule.csv (or SingleModule.csv, with N as SerialNO, for an answer with the serial\n"
    "number) and a row in the table of the same name in DIR/DataAccess/Data.db.\n";

const char* const kPollHelp =
    "usage: bmsctl poll --port PATH --modules LIST [--period S] [--count K] [--duration S] [--drain S]\n"
    "                   [--baud B] [--data-dir DIR]\n"
    "Polls the modules at the addresses in LIST (1..64, e.g. 1-8,12) in turn, as parallel polling\n"
    "does, and prints one JSON line per stored record: {\"address\": N, \"RecordTime\": ..., PACK, ...}.\n"
    "A module whose answer is not stored gives {\"address\": N, \"lost\": true}. Only answers with the\n"
    "serial number (0x92) are stored: a module that answers with 0x83 (without it) gives\n"
    "{\"address\": N, \"lost\": true, \"answer\": \"0x83\"}, is logged as a NoModule row with its address as\n"
    "Address, and one line on stderr says so once.\n"
    "  --period S    seconds between two requests, 1..120 (default 1); 0 polls back to back: the next\n"
    "                request leaves as soon as the previous answer is stored or given up\n"
    "  --count K     rounds over all modules; without it polling goes on until --duration is over or\n"
    "                the process gets SIGINT (Ctrl+C) or SIGTERM\n"
    "  --duration S  stop polling after S seconds\n"
    "  --drain S     at the end, wait up to S seconds (default 10) for the rows still waiting to reach\n"
    "                the database server\n"
    "With --data-dir DIR every stored record is also logged as the window logs it: a line in\n"
    "DIR/DataAccess/MoreModule.csv and a row in table MoreModule of DIR/DataAccess/Data.db, with the\n"
    "answer's address as SerialNO. When [Database] in DIR/ParaSeting.ini names a server, the rows go\n"
    "on to it while polling runs, a few seconds after they are logged; rows the server cannot take now\n"
    "wait in the outbox of Data.db and go when it is back (bmsctl forward-status shows them).\n"
    "A line or row that cannot be written now (disk full, database locked) is kept and written when\n"
    "writing works again; at the end the command waits up to 3 s for what is still kept. While more\n"
    "than 1000 lines or rows wait to be written (and writing works), polling waits for them.\n"
    "On SIGINT, SIGTERM or SIGHUP polling stops cleanly: the exchange in progress is finished, what is\n"
    "queued is written, the rows waiting are forwarded for at most --drain seconds (a second signal ends\n"
    "that wait), the rows still waiting in the outbox are counted on stderr, and the exit code is 0.\n"
    "When standard output cannot be written (its reader gone, as with | head, or a full disk), polling\n"
    "stops the same way, one line on stderr says so, and the exit code is 2.\n"
    "Exit code 1 when any module was lost (not after a signal); 3 when a record could not be logged (a\n"
    "CSV line or a database row not written), with a summary on stderr: records polled, CSV lines and\n"
    "database rows not written. When the port vanishes or fails, polling ends at once with exit code 2\n"
    "and one line on stderr naming the port and the reason; what was stored is kept.\n";

const char* const kScanHelp =
    "usage: bmsctl scan --port PATH [--baud B] [--timeout MS]\n"
    "Automatic addressing: sends the login request to addresses 1..64 in turn, waiting up to MS\n"
    "milliseconds (default 300) for each answer, and prints {\"addresses\": [...], \"count\": N}.\n"
    "Exit code 1 when no module answered.\n";

int telemetryCommand(const Arguments& a, std::ostream& out, std::ostream& err) {
  // The empty list adds no options of this command to the set allowedOptions gives; allowOnly
  // checks the arguments against that set.
  a.allowOnly(allowedOptions({}));
  OpenLine line(a, "telemetry", err);
  link::LinkStack& stack = line.stack();
  const int address = stack.state.selectedAddress;

  // The query is only sent after a login answer. Without one, the logs gathered so far are still
  // printed before the error, so the failed exchange can be read.
  if (!line.login()) {
    line.printLogs(a, err);
    err << "bmsctl: module " << address << " on " << line.name() << " did not answer the login within 1 s\n";
    return kExitNoAnswer;
  }

  // The table, run-state model and routing live only for this one query. registerOn hooks the
  // routing to the stack's dispatcher so the answer reaches it.
  telemetry::ModuleTable table;
  telemetry::RunStateModel runState;
  telemetry::TelemetryRouting routing(stack.state, table, runState, line.clock());
  routing.registerOn(stack.dispatcher);
  // The module number of the single-module query is the address asked.
  RecordLogOption records(a, line.clock(), stack.info, err);
  records.attach(routing, table, std::to_string(address));
  std::optional<telemetry::TelemetryRecord> record;
  bool withSerial = false;
  // Each record handed to display replaces the kept one. withSerial is true only for the
  // single-module source, and telemetryJson receives it with the record.
  routing.display = [&](const telemetry::TelemetryRecord& r, telemetry::TelemetrySource source) {
    record = r;
    withSerial = source == telemetry::TelemetrySource::SingleModule;
  };

  // As the single-module query does: an answer with the serial number goes to the display.
  stack.state.singlePoll = 1;
  stack.session.sendBareQuery(link::cmd::kQueryTelemetry);
  // Returns as soon as a record is kept or after 1000 ms; success is judged from record below, not
  // from this call's result.
  line.waitFor([&] { return record.has_value(); }, 1000);
  // The record log is finished before the answer is checked, so it also runs when the query goes
  // unanswered.
  records.finish();
  line.printLogs(a, err);
  if (!record) {
    err << "bmsctl: module " << address << " on " << line.name() << " did not answer the query within 1 s\n";
    return kExitNoAnswer;
  }
  printJson(out, telemetryJson(*record, withSerial));
  return kExitOk;
}

int pollCommand(const Arguments& a, std::ostream& out, std::ostream& err) {
  a.allowOnly(allowedOptions({"modules", "period", "count", "duration", "drain"}));
  const auto list = a.option("modules");
  if (!list) throw UsageError("poll needs --modules LIST, e.g. --modules 1-8");
  PollPlan plan;
  plan.addresses = parseAddressList(*list);
  // Every listed address is checked before the port is opened, so a 0 or a 65 in LIST is a usage
  // error.
  for (int address : plan.addresses)
    if (address < 1 || address > 64) throw UsageError("poll addresses are 1..64, not " + std::to_string(address));
  // Default 1, range 0..120; 0 is allowed for back-to-back polling.
  plan.periodSeconds = static_cast<int>(a.number("period", 1, 0, 120));
  // rounds stays 0 when --count is absent; a given --count must be at least 1.
  plan.rounds = a.has("count") ? static_cast<int>(a.number("count", 1, 1, 1000000)) : 0;
  // Without --duration the value is 0 ms. A given value is at least 1 s and becomes milliseconds,
  // e.g. --duration 90 gives 90000.
  plan.durationMs = a.number("duration", 0, 1, 100LL * 365 * 24 * 3600) * 1000;
  // The default of 10 s gives 10000 ms; the 3600 s cap keeps the product at 3600000 or less, well
  // within an int.
  const int drainMs = static_cast<int>(a.number("drain", 10, 0, 3600) * 1000);

  // From here on a signal stops polling cleanly instead of ending the process.
  const StopSignals stopSignals;
  // The line is declared after stopSignals, so it is destroyed first and the handlers stay
  // installed until the line and record log are gone.
  OpenLine line(a, "poll", err);
  RecordLogOption records(a, line.clock(), line.stack().info, err);
  PollReport report;
  // runPoll calls attach with the routing and table it builds. Unlike telemetry, which passes the
  // address asked, the module number here is empty.
  report.attach = [&](telemetry::TelemetryRouting& routing, telemetry::ModuleTable& table) {
    records.attach(routing, table, {});
  };
  // Standard output that fails (its reader gone, a full disk) stops polling as a signal does; what
  // was polled is still logged.
  std::optional<std::string> outputFailed;
  // Once a write has failed, nothing more is written. errno is cleared first, so a failure that
  // leaves it at 0 is reported as "write failed". Flushing after each line makes a gone reader
  // show up at once rather than when the buffer fills.
  const auto printLine = [&](const std::string& line) {
    if (outputFailed) return;
    errno = 0;
    out << line << "\n";
    out.flush();
    if (!out) outputFailed = errno != 0 ? std::strerror(errno) : "write failed";
  };
  const auto print = [&](const QJsonObject& o) {
    printLine(QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString());
  };
  report.stored = [&](int address, const telemetry::TelemetryRecord& record, const std::string& recordTime) {
    // The records before this one are written before it is printed (it was handed to the writer
    // just now): what a kill -9 loses is at most the record printed last.
    records.keepPace();
    printLine(recordJsonLine(record, true, address, recordTime));
  };
  report.lost = [&](int address, int answeredWith) {
    QJsonObject o{{"address", address}, {"lost", true}};
    if (answeredWith != 0) o["answer"] = hexCode(answeredWith);
    print(o);
  };
  bool plainAnswerTold = false;
  // The module number is set on every plain answer, so the NoModule row names the latest such
  // module. The stderr note is written only for the first one.
  report.plainAnswer = [&](int address) {
    records.setModuleNumber(std::to_string(address)); // the NoModule row names the module
    if (plainAnswerTold) return;
    plainAnswerTold = true;
    err << "bmsctl: module " << address << kPlainAnswerNote << std::flush;
  };
  // Lets the record log and the line do their periodic work each time runPoll reports that it is
  // idle.
  report.idle = [&] {
    records.tick();
    line.tick();
  };
  // A failed standard output stops polling through the same path as a signal.
  report.stopRequested = [&] { return stopSignals.requested() || outputFailed.has_value(); };
  // Polling back to back makes records faster than a busy machine may write them: it waits for the
  // writer rather than let a queue overflow or a stop leave records unwritten.
  report.keepPace = [&] { return records.keepPace(); };
  // The outcome's portLost, stored, lost and stopped fields decide the messages and the exit code
  // below.
  const PollOutcome outcome = runPoll(line.port(), line.stack(), line.clock(), plan, report);
  // Buffered output goes out before the drain, which may take up to drainMs.
  out.flush();
  // The drain waits at most drainMs and ends early once a second signal has come (count above 1).
  // The first signal only started the clean stop.
  const recordlog::RecordLog::Unwritten unwritten = records.finish(drainMs, [&] { return stopSignals.count() > 1; });
  line.printLogs(a, err);
  // A lost port is checked first, so it gives exit 2 even when stdout also failed or records were
  // left unwritten.
  if (outcome.portLost) {
    err << "bmsctl: " << *outcome.portLost << "\n";
    return kExitError;
  }
  if (outputFailed) {
    err << "bmsctl: cannot write to standard output (" << *outputFailed << "); polling stopped after "
        << outcome.stored << (outcome.stored == 1 ? " record" : " records") << "\n";
    if (unwritten.any())
      err << "bmsctl: " << unwritten.csvLines << " CSV lines and " << unwritten.databaseRows << " database rows not written\n";
    return kExitError;
  }
  // Unwritten records outrank lost modules and a signal: exit 3 is returned even after a clean
  // stop.
  if (unwritten.any()) {
    err << "bmsctl: " << outcome.stored << " records polled; " << unwritten.csvLines << " CSV lines and "
        << unwritten.databaseRows << " database rows not written\n";
    return kExitNotLogged;
  }
  // A station stopped by its operator or its service manager has done its job.
  if (outcome.stopped || stopSignals.requested()) return kExitOk;
  // Lost modules give exit 1 only for a run that was not stopped.
  return outcome.lost > 0 ? kExitNoAnswer : kExitOk;
}

int scanCommand(const Arguments& a, std::ostream& out, std::ostream& err) {
  a.allowOnly(allowedOptions({"timeout"}));
  // Defaults to AutoAddressing's own answer timeout; 1..10000 ms is accepted.
  const auto timeoutMs = a.number("timeout", telemetry::AutoAddressing::kAnswerTimeoutMs, 1, 10000);
  OpenLine line(a, "scan", err);
  link::LinkStack& stack = line.stack();
  telemetry::AutoAddressing addressing(stack.state, stack.session);
  addressing.answerTimeoutMs = timeoutMs;
  // Every inbound frame goes to the addressing together with its result code; this replaces any
  // onFrame already set on the stack.
  stack.inbound.onFrame = [&](std::span<const std::uint8_t> frame, int result) { addressing.onFrame(frame, result); };
  // The callback given to start answers true for every message it receives.
  addressing.start([](const link::Message&) { return true; });
  // Each turn ticks the addressing with the monotonic time, then waits on the port with 10 before
  // the next turn.
  while (addressing.running()) {
    addressing.tick(line.clock().monotonicMs());
    line.port().wait(10);
  }
  line.printLogs(a, err);
  QJsonArray addresses;
  for (int found : addressing.addresses()) addresses.append(found);
  printJson(out, QJsonObject{{"addresses", addresses}, {"count", addressing.found()}});
  // Exit 0 when at least one address answered, 1 when none did.
  return addressing.found() > 0 ? kExitOk : kExitNoAnswer;
}

} // namespace bms::cli

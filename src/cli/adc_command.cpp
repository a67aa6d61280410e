/*
 * Implements bmsctl adc: after a login it sends the converter-count query a set number of times,
 * prints each answer or loss as a JSON line, and can mirror the answers into the daily ADC log.
 * The reply handler decodes, displays in the grids and logs every ADC reply frame. The loop only
 * resets the shared answer, sends, waits and paces.
 */
#include "cli/adc_command.h"

#include <optional>

#include "cli/command_support.h"
#include "cli/commands.h"
#include "link/command_catalogue.h"

namespace bms::cli {

namespace cal = bms::calibration;

const char* const kAdcHelp =
    "usage: bmsctl adc --port PATH [--addr N] [--count K] [--period S] [--log]\n"
    "Logs in to module N (default 1) and asks it K times (default 1), S seconds apart (default 1), for\n"
    "its raw converter counts; prints one JSON line per answer: {\"RecordTime\": \"hh:nn:ss\", PackVADC,\n"
    "CellVADC1..CellVADC16, ChgCADC, DisCADC, TempADC1..TempADC8}, or {\"lost\": true}.\n"
    "  --log  also writes the daily ADC log as the automatic ADC query does: DIR/ADC/<date>ADC.csv with\n"
    "         --data-dir DIR, else ./ADC; the header only when the file is new, an empty line after the\n"
    "         run (the communication logs go to stderr as for every command)\n"
    "Exit code 1 when the login or any query got no answer within 1 s.\n";

QJsonObject adcJson(const cal::AdcRecord& record) {
  const auto counts = cal::adcCounts(record);
  QJsonObject o;
  o["PackVADC"] = counts[0];
  // Counts are indexed as pack 0, cells 1-16, charge 17, discharge 18 and temperatures 19-26.
  for (int i = 1; i <= 16; ++i) o[QString("CellVADC%1").arg(i)] = counts[static_cast<std::size_t>(i)];
  o["ChgCADC"] = counts[17];
  o["DisCADC"] = counts[18];
  for (int i = 1; i <= 8; ++i) o[QString("TempADC%1").arg(i)] = counts[static_cast<std::size_t>(18 + i)];
  return o;
}

void addAdcFields(QJsonObject& o, std::span<const std::uint8_t> frame) {
  const QJsonObject fields = adcJson(cal::decodeAdc(frame));
  // Each count overwrites any field of the same name already in `o`.
  for (auto it = fields.begin(); it != fields.end(); ++it) o[it.key()] = it.value();
}

int adcCommand(const Arguments& a, std::ostream& out, std::ostream& err) {
  a.allowOnly(allowedOptions({"count", "period"}));
  const long long count = a.number("count", 1, 1, 1000000);
  // The period is given in seconds (0..3600) and kept in milliseconds.
  const long long periodMs = a.number("period", 1, 0, 3600) * 1000;
  OpenLine line(a, "adc", err);
  link::LinkStack& stack = line.stack();
  if (!line.login()) {
    line.printLogs(a, err);
    err << "bmsctl: module " << stack.state.selectedAddress << " on " << line.name()
        << " did not answer the login within 1 s\n";
    return kExitNoAnswer;
  }

  cal::AdcLog log;
  if (a.has("log")) {
    const std::filesystem::path folder =
        a.option("data-dir") ? std::filesystem::path(*a.option("data-dir")) / "ADC" : std::filesystem::path("ADC");
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const auto opened = log.start(folder, line.clock().now());
    // A log that cannot be opened is reported, but the queries still run.
    if (opened == cal::AdcLog::Opened::OpenFailed || opened == cal::AdcLog::Opened::CreateFailed)
      err << "bmsctl: could not open the ADC log " << log.path().string() << "\n";
  }

  cal::AdcGrids grids;
  std::optional<cal::AdcRecord> answer;
  stack.dispatcher.on(link::cmd::kAdcReply, [&](std::span<const std::uint8_t> frame) {
    answer = cal::decodeAdc(frame);
    cal::showAdc(grids, *answer);
    // The log row comes from the grids just filled, so a reply arriving late, during the pause, is
    // still shown and logged.
    log.append(line.clock().now(), cal::countsFromGrids(grids));
  });
  int lost = 0;
  for (long long i = 0; i < count; ++i) {
    const auto started = line.clock().monotonicMs();
    // Cleared before each query so that a previous answer cannot count for this one.
    answer.reset();
    stack.session.sendBareQuery(link::cmd::kQueryAdc);
    line.waitFor([&] { return answer.has_value(); }, 1000);
    if (answer) {
      QJsonObject o = adcJson(*answer);
      o["RecordTime"] = QString::fromStdString(link::timeText(line.clock().now()));
      printJson(out, o);
    } else {
      ++lost;
      printJson(out, QJsonObject{{"lost", true}});
    }
    out.flush();
    if (i + 1 < count) {
      // The pause counts from the query's start: a 1 s period with an answer after 300 ms waits
      // 700 ms, and an answer slower than the period means no pause; the last query gets none.
      const auto wait = started + periodMs - line.clock().monotonicMs();
      if (wait > 0) line.waitFor([] { return false; }, static_cast<int>(wait));
    }
  }
  log.stop();
  line.printLogs(a, err);
  // A single lost answer is enough for the no-answer exit code.
  return lost > 0 ? kExitNoAnswer : kExitOk;
}

} // namespace bms::cli

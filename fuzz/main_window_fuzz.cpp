// The whole main-window state with every wiring (telemetry, addressing, record logs into a
// temporary folder, calibration, ADC, alarm history, version) on the simulated bus. The input
// picks the bus, then interleaves the bus's answers, raw received bytes, well-formed frames with
// any payload, ticks of the 10 ms timer, clock jumps and the user's actions; the dialogs answer
// from the input too. Nothing may crash, the receiver's held bytes stay bounded, and no question
// is asked from inside the receive path or a timer.

#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <QCoreApplication>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/automatic_query.h"
#include "app/main_window_state.h"
#include "link/command_catalogue.h"
#include "link/frame.h"
#include "device_records/alarm_history.h"
#include "device_records/version_query.h"
#include "sim/bus.h"
#include "sim/in_process_port.h"
#include "support/fixed_clock.h"

namespace {

namespace fs = std::filesystem;
using namespace bms;

// Every property this harness checks ends here. The reason goes to stderr and abort() makes the
// fuzzer keep the input as a crash.
[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "main_window_fuzz: %s\n", what);
  std::abort();
}

// Receive events and timers being handled right now.
int handling = 0;
// Raises `handling` for as long as the guard lives, and the destructor lowers it again even when
// unwinding. A tick that delivers bytes through receive() nests a second guard, and the count
// stays balanced. Copying is deleted so one increment is never undone twice.
struct Handling {
  Handling() { ++handling; }
  ~Handling() { --handling; }
  Handling(const Handling&) = delete;
  Handling& operator=(const Handling&) = delete;
};

// Answers every dialog from the same input stream as the steps, so the bytes decide yes/no
// replies, passwords and file choices in the order the window asks. Every method that waits for an
// answer calls question() first. Only inform() may run while a receive or a timer is being
// handled.
class InputDialogs : public app::Dialogs {
public:
  InputDialogs(FuzzedDataProvider& in, fs::path folder) : in_(in), folder_(std::move(folder)) {}

  bool askYesNo(const bms::link::Message&) override {
    question();
    return in_.ConsumeBool();
  }
  void inform(const bms::link::Message&) override { ++messages; } // posted by the window: allowed anywhere
  std::optional<std::string> inputText(const bms::link::Message&, const bms::link::Message&, const std::string&) override {
    question();
    // Three outcomes: the user cancels, types the fixed password, or types up to 12 arbitrary
    // bytes.
    switch (in_.ConsumeIntegralInRange(0, 2)) {
    case 0: return std::nullopt;
    case 1: return std::string("qzkw"); // the default engineering password
    default: return in_.ConsumeRandomLengthString(12);
    }
  }
  std::optional<fs::path> chooseOpenFile(const bms::link::Message&, const bms::link::Message&, const fs::path&) override {
    return file();
  }
  std::optional<fs::path> chooseSaveFile(const bms::link::Message&, const bms::link::Message&, const fs::path&) override {
    return file();
  }

  int messages = 0;

private:
  // Aborts when any Handling guard is alive, that is, when a dialog would block inside receive()
  // or tick().
  static void question() {
    if (handling > 0) fail("a question was asked inside the receive path or a timer");
  }
  // 0 cancels and 4 hands back the folder itself. 1 to 3 name one of three files with a .kb or
  // .csv ending, so pick 2 with true gives files/file2.kb. Names repeat, so a later load can meet
  // a file an earlier save wrote.
  std::optional<fs::path> file() {
    question();
    const int pick = in_.ConsumeIntegralInRange(0, 4);
    if (pick == 0) return std::nullopt;
    if (pick == 4) return folder_; // a folder, not a file
    return folder_ / ("file" + std::to_string(pick) + (in_.ConsumeBool() ? ".kb" : ".csv"));
  }

  FuzzedDataProvider& in_;
  fs::path folder_;
};

// One byte shapes the bus: shape % 8 + 1 modules at addresses 1..N, and the top bit adds address
// 64. For example 0x83 gives 3 + 1 = 4 modules at 1, 2, 3, 4, plus 64. The list is never empty,
// which fault() relies on.
std::vector<sim::ModuleConfig> busOf(FuzzedDataProvider& in) {
  const auto shape = in.ConsumeIntegral<std::uint8_t>();
  std::vector<int> addresses;
  for (int a = 1; a <= 1 + shape % 8; ++a) addresses.push_back(a);
  if (shape & 0x80) addresses.push_back(64);
  return sim::Bus::defaultModules(addresses);
}

// The lambdas capture `dialogs` by reference, so it must outlive the returned Prompts. In
// WholeWindow, dialogs_ is declared before alarms_ and therefore also destroyed after it.
device_records::Prompts promptsOf(app::Dialogs& dialogs) {
  device_records::Prompts p;
  p.askYesNo = [&dialogs](const link::Message& q) { return dialogs.askYesNo(q); };
  p.inform = [&dialogs](const link::Message& m) { dialogs.inform(m); };
  p.chooseSaveFile = [&dialogs](const link::Message& t, const link::Message& f, const fs::path& proposed) {
    return dialogs.chooseSaveFile(t, f, proposed);
  };
  return p;
}

// frame() indexes this with 0..15, matching its 16 entries, to send commands the receive path has
// names for.
constexpr std::array<std::uint8_t, 16> kReplies = {
    link::cmd::kLoginReply,   link::cmd::kLogoutReply,          link::cmd::kTelemetryReply,
    link::cmd::kAdcReply,     link::cmd::kVersionReply,         link::cmd::kKbReply,
    link::cmd::kKbWriteReply, link::cmd::kSerialTelemetryReply, link::cmd::kTextMessage,
    link::cmd::kProtectionReply, link::cmd::kProgramTypeReply,  link::cmd::kAlarmsReply,
    link::cmd::kEraseAlarmsReply, link::cmd::kRecentAlarmsReply, link::cmd::kAutomaticData,
    link::cmd::kLastReply};

// Members are built in declaration order, and the constructor relies on it. The clock, bus, port
// and dialogs exist before state_, and alarms_, version_ and automatic_ are built on state_'s link
// stack after it.
class WholeWindow {
public:
  WholeWindow(FuzzedDataProvider& in, const fs::path& root)
      : in_(in),
        folders_(root / "app", root / "work"),
        bus_(busOf(in)),
        port_(bus_),
        dialogs_(in, root / "files"),
        state_(folders_, clock_, port_, dialogs_),
        alarms_(state_.linkStack(), clock_, folders_.alarmData(), promptsOf(dialogs_)),
        version_(state_.linkStack()),
        automatic_(state_) {
    // The simulated port reads time from clock_.ms, so reply delays follow the harness's clock and
    // not real time.
    port_.clock = [this] { return clock_.ms; };
    // Bytes the simulated bus sends take the same path as fuzzed bytes: under a Handling guard and
    // followed by check().
    port_.onReceive = [this](std::span<const std::uint8_t> bytes) { receive(bytes); };
    // No real timer is made. startPollTick hands back the nonzero id 1, and tick() drives
    // pollTick() itself.
    state_.hooks.startPollTick = [] { return 1; };
    state_.hooks.stopPollTick = [](int) {};
    state_.startUp();
    state_.session().settings.portName = "SIM";
  }

  // Each step() consumes at least one byte while bytes remain, so the loop ends. The window is
  // then closed the same way every time.
  void run() {
    while (in_.remaining_bytes() > 0) step();
    state_.close();
  }

private:
  // The guard covers only the delivery into the inbound stack. The invariants are checked after it
  // ends.
  void receive(std::span<const std::uint8_t> bytes) {
    {
      const Handling h;
      state_.linkStack().inbound.onReceive(bytes);
    }
    check();
  }

  // After every delivery and every tick, the receiver must hold at most one maximum frame plus 8
  // bytes. The poll cursor must also stay within 0..kModuleSlots-1.
  void check() {
    if (state_.linkStack().inbound.receiver().heldBytes() > link::Receiver::kMaxFrameSize + 8)
      fail("the receiver holds more than a frame");
    const auto& poll = state_.telemetry().scheduler.state();
    if (poll.cursor < 0 || poll.cursor >= telemetry::kModuleSlots) fail("poll cursor outside the table");
  }

  // The window's 10 ms timer, with Timer1 (automatic query), Timer2 (automatic ADC query) and the
  // database timer falling due by the clock.
  void tick() {
    // The clock moves first, so expire() and pump() see the new time. In this order, stale partial
    // input is expired, due replies are delivered, polling and alarms run, and then any due timer
    // fires.
    clock_.ms += 10;
    {
      const Handling h;
      state_.linkStack().inbound.receiver().expire(clock_.ms);
      port_.pump(clock_.ms);
      state_.pollTick();
      alarms_.tick();
      // The next due time counts from now, so after a clock jump Timer1 fires once at the next
      // tick instead of once for each missed interval.
      if (automatic_.timerRunning() && clock_.ms >= timer1DueMs_) {
        automatic_.tick(autoQueryText_);
        timer1DueMs_ = clock_.ms + automatic_.intervalMs();
      }
      if (state_.calibration().adcAutomaticQuery && clock_.ms >= timer2DueMs_) {
        state_.calibration().adcTick();
        timer2DueMs_ = clock_.ms + adcIntervalMs_;
      }
      // Counts ticks, not milliseconds. databaseTick runs every 100th tick, so a clock jump of
      // case 4 does not bring it closer.
      if (++ticks_ % 100 == 0) state_.databaseTick();
    }
    check();
  }

  // Seven choices: the six common entries, including zero and the empty string, or, with the last
  // value, up to 8 random bytes.
  std::string text() {
    static const std::array<const char*, 6> common = {"1", "2", "5", "120", "0", ""};
    const auto pick = in_.ConsumeIntegralInRange<std::size_t>(0, common.size());
    return pick < common.size() ? common[pick] : in_.ConsumeRandomLengthString(8);
  }

  void followMode() {
    // The window's simulated bus answers as a parallel bus while the window is in parallel mode.
    for (std::uint8_t a : bus_.addresses())
      if (sim::Module* m = bus_.module(a)) m->setSerialReply(state_.parallelMode());
  }

  // Builds a well-formed response and delivers it cut in two. cut 0 or the full size sends it in
  // one call; for a 20-byte frame, cut 7 sends bytes 0..6 and then 7..19, exercising reassembly.
  void frame() {
    const auto address = in_.ConsumeBool() ? static_cast<std::uint8_t>(state_.linkState().selectedAddress)
                                           : in_.ConsumeIntegral<std::uint8_t>();
    const std::uint8_t command = in_.ConsumeBool() ? kReplies[in_.ConsumeIntegralInRange<std::size_t>(0, 15)]
                                                   : in_.ConsumeIntegral<std::uint8_t>();
    const std::uint8_t status = in_.ConsumeBool() ? 0 : in_.ConsumeIntegral<std::uint8_t>();
    // Payload length 0..320; ConsumeBytes returns fewer bytes when the input runs short.
    const auto data = in_.ConsumeBytes<std::uint8_t>(in_.ConsumeIntegralInRange<std::size_t>(0, 320));
    const link::Bytes bytes = link::buildResponse(address, command, status, data);
    const std::size_t cut = in_.ConsumeIntegralInRange<std::size_t>(0, bytes.size());
    if (cut > 0) receive(std::span(bytes).first(cut));
    if (cut < bytes.size()) receive(std::span(bytes).subspan(cut));
  }

  // Picks a module from the bus and changes one of its faults. Case 0 resets all of them, and the
  // flag cases toggle, so a fault can be switched off again.
  void fault() {
    const auto addresses = bus_.addresses();
    sim::Module* m = bus_.module(addresses[in_.ConsumeIntegralInRange<std::size_t>(0, addresses.size() - 1)]);
    sim::Faults& f = m->faults();
    switch (in_.ConsumeIntegralInRange(0, 6)) {
    case 0: f = {}; break;
    case 1: f.silent = !f.silent; break;
    case 2: f.badChecksum = !f.badChecksum; break;
    case 3: f.status = in_.ConsumeIntegral<std::uint8_t>(); break;
    case 4: f.splitAt = in_.ConsumeIntegralInRange(-1, 40); break;
    case 5: f.garbageBetween = in_.ConsumeIntegralInRange<std::size_t>(0, 20); break;
    default: f.delayMs = in_.ConsumeIntegralInRange(0, 800); break;
    }
  }

  // Cases 6 and 7 go through the file dialog with the KB folder proposed. A cancelled dialog does
  // nothing.
  void calibrationAction() {
    app::CalibrationWiring& c = state_.calibration();
    switch (in_.ConsumeIntegralInRange(0, 10)) {
    case 0: c.sampleVoltage(); break;
    case 1: c.sampleCurrent(); break;
    case 2: c.computeVoltageGains(); break;
    case 3: c.computeCurrentCoefficients(); break;
    case 4: c.readCoefficients(); break;
    case 5: c.writeCoefficients(); break;
    case 6:
      if (const auto path = dialogs_.chooseSaveFile("Save", "Coefficient files|*.kb", folders_.kb())) c.saveFile(*path);
      break;
    case 7:
      if (const auto path = dialogs_.chooseOpenFile("Load KB", "Coefficient files|*.kb", folders_.kb())) c.loadFile(*path);
      break;
    case 8: { // a cell the user typed into
      link::TextGrid& grid = in_.ConsumeBool() ? c.grids.voltage : in_.ConsumeBool() ? c.grids.sixPoint : c.grids.fivePoint;
      // With zero columns or rows, the range 0..n-1 would be inverted, so empty grids are left
      // alone.
      if (grid.columns() > 0 && grid.rows() > 0)
        grid.setCell(in_.ConsumeIntegralInRange(0, grid.columns() - 1), in_.ConsumeIntegralInRange(0, grid.rows() - 1),
                     text());
      break;
    }
    case 9: c.grids.temperatureGain = text(); break;
    // The range deliberately includes negative counters.
    default: c.pointCounter = in_.ConsumeIntegralInRange(-2, 12); break;
    }
  }

  void adcAction() {
    app::CalibrationWiring& c = state_.calibration();
    switch (in_.ConsumeIntegralInRange(0, 2)) {
    case 0: c.queryAdc(); break;
    case 1:
      // Only a text the wiring accepts changes the interval and schedules Timer2 from now. A
      // rejected text keeps the previous interval.
      if (const auto interval = c.startAdcAutomaticQuery(text())) {
        adcIntervalMs_ = *interval;
        timer2DueMs_ = clock_.ms + adcIntervalMs_;
      }
      break;
    default: c.stopAdcAutomaticQuery(); break;
    }
  }

  void alarmAction() {
    switch (in_.ConsumeIntegralInRange(0, 4)) {
    case 0: alarms_.fetchAll(); break;
    case 1:
      // The recent-alarm count is typed only when opening the dialog succeeded.
      if (alarms_.openRecent()) alarms_.confirmRecent(text());
      break;
    case 2: alarms_.clearView(); break;
    case 3: alarms_.save(); break;
    default: alarms_.erase(); break;
    }
  }

  void settingsAction() {
    app::TelemetryWiring& t = state_.telemetry();
    switch (in_.ConsumeIntegralInRange(0, 4)) {
    case 0: {
      // Flips one check box chosen from all the settings boxes.
      auto& box = t.settings.boxes[in_.ConsumeIntegralInRange<std::size_t>(0, t.settings.boxes.size() - 1)];
      box = !box;
      break;
    }
    case 1: t.settings.multiPeriodText = text(); break;
    case 2: t.settings.singlePeriodText = text(); break;
    case 3: t.saveSettings(); break;
    default: t.enterModuleNumberBox(); break;
    }
  }

  // Chooses one of 25 actions. Cases 0 and 1 both tick, so ticking is twice as likely as any other
  // action. A burst of 1..120 ticks is 10..1200 ms.
  void step() {
    app::TelemetryWiring& t = state_.telemetry();
    switch (in_.ConsumeIntegralInRange(0, 24)) {
    case 0:
    case 1:
      for (int n = in_.ConsumeIntegralInRange(1, 120); n > 0; --n) tick();
      break;
    case 2: {
      // Mostly short bursts; the 6000-byte choice floods the receiver to test its bound.
      const auto bytes = in_.ConsumeBytes<std::uint8_t>(in_.ConsumeIntegralInRange<std::size_t>(1, in_.ConsumeBool() ? 6000 : 64));
      if (!bytes.empty()) receive(bytes);
      break;
    }
    case 3: frame(); break;
    // A clock jump of up to 2 s with no tick, so expiry and due times see a gap.
    case 4: clock_.ms += in_.ConsumeIntegralInRange(0, 2000); break;
    case 5: state_.session().togglePort(); break;
    case 6: state_.session().toggleLogin(); break;
    // 0..65 reaches addresses the bus may not have.
    case 7: state_.linkState().selectedAddress = in_.ConsumeIntegralInRange(0, 65); break;
    case 8:
      state_.toggleSingleParallel();
      followMode();
      break;
    case 9: state_.toggleEngineering(); break;
    case 10: state_.selectEdition(in_.ConsumeIntegralInRange(0, 2)); break;
    case 11: t.setParallelPolling(in_.ConsumeBool()); break;
    case 12: t.setCyclicQuery(in_.ConsumeBool()); break;
    case 13: t.queryOnce(); break;
    case 14: state_.view().setSeqNumText(text()); break;
    case 15: settingsAction(); break;
    case 16: t.startAutoAddressing(); break;
    case 17: t.showDetail(in_.ConsumeIntegralInRange(-1, 64)); break;
    case 18:
      autoQueryText_ = text();
      // Timer1 is scheduled only when ticking the box is accepted. The text is kept for every
      // later Timer1 tick.
      if (automatic_.setTicked(in_.ConsumeBool(), autoQueryText_)) timer1DueMs_ = clock_.ms + automatic_.intervalMs();
      break;
    case 19: automatic_.queryOnce(); break;
    case 20: alarmAction(); break;
    case 21: version_.request(); break;
    case 22: in_.ConsumeBool() ? calibrationAction() : adcAction(); break;
    case 23: state_.view().setActivePage(app::kPages[in_.ConsumeIntegralInRange<std::size_t>(0, app::kPages.size() - 1)]); break;
    default: fault(); break;
    }
  }

  FuzzedDataProvider& in_;
  app::AppFolders folders_;
  test::FixedClock clock_;
  sim::Bus bus_;
  sim::InProcessPort port_;
  InputDialogs dialogs_;
  app::MainWindowState state_;
  device_records::AlarmHistory alarms_;
  device_records::VersionQuery version_;
  app::AutomaticQuery automatic_;
  // Text handed to automatic_.tick() on each Timer1 firing.
  std::string autoQueryText_ = "1";
  // Due times in clock_.ms for Timer1 and Timer2.
  std::int64_t timer1DueMs_ = 0;
  std::int64_t timer2DueMs_ = 0;
  // The Timer2 interval until startAdcAutomaticQuery accepts a text.
  int adcIntervalMs_ = 10000;
  int ticks_ = 0;
};

// Per-process scratch folder: set once in LLVMFuzzerInitialize and emptied before each input.
fs::path root;

} // namespace

// The Qt application is static, so it lives for the whole process. The process id in the folder
// name keeps parallel fuzzing processes apart, and atexit removes the folder.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static QCoreApplication application(*argc, *argv); // Qt Sql needs one
  // Every input starts in an empty folder with a new database: in memory when the system offers it.
  std::error_code ec;
  const fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
  root = base / ("bms-window-fuzz-" + std::to_string(::getpid()));
  std::atexit([] {
    std::error_code ec;
    fs::remove_all(root, ec);
  });
  return 0;
}

// Each input starts from empty app, work and files folders. The temporary WholeWindow is destroyed
// once run() returns, after the window is closed.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::error_code ec;
  fs::remove_all(root, ec);
  for (const char* sub : {"app", "work", "files"}) fs::create_directories(root / sub, ec);
  FuzzedDataProvider in(data, size);
  WholeWindow(in, root).run();
  return 0;
}

// The main window's state with the simulated bus behind it: start-up with ParaRecord.dat, automatic
// addressing, saving the selection, and a parallel poll that fills the run-state panel.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "app/app_test_support.h"
#include "app/main_window_state.h"
#include "sim/bus.h"
#include "sim/in_process_port.h"
#include "support/fixed_clock.h"

namespace bms::app {
namespace {

// Reads the whole file in binary mode, so the saved selection can be compared byte for byte with
// what the test wrote.
link::Bytes fileBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return link::Bytes(std::istreambuf_iterator<char>(in), {});
}

// Members are built in declaration order: the bus is built before the port that refers to it. The
// window is created in SetUp, after its folders exist.
class WindowPolling : public ::testing::Test {
protected:
  test::TempFolder root;
  bms::test::FixedClock clock;
  sim::Bus bus{modules()};
  sim::InProcessPort port{bus};
  test::ScriptedDialogs dialogs;
  std::unique_ptr<MainWindowState> window;

  // Static, because it runs in the initializer of `bus` before the fixture has finished building.
  // All three modules answer with their serial number; the detail caption checked later relies on
  // this.
  static std::vector<sim::ModuleConfig> modules() {
    auto list = sim::Bus::defaultModules({1, 2, 3});
    for (auto& m : list) m.serialReply = true;
    list[2].faults.silent = true; // module 3 is on the bus but never answers
    return list;
  }

  void SetUp() override {
    // The work folder and a one-byte Version.dat exist before the window is constructed over them.
    std::filesystem::create_directories(root.path() / "work");
    std::ofstream(root.path() / "work" / "Version.dat", std::ios::binary).put('\0');
    window = std::make_unique<MainWindowState>(AppFolders(root.path() / "app", root.path() / "work"), clock, port,
                                               dialogs);
    // Every poll starts from the same tick, so the request counts below are repeatable.
    window->hooks.startPollTick = [] { return 1; };
    port.clock = [this] { return clock.ms; };
    // This is the only way answers get back from the bus to the window. It uses `window`, which
    // was assigned above, before any pump can deliver.
    port.onReceive = [this](std::span<const std::uint8_t> b) { window->linkStack().inbound.onReceive(b); };
  }

  std::filesystem::path pollFile() const { return root.path() / "work" / "ParaRecord.dat"; }

  // The window's 10 ms timer, with the line's deliveries in between.
  void run(int ticks) {
    // Each tick is 10 ms, so run(100) is one second. Deliveries due by the new time are pumped
    // before pollTick, so an answer that arrives within a tick is seen in that same tick.
    for (int i = 0; i < ticks; ++i) {
      clock.ms += 10;
      port.pump(clock.ms);
      window->pollTick();
    }
  }
};

// A restart keeps the saved selection: the file is read as it is and left alone, and Execute polls
// the saved modules without Confirm.
TEST_F(WindowPolling, AfterARestartExecutePollsTheSavedSelection) {
  // The tests read the file as 4 bytes per module: offset 0 is module 1, offset 4 is module 2, and
  // offset 8 is module 3, left 0 here. Byte 256 becomes the multi-module period text "1" and byte
  // 260 the single-module one "9".
  link::Bytes stored(264, 0);
  stored[4 * 0] = stored[4 * 1] = 1; // modules 1 and 2
  stored[256] = 1;
  stored[260] = 9;
  std::ofstream(pollFile(), std::ios::binary).write(reinterpret_cast<const char*>(stored.data()), 264);

  window->startUp();
  auto& t = window->telemetry();
  EXPECT_TRUE(t.settings.boxes[0] && t.settings.boxes[1]);
  EXPECT_FALSE(t.settings.boxes[2]);
  EXPECT_EQ(t.settings.multiPeriodText, "1");
  EXPECT_EQ(t.settings.singlePeriodText, "9");
  EXPECT_TRUE(t.table.present(0) && t.table.present(1));
  EXPECT_FALSE(t.table.present(2));
  EXPECT_EQ(fileBytes(pollFile()), stored) << "the saved selection is not overwritten at start";
  // A valid saved file raises no dialog at start.
  EXPECT_TRUE(dialogs.messages.empty());

  window->session().settings.portName = "SIM";
  ASSERT_FALSE(window->session().openPort().has_value());
  window->linkState().selectedAddress = 1;
  window->session().toggleLogin();
  // 50 ms of ticks is enough for the login exchange with module 1.
  run(5);
  ASSERT_TRUE(window->linkState().sessionOpen);
  ASSERT_TRUE(window->toParallel());
  // This queues the Yes to the question that starting the poll asks.
  dialogs.answers.push_back(true);
  ASSERT_TRUE(t.setParallelPolling(true));
  EXPECT_EQ(window->status().text().find(polling_hint::kNothingToPoll), std::string::npos);
  // Four seconds at the 1 s multi-module period gives four requests, alternating modules 1 and 2.
  run(100 * 4);
  EXPECT_EQ(window->counters.sent, 4);
  EXPECT_FALSE(t.table.record(0).recordTime.empty());
  EXPECT_FALSE(t.table.record(1).recordTime.empty());
  EXPECT_EQ(t.statistics.slot(2).requests, 0u) << "module 3 was not saved";
  EXPECT_EQ(t.rounds.last(), (telemetry::PollRound{2000, 2, 2})) << "modules 1, 2 in a second each";
  EXPECT_EQ(fileBytes(pollFile()), stored);
}

TEST_F(WindowPolling, AddressingSavingAndPollingFillTheRunStatePanel) {
  window->startUp();
  // Whatever start-up reported is dropped, so the check below sees only the addressing result.
  dialogs.messages.clear();
  window->session().settings.portName = "SIM";
  ASSERT_FALSE(window->session().openPort().has_value());
  ASSERT_TRUE(window->toParallel());
  auto& t = window->telemetry();

  dialogs.answers.push_back(true);
  ASSERT_TRUE(t.startAutoAddressing());
  // 2240 ticks, 22.4 s of simulated time. Addressing must have finished by then.
  run(64 * 35);
  EXPECT_FALSE(t.addressing.running());
  EXPECT_EQ(dialogs.messages, std::vector<std::string>{" battery quantity is  2PCS ，Please make sure the battery number!"});
  // Module 3 is silent, so addressing finds only two modules and ticks only their boxes.
  EXPECT_EQ(t.foundModules, 2);
  EXPECT_TRUE(t.settings.boxes[0] && t.settings.boxes[1]);
  EXPECT_FALSE(t.settings.boxes[2]);
  EXPECT_GT(t.scheduler.state().tickA, 0) << "the poll tick ran meanwhile";

  t.settings.boxes[2] = true; // the user adds module 3 by hand
  ASSERT_TRUE(t.saveSettings());
  EXPECT_EQ(window->view().seqNumText(), "1");
  // Saving with module 3 ticked sets its byte at offset 8.
  EXPECT_EQ(fileBytes(pollFile()).at(8), 1);

  dialogs.answers.push_back(true);
  ASSERT_TRUE(t.setParallelPolling(true));
  EXPECT_TRUE(window->polling.allQuery);
  EXPECT_EQ(window->view().activePage(), Page::RunState);
  EXPECT_FALSE(window->view().pageVisible(Page::PraSet));
  EXPECT_FALSE(window->view().control(Control::TsbsCycQuery).enabled);
  EXPECT_FALSE(t.controls.comSwitchEnabled);

  // Module 3 is asked twice and never answers, which gives two timeouts. Module 1 is asked three
  // times, and module 2 answers both of its requests.
  run(100 * 7); // seven requests: modules 1, 2, 3, 1, 2, 3, 1
  EXPECT_EQ(window->counters.sent, 7);
  EXPECT_EQ(window->counters.timeouts, 2);
  EXPECT_FALSE(t.table.record(0).recordTime.empty());
  EXPECT_FALSE(t.table.record(1).recordTime.empty());
  EXPECT_TRUE(t.table.record(2).recordTime.empty());
  EXPECT_NE(t.runState.slot(1).batteryBack, telemetry::state_colour::kCommLost);
  EXPECT_EQ(t.runState.slot(1).batteryBar, link::colour::kLime);
  EXPECT_EQ(t.runState.slot(2).batteryBack, telemetry::state_colour::kCommLost);
  EXPECT_EQ(t.statistics.slot(0).requests, 3u);
  EXPECT_EQ(t.statistics.slot(1).answers, 2u);
  EXPECT_EQ(t.statistics.slot(2).timeouts, 2u);
  // The last request went to module 1, so the page shows that record's value at index 34.
  EXPECT_EQ(t.page.lastCapacityRetention(), static_cast<std::uint32_t>(t.table.record(0).values[34])) << "the last stored is module 1";

  // The module's own answer names it, before the stored list.
  window->serialNumbers().set(2, "BAT-0002");
  ASSERT_TRUE(t.showDetail(1));
  EXPECT_EQ(t.detail.caption().text(), "Module [2]   Serial Number:  SIM-BMS-000000000002");
  // Index 2 is module 3, which never answered.
  EXPECT_FALSE(t.showDetail(2)) << "a lost module has no detail";

  EXPECT_FALSE(t.setParallelPolling(false));
  EXPECT_TRUE(window->view().pageVisible(Page::PraSet));
  EXPECT_TRUE(t.controls.comSwitchEnabled);
  // Three more seconds, and the count is unchanged.
  run(300);
  EXPECT_EQ(window->counters.sent, 7) << "stopped";
}

// Ticks and answers go on while the start question is open: nothing may be polled before Yes, and
// No leaves the window as it was.
TEST_F(WindowPolling, NothingIsPolledWhileTheStartQuestionIsOpen) {
  window->startUp();
  window->session().settings.portName = "SIM";
  ASSERT_FALSE(window->session().openPort().has_value());
  ASSERT_TRUE(window->toParallel());
  auto& t = window->telemetry();
  // Module 1 is selected and saved, so there is something to poll once Yes is given.
  t.settings.boxes[0] = true;
  ASSERT_TRUE(t.saveSettings());
  const ViewState before = window->view();
  const QueryControls controlsBefore = t.controls;
  // A polled row would be written to this file, so its absence shows nothing was polled.
  const auto csv = window->folders().dataAccess() / "MoreModule.csv";

  struct Seen {
    bool allQuery;
    int sent;
  };
  std::vector<Seen> whileAsking;
  // Runs inside each asking of the question. It moves the clock on and records what the window did
  // meanwhile.
  dialogs.whileAsking = [&] {
    run(250); // two and a half seconds: the multi-module period of 1 s elapses twice
    whileAsking.push_back({window->polling.allQuery, window->counters.sent});
  };
  // The first start gets No, and the second gets Yes.
  dialogs.answers = {false, true};
  EXPECT_FALSE(t.setParallelPolling(true));
  run(250);
  EXPECT_EQ(window->counters.sent, 0);
  EXPECT_FALSE(std::filesystem::exists(csv)) << "no row";
  EXPECT_FALSE(window->polling.allQuery);
  EXPECT_EQ(window->view(), before);
  EXPECT_EQ(t.controls, controlsBefore);

  EXPECT_TRUE(t.setParallelPolling(true));
  // One entry for the question answered No and one for the question answered Yes.
  ASSERT_EQ(whileAsking.size(), 2u);
  for (const Seen& seen : whileAsking) {
    EXPECT_FALSE(seen.allQuery);
    EXPECT_EQ(seen.sent, 0);
  }
  EXPECT_EQ(window->counters.sent, 0) << "the first poll follows the start steps";
  EXPECT_EQ(window->view().activePage(), Page::RunState);
  // 1.1 s passes before the first request goes out.
  run(110);
  EXPECT_EQ(window->counters.sent, 1);
}

TEST_F(WindowPolling, SingleQueryOfTheChosenModuleShowsItOnTheTelemetryPage) {
  window->startUp();
  window->session().settings.portName = "SIM";
  ASSERT_FALSE(window->session().openPort().has_value());
  auto& t = window->telemetry();
  // The sequence number text chooses the module: address 2.
  window->view().setSeqNumText("2");
  t.queryOnce();
  run(5);
  ASSERT_TRUE(t.page.hasRecord());
  EXPECT_EQ(t.page.singleQuerySerialText(), "2");
  // The single query moves the link to the chosen address. By the time the record is shown,
  // singlePoll is back at 0.
  EXPECT_EQ(window->linkState().selectedAddress, 2);
  EXPECT_EQ(window->linkState().singlePoll, 0);
}

} // namespace
} // namespace bms::app

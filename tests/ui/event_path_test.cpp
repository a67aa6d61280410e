// Message boxes and questions run the event loop: with dialogs that hold each box open for a while,
// as real ones do, ticks and received frames go on underneath. Automatic addressing of a full bus
// on a real line ends without harm, the tick keeps its pace while a box raised by the tick is open,
// and nothing is polled while the start question is open.

#include <QSqlDatabase>
#include <QSqlQuery>
#include <chrono>
#include <numeric>
#include <thread>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "link/frame.h"
#include "link/system_clock.h"
#include "ui/pty_bus.h"
#include "ui/telemetry_window_fixture.h"

namespace bms::ui::test {
namespace {

const std::string kAllFound = " battery quantity is  64PCS ，Please make sure the battery number!";

class EventPathTest : public TelemetryWindowTest {
protected:
  void SetUp() override {
    dialogs.openMs = 300;
    dialogs.ticks = &ticks;
  }
  // Counts the window's ticks; the test's clock moves with them (the real timer's included).
  void countTicks() {
    window->addTickHandler([this] {
      ++ticks;
      clock.ms += 10;
    });
  }
  // The window on the line at `path` with its port open; every whole frame it takes lands in `frames`.
  void openOnLine(const std::string& path, std::vector<link::Bytes>& frames) {
    startWindow(path);
    openPort();
    state().linkStack().inbound.onFrame = [&frames](std::span<const std::uint8_t> f, int) {
      frames.emplace_back(f.begin(), f.end());
    };
  }
  bool shown(const std::string& message) const {
    return std::find(dialogs.messages.begin(), dialogs.messages.end(), message) != dialogs.messages.end();
  }
  // Rows of a table in the window's database.
  int databaseRows(const char* table) {
    int rows = -1;
    {
      QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("event-path-test"));
      db.setDatabaseName(qsPath(state().folders().dataAccess() / "Data.db"));
      if (db.open()) {
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))) && q.next())
          rows = q.value(0).toInt();
      }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("event-path-test"));
    return rows;
  }

  int ticks = 0;
};

// The answer of address 64 ends the run inside the frame handler; its message used to open a box
// there, with ticks dropping the receiver's bytes underneath.
TEST_F(EventPathTest, AddressingAFullBusOnARealLineThenPollingRunsWithBoxesHeldOpen) {
  // Modules 1..64 that answer the poll as a parallel bus does (0x92, with their serial number).
  std::vector<int> addresses(64);
  std::iota(addresses.begin(), addresses.end(), 1);
  auto modules = sim::Bus::defaultModules(addresses);
  for (auto& m : modules) m.serialReply = true;
  PtyBus pty(std::move(modules), sim::Pacing::WholeDelivery);
  link::SystemClock realTime;
  windowClock = &realTime;
  startWindow(pty.path());
  countTicks();
  openPort();
  toParallel();

  dialogs.answers = {true, true};
  settings().autoAddress()->click();
  ASSERT_TRUE(waitUntil([&] { return shown(kAllFound); }, 20000)) << state().telemetry().addressing.progress();
  EXPECT_EQ(state().telemetry().foundModules, 64);
  for (int n = 1; n <= 64; ++n) EXPECT_TRUE(settings().box(n)->isChecked()) << n;

  settings().confirm()->click();
  allQuery()->click();
  ASSERT_EQ(dialogs.questions.size(), 2u);
  EXPECT_TRUE(allQuery()->isChecked());
  // The first two polls (one a second) are answered and stored.
  const telemetry::ModuleTable& table = state().telemetry().table;
  ASSERT_TRUE(waitUntil([&] { return !table.record(1).recordTime.empty(); })) << state().counters.sent;
  EXPECT_FALSE(table.record(0).recordTime.empty());
  EXPECT_EQ(state().counters.timeouts, 0);
  EXPECT_EQ(dialogs.mostOpen, 1);
  for (int during : dialogs.ticksWhileOpen) EXPECT_GT(during, 0) << "the tick runs while a box is open";
}

TEST_F(EventPathTest, TheTickKeepsItsPaceWhileABoxItRaisedIsOpen) {
  dialogs.openMs = 400;
  startWindow();
  countTicks();
  openPort();
  toParallel();
  dialogs.answers = {true};
  settings().autoAddress()->click();
  // Up to the request to address 64 with the test's clock; the real timer's tick then gives up on
  // it and ends the run.
  const telemetry::AutoAddressing& addressing = state().telemetry().addressing;
  ASSERT_TRUE(tickUntil([&] { return addressing.progress() == 63; }, 3000));
  ASSERT_TRUE(addressing.running());
  clock.ms += 1000;
  ASSERT_TRUE(waitUntil([&] { return !dialogs.messages.empty(); }));
  EXPECT_EQ(dialogs.messages.back(), " battery quantity is  8PCS ，Please make sure the battery number!");
  ASSERT_EQ(dialogs.ticksWhileOpen.size(), 2u); // the question, then the message
  // 40 ticks are due in 400 ms; a box shown inside the tick would stop it completely.
  EXPECT_GE(dialogs.ticksWhileOpen[1], 10);
}

TEST_F(EventPathTest, NothingIsSentOrLoggedWhileTheStartQuestionIsOpenAndNoLeavesAllAsItWas) {
  startWindow();
  countTicks();
  openPort();
  toParallel();
  addressAndSelect({1, 2});
  // Close before a second boundary, so that the question spans one.
  const telemetry::PollScheduler& scheduler = state().telemetry().scheduler;
  ASSERT_TRUE(tickUntil([&] { return scheduler.state().tickA == 95; }, 200));
  const app::ViewState view = state().view();
  const int sentBefore = scheduler.state().sent;
  const auto csv = state().folders().dataAccess() / "MoreModule.csv";

  dialogs.ticksWhileOpen.clear();
  dialogs.answers = {false};
  allQuery()->click();
  ASSERT_EQ(dialogs.ticksWhileOpen.size(), 1u);
  ASSERT_GE(dialogs.ticksWhileOpen[0], 5) << "a second boundary passed while asking";
  waitUntil([] { return false; }, 300);
  EXPECT_EQ(scheduler.state().sent, sentBefore);
  EXPECT_FALSE(std::filesystem::exists(csv));
  EXPECT_EQ(databaseRows("MoreModule"), 0);
  EXPECT_FALSE(allQuery()->isChecked());
  EXPECT_FALSE(state().polling.allQuery);
  EXPECT_EQ(state().view(), view);
  EXPECT_TRUE(button("TB_COMSwitch")->isEnabled());

  // Yes: still nothing while asking; the polls follow the start steps.
  dialogs.answers = {true};
  allQuery()->click();
  EXPECT_EQ(scheduler.state().sent, sentBefore);
  EXPECT_TRUE(allQuery()->isChecked());
  EXPECT_TRUE(waitUntil([&] { return std::filesystem::exists(csv) && databaseRows("MoreModule") > 0; }));
}

// A pseudo-terminal the test writes to by hand, as a module would.
class HandWrittenLine {
public:
  HandWrittenLine() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ >= 0 && ::grantpt(master_) == 0 && ::unlockpt(master_) == 0 && ::ptsname(master_) != nullptr)
      path_ = ::ptsname(master_);
    slave_ = path_.empty() ? -1 : ::open(path_.c_str(), O_RDWR | O_NOCTTY);
    termios tio{};
    if (slave_ >= 0 && ::tcgetattr(slave_, &tio) == 0) {
      ::cfmakeraw(&tio);
      ::tcsetattr(slave_, TCSANOW, &tio);
    }
  }
  ~HandWrittenLine() {
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
  }
  HandWrittenLine(const HandWrittenLine&) = delete;
  HandWrittenLine& operator=(const HandWrittenLine&) = delete;

  bool ready() const { return slave_ >= 0; }
  const std::string& path() const { return path_; }
  bool send(std::span<const std::uint8_t> bytes) {
    return ::write(master_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  }
  // Waits until `count` bytes sent wait unread at the port's end (the terminal passes them on in its
  // own time), at most `ms`. Reads nothing.
  bool waitUnread(std::size_t count, int ms) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      int unread = 0;
      if (::ioctl(slave_, FIONREAD, &unread) == 0 && unread >= static_cast<int>(count)) return true;
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

private:
  int master_ = -1;
  int slave_ = -1;
  std::string path_;
};

// The window was held up after reading the first part of an answer; the rest arrived in time and
// waits in the port when the late tick comes. The tick must read it before it judges the part stale.
TEST_F(EventPathTest, ALateTickReadsWhatArrivedBeforeJudgingAPartialFrame) {
  HandWrittenLine line;
  ASSERT_TRUE(line.ready()) << "no pseudo-terminal";
  std::vector<link::Bytes> frames;
  openOnLine(line.path(), frames);
  link::Receiver& receiver = state().linkStack().inbound.receiver();

  const link::Bytes answer = link::buildResponse(1, 0x83, 0, link::Bytes(96, 0x11));
  const auto first = std::span(answer).first(40), rest = std::span(answer).subspan(40);
  ASSERT_TRUE(line.send(first));
  ASSERT_TRUE(waitUntil([&] { return receiver.heldBytes() == first.size(); }));
  ASSERT_TRUE(line.send(rest));
  ASSERT_TRUE(line.waitUnread(rest.size(), 10'000)); // in the port, not read: no event loop ran
  clock.ms += 2 * link::Receiver::kStaleAfterMs;
  window->pollTick();
  EXPECT_EQ(frames, std::vector<link::Bytes>{answer});
}

// The part of an answer still arriving stays in the port at a tick, which reads the answer once it
// can be whole; a part that stopped arriving is read at a later tick, before it could go stale.
TEST_F(EventPathTest, ATickLeavesAnAnswerStillArrivingToThePort) {
  HandWrittenLine line;
  ASSERT_TRUE(line.ready()) << "no pseudo-terminal";
  std::vector<link::Bytes> frames;
  openOnLine(line.path(), frames);
  link::Receiver& receiver = state().linkStack().inbound.receiver();

  const link::Bytes answer = link::buildResponse(1, 0x83, 0, link::Bytes(96, 0x11));
  const auto first = std::span(answer).first(40), middle = std::span(answer).subspan(40, 30),
             last = std::span(answer).subspan(70);
  ASSERT_TRUE(line.send(first));
  ASSERT_TRUE(waitUntil([&] { return receiver.heldBytes() == first.size(); }));
  ASSERT_TRUE(line.send(middle));
  ASSERT_TRUE(line.waitUnread(middle.size(), 10'000));
  clock.ms += MainForm::kPollTickMs;
  window->pollTick();
  EXPECT_EQ(receiver.heldBytes(), first.size()) << "the part still arriving stays in the port";
  clock.ms += MainForm::kFrameArrivingMs;
  window->pollTick();
  EXPECT_EQ(receiver.heldBytes(), first.size() + middle.size()) << "read once it stopped arriving";
  ASSERT_TRUE(line.send(last));
  ASSERT_TRUE(waitUntil([&] { return !frames.empty(); }));
  EXPECT_EQ(frames, std::vector<link::Bytes>{answer});
}

} // namespace
} // namespace bms::ui::test

// The window with a database server that accepts and never answers: its 10 ms tick, run by the real
// event loop, keeps its rate while records are logged and the forwarder waits on the server.

#include <QEventLoop>
#include <QLineEdit>
#include <QTimer>

#include <algorithm>
#include <iostream>

#include "support/silent_server.h"
#include "recordlog/logging_fixture.h"
#include "ui/telemetry_page.h"
#include "ui/telemetry_pages.h"
#include "ui/window_fixture.h"

namespace bms::ui::test {
namespace {

TEST_F(WindowTest, TheTickKeepsItsRateWhileTheDatabaseServerNeverAnswers) {
  bms::test::SilentServer silent;
  ASSERT_NE(silent.port(), 0);
  std::filesystem::create_directories(dir.path() / "app");
  bms::test::writeFile(dir.path() / "app" / "ParaSeting.ini",
                       "[Database]\r\nHost=127.0.0.1\r\nPort=" + std::to_string(silent.port()) +
                           "\r\nConnectTimeout=2\r\n");
  startWindow();
  openSimAndLogIn();

  // The automatic query once a second, from its own window timer; the window's clock follows real time.
  TelemetryPage& page = *window->telemetryPages()->telemetryPage();
  page.autoQueryInterval()->setText("1");
  page.autoQuery()->click();
  ASSERT_TRUE(page.autoQuery()->isChecked());
  QElapsedTimer real;
  real.start();
  const std::int64_t base = clock.ms;
  std::vector<qint64> ticks;
  window->addTickHandler([&] {
    clock.ms = base + real.elapsed();
    ticks.push_back(real.elapsed());
  });

  // The first second lays out and paints what the first records show; the 10 s after it count.
  constexpr qint64 kWarmUpMs = 1'500;
  QEventLoop loop;
  QTimer::singleShot(kWarmUpMs + 10'000, &loop, &QEventLoop::quit);
  loop.exec();

  std::erase_if(ticks, [](qint64 at) { return at < kWarmUpMs; });
  ASSERT_GT(ticks.size(), 2u);
  qint64 largestGap = 0;
  for (std::size_t i = 1; i < ticks.size(); ++i) largestGap = std::max(largestGap, ticks[i] - ticks[i - 1]);
  std::size_t records = 0;
  for (const char* file : {"NoModule.csv", "SingleModule.csv"}) {
    const auto lines = bms::test::crLfLines(bms::test::readFile(appDir / "DataAccess" / file));
    records += lines.empty() ? 0 : lines.size() - 1;
  }
  std::cout << "[ figures  ] 10 s with a silent server: " << ticks.size() << " ticks, largest gap " << largestGap
            << " ms, " << records << " records logged, " << silent.accepted() << " connections tried\n";
  // A connect on the window thread would hold the tick for the whole 2 s time-out; the margin
  // leaves room for a loaded machine.
  EXPECT_LT(largestGap, 1'000);
  EXPECT_GE(records, 8u) << "the automatic query logged too few records";
  EXPECT_GE(silent.accepted(), 1) << "the server was never tried";
  // The connection gave up after its 2 s and said so, through the window's database timer.
  const std::string info = state().infoLog().pane().text();
  EXPECT_NE(info.find("Rows not forwarded to database server"), std::string::npos) << info;
}

} // namespace
} // namespace bms::ui::test

// A log pane on the screen follows the core's pane: lines appended in their colours, emptied with
// the pane, markup shown as text; it catches up in batches, never losing or reordering a line.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QTextBlock>
#include <QThread>
#include <string>
#include <vector>

#include "link/log_pane.h"
#include "ui/log_view.h"
#include "ui/qt_text.h"

namespace bms::ui::test {
namespace {

QColor blockColour(const QTextBlock& block) { return block.begin().fragment().charFormat().foreground().color(); }

// The view shows exactly the pane: its text, and each line in the line's colour.
void expectShowsPane(const LogView& view, const link::LogPane& pane) {
  EXPECT_EQ(view.toPlainText().toStdString(), pane.text());
  QTextBlock block = view.document()->begin();
  for (const link::LogLine& line : pane.lines()) {
    ASSERT_TRUE(block.isValid()) << line.text;
    if (!line.text.empty()) {
      EXPECT_EQ(blockColour(block), toQColor(line.colour)) << line.text;
    }
    for (std::size_t breaks = std::count(line.text.begin(), line.text.end(), '\n'); breaks > 0; --breaks)
      block = block.next();
    block = block.next();
  }
}

TEST(LogView, AppendsColouredLinesAndEmptiesWithThePane) {
  link::LogPane pane;
  int saved = 0;
  LogView view(pane, [&] { ++saved; }, QStringLiteral("PM_Test"));

  pane.add("first", 0x0000FF);  // red in 0xBBGGRR
  pane.add("<b>second</b>", 0x00FF00);
  pane.add("third\nfourth", 0xFF0000);
  view.sync();
  EXPECT_EQ(view.toPlainText(), "first\n<b>second</b>\nthird\nfourth");
  ASSERT_EQ(view.document()->blockCount(), 4);
  EXPECT_EQ(blockColour(view.document()->findBlockByNumber(0)), QColor(0xFF, 0, 0));
  EXPECT_EQ(blockColour(view.document()->findBlockByNumber(1)), QColor(0, 0xFF, 0));
  EXPECT_EQ(blockColour(view.document()->findBlockByNumber(3)), QColor(0, 0, 0xFF));

  pane.clear();
  view.sync();
  EXPECT_TRUE(view.toPlainText().isEmpty());
  pane.add("", 0);
  pane.add("after", 0);
  view.sync();
  EXPECT_EQ(view.toPlainText(), "\nafter");

  view.saveAndClearAction()->trigger();
  EXPECT_EQ(saved, 1);
  EXPECT_EQ(view.saveAndClearAction()->objectName(), "PM_Test");
}

// Between two catch-ups the pane may grow, roll over (empty) and fill again to more lines, as
// many, or fewer than the view shows: the view ends with exactly the pane's lines in order.
TEST(LogView, CatchingUpInBatchesLosesAndReordersNothing) {
  struct Case {
    const char* name;
    std::vector<std::string> steps; // "|" empties the pane, "=" catches up, anything else is a line
  };
  const std::vector<Case> cases{
      {"grows in batches", {"a", "b", "=", "c", "d", "e", "="}},
      {"emptied and filled beyond what is shown", {"a", "b", "=", "|", "c", "d", "e", "="}},
      {"emptied and filled to as many", {"a", "b", "=", "|", "c", "d", "="}},
      {"emptied and filled to fewer", {"a", "b", "c", "=", "|", "d", "="}},
      {"emptied twice, then lines", {"a", "=", "|", "b", "c", "|", "d", "e", "f", "="}},
      {"emptied to nothing", {"a", "b", "=", "|", "="}},
      {"lines of several lines", {"a\nb", "=", "|", "c", "d\ne\nf", "="}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    link::LogPane pane;
    LogView view(pane, nullptr, QStringLiteral("PM_Test"));
    link::Colour colour = 0x000010;
    for (const std::string& step : c.steps) {
      if (step == "|") {
        pane.clear();
      } else if (step == "=") {
        view.sync();
        expectShowsPane(view, pane);
      } else {
        pane.add(step, colour += 0x000101); // every line its own colour, so a shifted line shows
      }
    }
  }
}

TEST(LogView, OnTheScreenCatchesUpByItselfHiddenWhenShown) {
  link::LogPane pane;
  LogView view(pane, nullptr, QStringLiteral("PM_Test"));
  view.show();
  pane.add("first", 0x0000FF);
  pane.add("second", 0x00FF00);
  QElapsedTimer waited;
  waited.start();
  while (view.toPlainText().toStdString() != pane.text() && waited.elapsed() < 5000) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
  expectShowsPane(view, pane);

  view.hide();
  pane.clear();
  pane.add("while hidden", 0xFF0000);
  for (int i = 0; i < 3; ++i) {
    QThread::msleep(LogView::kRefreshMs);
    QApplication::processEvents();
  }
  EXPECT_EQ(view.toPlainText(), "first\nsecond"); // no layout work for a view off the screen
  view.show();
  expectShowsPane(view, pane);
}

TEST(LogView, ShowsWhatThePaneHeldBeforeAndStopsFollowingWhenGone) {
  link::LogPane pane;
  pane.add("earlier", 0);
  {
    LogView view(pane, nullptr, QStringLiteral("PM_Test"));
    EXPECT_EQ(view.toPlainText(), "earlier");
  }
  pane.add("later", 0); // the view is gone: nothing to update, nothing to crash
  EXPECT_EQ(pane.lines().size(), 2u);
}

} // namespace
} // namespace bms::ui::test

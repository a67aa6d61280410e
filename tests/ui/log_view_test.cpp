// A log pane on the screen follows the core's pane: lines appended in their colours, emptied with
// the pane, markup shown as text.

#include <gtest/gtest.h>

#include <QAction>
#include <QTextBlock>

#include "link/log_pane.h"
#include "ui/log_view.h"

namespace bms::ui::test {
namespace {

QColor blockColour(const QTextBlock& block) { return block.begin().fragment().charFormat().foreground().color(); }

TEST(LogView, AppendsColouredLinesAndEmptiesWithThePane) {
  link::LogPane pane;
  int saved = 0;
  LogView view(pane, [&] { ++saved; }, QStringLiteral("PM_Test"));

  pane.add("first", 0x0000FF);  // red in 0xBBGGRR
  pane.add("<b>second</b>", 0x00FF00);
  pane.add("third\nfourth", 0xFF0000);
  EXPECT_EQ(view.toPlainText(), "first\n<b>second</b>\nthird\nfourth");
  ASSERT_EQ(view.document()->blockCount(), 4);
  EXPECT_EQ(blockColour(view.document()->findBlockByNumber(0)), QColor(0xFF, 0, 0));
  EXPECT_EQ(blockColour(view.document()->findBlockByNumber(1)), QColor(0, 0xFF, 0));
  EXPECT_EQ(blockColour(view.document()->findBlockByNumber(3)), QColor(0, 0, 0xFF));

  pane.clear();
  EXPECT_TRUE(view.toPlainText().isEmpty());
  pane.add("", 0);
  pane.add("after", 0);
  EXPECT_EQ(view.toPlainText(), "\nafter");

  view.saveAndClearAction()->trigger();
  EXPECT_EQ(saved, 1);
  EXPECT_EQ(view.saveAndClearAction()->objectName(), "PM_Test");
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

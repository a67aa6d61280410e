// The window's messages are posted: shown from the event loop in order, one box at a time, and
// not while a question is open. Questions answer at once.

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "ui/nested_loop_dialogs.h"
#include "ui/posted_dialogs.h"

namespace bms::ui::test {
namespace {

TEST(PostedDialogs, MessagesAreShownFromTheEventLoopOneAtATime) {
  NestedLoopDialogs boxes;
  boxes.openMs = 50;
  PostedDialogs dialogs(boxes);
  dialogs.inform("first");
  dialogs.inform("second");
  EXPECT_TRUE(boxes.messages.empty()) << "inform returns without showing";
  EXPECT_EQ(dialogs.waiting(), 2u);

  // A message raised while a box is open (in its event loop) waits for that box.
  QTimer::singleShot(10, [&] { dialogs.inform("third"); });
  QCoreApplication::processEvents();
  EXPECT_EQ(boxes.messages, (std::vector<std::string>{"first", "second", "third"}));
  EXPECT_EQ(boxes.mostOpen, 1);
  EXPECT_EQ(dialogs.waiting(), 0u);
}

TEST(PostedDialogs, MessagesWaitWhileAQuestionIsOpen) {
  NestedLoopDialogs boxes;
  boxes.openMs = 50;
  boxes.answers = {true};
  PostedDialogs dialogs(boxes);
  dialogs.inform("before");
  QTimer::singleShot(10, [&] { dialogs.inform("while asking"); });
  EXPECT_TRUE(dialogs.askYesNo("sure?")) << "a question answers at once";
  EXPECT_EQ(boxes.events, (std::vector<std::string>{"open sure?", "close sure?"}));

  QCoreApplication::processEvents();
  EXPECT_EQ(boxes.messages, (std::vector<std::string>{"before", "while asking"}));
  EXPECT_EQ(boxes.mostOpen, 1);
}

TEST(PostedDialogs, ShowWaitingShowsAtOnceAndNothingRunsAfterTheOwnerIsGone) {
  NestedLoopDialogs boxes;
  {
    PostedDialogs dialogs(boxes);
    dialogs.inform("closing");
    dialogs.showWaiting();
    EXPECT_EQ(boxes.messages, std::vector<std::string>{"closing"});
    dialogs.inform("never shown");
  }
  QCoreApplication::processEvents();
  EXPECT_EQ(boxes.messages.size(), 1u);
}

} // namespace
} // namespace bms::ui::test

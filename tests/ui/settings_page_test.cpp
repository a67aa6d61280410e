// The parallel settings page's widgets and the period key filter.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "app/app_test_support.h"
#include "ui/period_key_filter.h"
#include "ui/settings_page.h"

namespace bms::ui::test {
namespace {

// Each box n must share a row with box n - (n - 1) % 10, the first of its ten; for n = 23 that is
// box 21, and since 23 is past the first row it must also sit lower than box 13. The page is
// resized and shown first so the layout has placed the boxes before any y() is read, and the width
// check keeps the page inside a 1366 pixel screen with 40 pixels to spare.
TEST(SettingsPage, SixtyFourModuleBoxesTenToARow) {
  SettingsPage page;
  page.resize(page.sizeHint());
  page.show();
  for (int n = 1; n <= 64; ++n) {
    QCheckBox* box = page.box(n);
    EXPECT_EQ(box->objectName(), QStringLiteral("Bat_Cell%1").arg(n));
    EXPECT_EQ(box->text(), QStringLiteral("Module [%1]").arg(n));
    EXPECT_EQ(box->y(), page.box(n - (n - 1) % 10)->y()) << n; // same row as the first of its ten
    if (n > 10) {
      EXPECT_GT(box->y(), page.box(n - 10)->y()) << n;
    }
  }
  EXPECT_EQ(page.confirm()->text(), "Confirm");
  EXPECT_EQ(page.autoAddress()->text(), "Auto GetAddress");
  EXPECT_EQ(page.multiPeriod()->objectName(), "PS_Cyc");
  EXPECT_EQ(page.singlePeriod()->objectName(), "TSBS_Cyc");
  EXPECT_EQ(page.multiPeriod()->text(), "1");
  EXPECT_LE(page.sizeHint().width(), 1366 - 40);
}

// showBoxes takes a zero-based array, so indexes 1 and 4 tick boxes 2 and 5 while box 1 stays
// clear. Ticks set this way must not emit boxToggled; only the click does, carrying the one-based
// box number and the new checked state.
TEST(SettingsPage, TheCoresBoxesAreShownWithoutReportingThemAsTheUsers) {
  SettingsPage page;
  QSignalSpy toggled(&page, &SettingsPage::boxToggled);
  std::array<bool, 64> ticked{};
  ticked[1] = ticked[4] = true;
  page.showBoxes(ticked);
  EXPECT_TRUE(page.box(2)->isChecked());
  EXPECT_TRUE(page.box(5)->isChecked());
  EXPECT_FALSE(page.box(1)->isChecked());
  EXPECT_TRUE(toggled.isEmpty());

  page.box(7)->click();
  ASSERT_EQ(toggled.size(), 1);
  EXPECT_EQ(toggled[0][0].toInt(), 7);
  EXPECT_TRUE(toggled[0][1].toBool());
}

// showPanes is handed every line each time and appends only those past what a pane already holds,
// so the header line appears once. The bar's maximum matches the 64 module boxes, and
// showProgress(false, ...) hides it whatever the value.
TEST(SettingsPage, PanesAppendWhatIsNewAndProgressShowsOnlyWhileRunning) {
  SettingsPage page;
  std::vector<std::string> sent{"M_send"}, received{"M_Receive"};
  page.showPanes(sent, received);
  sent.insert(sent.end(), {"1", "OK", "2", "OK"});
  received.insert(received.end(), {"NO", "2"});
  page.showPanes(sent, received);
  EXPECT_EQ(page.sendPane()->toPlainText(), "M_send\n1\nOK\n2\nOK");
  EXPECT_EQ(page.receivePane()->toPlainText(), "M_Receive\nNO\n2");

  page.showProgress(true, 12);
  EXPECT_FALSE(page.progress()->isHidden());
  EXPECT_EQ(page.progress()->value(), 12);
  EXPECT_EQ(page.progress()->maximum(), 64);
  page.showProgress(false, 64);
  EXPECT_TRUE(page.progress()->isHidden());
}

// An edit with keyboard focus keeps what is being typed: after focus moves to the multi-period
// edit, its "9" is dropped and "3" stays, while the unfocused single-period edit still takes "8".
// The window has to be active before setFocus gives real focus, hence the wait.
TEST(SettingsPage, PeriodTextsFromTheCoreLeaveAnEditBeingTypedInAlone) {
  SettingsPage page;
  page.show();
  page.showPeriods("3", "120");
  EXPECT_EQ(page.multiPeriod()->text(), "3");
  EXPECT_EQ(page.singlePeriod()->text(), "120");
  page.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
  page.multiPeriod()->setFocus();
  ASSERT_TRUE(page.multiPeriod()->hasFocus());
  page.showPeriods("9", "8");
  EXPECT_EQ(page.multiPeriod()->text(), "3");
  EXPECT_EQ(page.singlePeriod()->text(), "8");
}

// Each case starts from an empty edit and no messages. Spaces vanish without a word, and every
// other rejected key is dropped with one message of its own: "4x5" leaves "45" and one message,
// and the minus of "-3" is refused the same way. After the loop, from "123" with the cursor at the
// end, Backspace takes the 3, Left moves before the 2 and Delete takes it, leaving "1"; Return
// must still reach the edit as returnPressed.
TEST(PeriodKeyFilter, DigitsDotBackspaceAndEnterPassBlanksVanishOthersWarn) {
  app::test::ScriptedDialogs dialogs;
  PeriodKeyFilter filter(dialogs);
  QLineEdit edit;
  filter.watch(&edit);
  struct Case {
    const char* typed;
    const char* text;
    std::size_t messages;
  };
  const Case cases[] = {
      {"12", "12", 0}, {"1.5", "1.5", 0}, {"1 2", "12", 0}, {"a", "", 1}, {"4x5", "45", 1}, {"-3", "3", 1},
  };
  for (const Case& c : cases) {
    edit.clear();
    dialogs.messages.clear();
    QTest::keyClicks(&edit, QString::fromLatin1(c.typed));
    EXPECT_EQ(edit.text(), c.text) << c.typed;
    EXPECT_EQ(dialogs.messages.size(), c.messages) << c.typed;
    for (const auto& m : dialogs.messages) EXPECT_EQ(m, "Please input numeric!");
  }
  dialogs.messages.clear();
  edit.setText("123");
  edit.end(false);
  QTest::keyClick(&edit, Qt::Key_Backspace);
  QTest::keyClick(&edit, Qt::Key_Left);
  QTest::keyClick(&edit, Qt::Key_Delete);
  EXPECT_EQ(edit.text(), "1");
  QSignalSpy entered(&edit, &QLineEdit::returnPressed);
  QTest::keyClick(&edit, Qt::Key_Return);
  EXPECT_EQ(entered.size(), 1);
  EXPECT_TRUE(dialogs.messages.empty());
}

// The three edits are laid out in a column so focus order runs before, period, after; Tab and
// Shift+Tab must move through that order without a warning and without touching the text.
TEST(PeriodKeyFilter, TabAndShiftTabMoveTheFocusWithoutAMessage) {
  app::test::ScriptedDialogs dialogs;
  PeriodKeyFilter filter(dialogs);
  QWidget form;
  auto* before = new QLineEdit(&form);
  auto* period = new QLineEdit(QStringLiteral("5"), &form);
  auto* after = new QLineEdit(&form);
  auto* layout = new QVBoxLayout(&form);
  for (QLineEdit* edit : {before, period, after}) layout->addWidget(edit);
  filter.watch(period);
  form.show();
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));

  period->setFocus();
  QTest::keyClick(period, Qt::Key_Tab);
  EXPECT_TRUE(after->hasFocus());
  period->setFocus();
  QTest::keyClick(period, Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_TRUE(before->hasFocus());
  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_EQ(period->text(), "5");
}

} // namespace
} // namespace bms::ui::test

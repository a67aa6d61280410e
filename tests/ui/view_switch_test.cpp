// The three views through the real widgets: which tabs are shown, which page is active and what the
// tool bar and menus offer after each switch.

#include <set>

#include "ui/window_fixture.h"

namespace bms::ui::test {
namespace {

using Tabs = std::set<QString>;

// Collects the object names of the visible tabs, ignoring their order. Hidden tabs stay in the
// widget but are skipped.
Tabs visibleTabs(QTabWidget* tabs) {
  Tabs out;
  for (int i = 0; i < tabs->count(); ++i)
    if (tabs->isTabVisible(i)) out.insert(tabs->widget(i)->objectName());
  return out;
}

// The trends page is in both views; the bus overview in the parallel view.
const Tabs kStart = {"TS_TSBS", "TS_Trends", "TS_AutoQuery", "TS_HisAlarm", "TS_Monitor"};
const Tabs kParallel = {"TS_RunState", "TS_BusOverview", "TS_TSBS", "TS_Trends", "TS_PraSet"};
const Tabs kEngineering = {"TS_TSBS",     "TS_Trends", "TS_Adjust",   "TS_Info",
                           "TS_AutoQuery", "TS_TADC",   "TS_HisAlarm", "TS_Monitor"};
// This set lacks TS_AutoQuery, so leaving the engineering view does not bring back the start set.
const Tabs kEngineeringOff = {"TS_TSBS", "TS_Trends", "TS_HisAlarm", "TS_Monitor"};

class ViewSwitchTest : public WindowTest {
protected:
  Tabs tabs() { return visibleTabs(find<QTabWidget>("PC_All")); }
  QString activePage() { return find<QTabWidget>("PC_All")->currentWidget()->objectName(); }
  // Goes through onScreen, which processes events first so that the tool bar's new layout is seen.
  bool shown(const char* toolButton) { return onScreen<QToolButton>(toolButton); }
};

// Entering the parallel view asks nothing; only leaving it asks, and the answer comes from the
// scripted dialogs.
TEST_F(ViewSwitchTest, ParallelAndBackAskBeforeLeaving) {
  startWindow();
  EXPECT_EQ(tabs(), kStart);
  for (const char* name : {"TB_Load", "TB_Save"}) EXPECT_TRUE(shown(name)) << name;
  EXPECT_FALSE(onScreen<QCheckBox>("PC_All_Query"));

  // Entering the parallel view opens TS_PraSet. It relabels the switch "NoModule" with image 11,
  // disables login, hides load, save and three menu actions, and shows the PC_All_Query box.
  button("TB_SingleConvert")->click();
  EXPECT_EQ(tabs(), kParallel);
  EXPECT_EQ(activePage(), "TS_PraSet");
  EXPECT_EQ(button("TB_SingleConvert")->text(), "NoModule");
  EXPECT_EQ(button("TB_SingleConvert")->property("imageIndex").toInt(), 11);
  EXPECT_FALSE(button("TB_LOG")->isEnabled());
  EXPECT_EQ(button("TB_LOG")->text(), "Login");
  for (const char* name : {"TB_Load", "TB_Save"}) EXPECT_FALSE(shown(name)) << name;
  for (const char* name : {"M_ConvertEdition", "CustomItem2", "CustomItem3"}) EXPECT_FALSE(action(name)->isVisible());
  EXPECT_TRUE(onScreen<QCheckBox>("PC_All_Query"));
  EXPECT_TRUE(dialogs.questions.empty());

  // Answering no keeps the parallel view and its label unchanged.
  dialogs.answers = {false};
  button("TB_SingleConvert")->click();
  ASSERT_EQ(dialogs.questions.size(), 1u);
  EXPECT_EQ(dialogs.questions[0], "Does it disconnect other modules?");
  EXPECT_EQ(tabs(), kParallel);
  EXPECT_EQ(button("TB_SingleConvert")->text(), "NoModule");

  // Answering yes undoes every change made on entry and opens TS_TSBS.
  dialogs.answers = {true};
  button("TB_SingleConvert")->click();
  EXPECT_EQ(tabs(), kStart);
  EXPECT_EQ(activePage(), "TS_TSBS");
  EXPECT_EQ(button("TB_SingleConvert")->text(), "Module");
  EXPECT_EQ(button("TB_SingleConvert")->property("imageIndex").toInt(), 6);
  EXPECT_TRUE(button("TB_LOG")->isEnabled());
  for (const char* name : {"TB_Load", "TB_Save"}) EXPECT_TRUE(shown(name)) << name;
  for (const char* name : {"M_ConvertEdition", "CustomItem2", "CustomItem3"}) EXPECT_TRUE(action(name)->isVisible());
  EXPECT_FALSE(onScreen<QCheckBox>("PC_All_Query"));
}

TEST_F(ViewSwitchTest, EngineeringViewNeedsThePasswordExactly) {
  startWindow();
  struct Case {
    std::optional<std::string> typed;
    Tabs expected;
  };
  const Case cases[] = {
      {"QZKW", kStart},         // wrong case
      {std::nullopt, kStart},   // cancelled
      {"qzkw ", kStart},        // trailing blank
      {"qzkw", kEngineering},   // on
      {"nope", kEngineering},   // wrong again: stays on
      {"qzkw", kEngineeringOff} // off: TS_AutoQuery goes, TS_TSBS and TS_HisAlarm stay as they were
  };
  // Each case scripts one input, and std::nullopt stands for a cancelled dialog. The view carries
  // over from case to case, so the order matters: "nope" while on leaves it on, and the next exact
  // match turns it off.
  for (const Case& c : cases) {
    dialogs.inputs = {c.typed};
    action("M_ConvertEdition")->trigger();
    EXPECT_EQ(tabs(), c.expected) << c.typed.value_or("<cancel>");
    // The mode switch is disabled only while the engineering view is on.
    EXPECT_EQ(button("TB_SingleConvert")->isEnabled(), c.expected != kEngineering);
  }
  // Every trigger asks once, including a cancel and a wrong word while the view is on, so the six
  // cases give six requests.
  ASSERT_EQ(dialogs.inputRequests.size(), std::size(cases));
  EXPECT_EQ(dialogs.inputRequests[0].caption, "Convertion:");
  EXPECT_EQ(dialogs.inputRequests[0].prompt, "Input Password:");
  EXPECT_TRUE(messages().empty());
  EXPECT_FALSE(onScreen("L_Info")); // a wrong password shows nothing
}

TEST_F(ViewSwitchTest, EngineeringViewDisablesTheModeSwitchAndShowsTheLogs) {
  startWindow();
  dialogs.inputs = {std::string("qzkw")};
  action("M_ConvertEdition")->trigger();
  EXPECT_FALSE(button("TB_SingleConvert")->isEnabled());
  // A click on a disabled tool button emits nothing, so the window never leaves the engineering
  // view.
  button("TB_SingleConvert")->click(); // disabled: nothing happens
  EXPECT_EQ(tabs(), kEngineering);
  EXPECT_FALSE(state().parallelMode());

  auto* pages = find<QTabWidget>("PC_All");
  pages->setCurrentWidget(find<QWidget>("TS_Info"));
  EXPECT_TRUE(find<QPlainTextEdit>("RE_Info")->isVisible());
  EXPECT_TRUE(find<QPlainTextEdit>("RE_CommData")->isVisible());
  // Choosing a page by hand is written back into the window state.
  EXPECT_EQ(state().view().activePage(), app::Page::Info); // the user's choice is the active page
}

TEST_F(ViewSwitchTest, EditionAndEngineeringAreRefusedWhilePolling) {
  // Edition 1 is written to Version.dat, which the window shows as "3U".
  startWindow("SIM", 1);
  state().polling.autoQuery = true;
  // While polling runs, CustomItem3 leaves the edition unchanged and shows the warning on the
  // status line in red.
  action("CustomItem3")->trigger();
  EXPECT_EQ(find<QLabel>("Version1")->text(), "3U");
  EXPECT_EQ(status()->text(), "    Please turn off automatic query frist!");
  // statusBackground samples the pixel at x 2, half the label's height, left of the text.
  EXPECT_EQ(statusBackground(), QColor(0xFF, 0x6A, 0x6A));
  action("M_ConvertEdition")->trigger(); // refused before any password is asked
  EXPECT_TRUE(dialogs.inputRequests.empty());
  EXPECT_EQ(tabs(), kStart);

  state().polling.autoQuery = false;
  action("CustomItem3")->trigger();
  EXPECT_EQ(find<QLabel>("Version1")->text(), "BMS");
  action("CustomItem2")->trigger();
  EXPECT_EQ(find<QLabel>("Version1")->text(), "3U");
  // CustomItem2 writes its edition back as a single byte 1, the same value the window started
  // with.
  EXPECT_EQ(app::test::readAll(workDir / "Version.dat"), std::string(1, '\1'));
}

} // namespace
} // namespace bms::ui::test

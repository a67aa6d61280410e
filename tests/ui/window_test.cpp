// The main window on the simulated bus: start-up, port button, login, logs, status line, address
// box, About box and closing.

#include <QDialog>
#include <QListView>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

#include "link/log_files.h"
#include "ui/eliding_label.h"
#include "ui/window_fixture.h"

namespace bms::ui::test {
namespace {

// Background the status line is expected to take after an action that succeeds; compared with
// statusBackground() in the tests below.
const QColor kSuccess(0x8D, 0xD9, 0x80); // 0x80D98D
// Background expected when an action is refused or fails, as when logging in with the port closed.
const QColor kFailure(0xFF, 0x6A, 0x6A); // 0x6A6AFF

// Edition 1 is passed, and an edition other than 0 or 1 leaves the designed label, so "3U" here
// comes from that edition; the title carries the port, baud rate, open state and mode before the
// program name.
TEST_F(WindowTest, StartsWithTitleFoldersEditionAndPreciseTick) {
  startWindow("SIM", 1);
  // The state in view from the start: the port and its baud rate, the mode, the program last.
  EXPECT_EQ(window->windowTitle(), "SIM, 115200 baud, closed — Single mode — Orvan BMS Software");
  EXPECT_EQ(find<QLabel>("StatusPanel0")->text(), "SIM, 115200 baud, closed — Single mode");
  // Each folder is expected under appDir as soon as the window starts; the name is streamed so a
  // failure says which one is missing.
  for (const char* folder : {"Data", "SerialData", "Info", "BMS", "ADC", "KB", "Alarm_Data", "AutoTSBS_Data",
                             "DataAccess"})
    EXPECT_TRUE(std::filesystem::is_directory(appDir / folder)) << folder;
  EXPECT_EQ(find<QLabel>("Version1")->text(), "3U");
  // The poll timer runs from start-up at a 10 ms interval with Qt::PreciseTimer, so ticks keep
  // millisecond accuracy instead of being coarsened.
  EXPECT_TRUE(window->pollTimer().isActive());
  EXPECT_EQ(window->pollTimer().interval(), 10);
  EXPECT_EQ(window->pollTimer().timerType(), Qt::PreciseTimer);
  // A non-zero id shows the tick was registered in the shared state, not only started on the
  // widget.
  EXPECT_NE(state().pollTickId, 0);
  EXPECT_EQ(button("TB_COMSwitch")->text(), "Open Port");
  EXPECT_EQ(button("TB_LOG")->text(), "Login");
  EXPECT_EQ(button("TB_SingleConvert")->text(), "Module");
  // The hint label stays hidden until the status line has something to show.
  EXPECT_FALSE(onScreen("L_Info")); // nothing to say yet
  EXPECT_EQ(find<QTabWidget>("PC_All")->currentWidget()->objectName(), "TS_HisAlarm");
  EXPECT_EQ(dialogs.shown(), 0u);
}

TEST_F(WindowTest, EditionOtherThanZeroOrOneKeepsTheDesignedLabel) {
  // With edition 2 the label keeps whatever the form was designed with, which must be neither
  // edition's name.
  startWindow("SIM", 2);
  const QString designed = find<QLabel>("Version1")->text();
  EXPECT_NE(designed, "3U");
  EXPECT_NE(designed, "BMS");
  action("CustomItem3")->trigger(); // choosing BMS from the menu names it
  EXPECT_EQ(find<QLabel>("Version1")->text(), "BMS");
  // Choosing BMS also stores the choice in the work folder as one zero byte.
  EXPECT_EQ(app::test::readAll(workDir / "Version.dat"), std::string(1, '\0'));
}

TEST_F(WindowTest, OpensSimAndLogsInThroughTheToolBar) {
  startWindow();
  button("TB_COMSwitch")->click();
  EXPECT_EQ(button("TB_COMSwitch")->text(), "Close Port");
  // Image 5 is the open-port image; a port that failed to open keeps image 4.
  EXPECT_EQ(button("TB_COMSwitch")->property("imageIndex").toInt(), 5);
  EXPECT_EQ(status()->text(), "    Succeed to open serail port!");
  EXPECT_EQ(statusBackground(), kSuccess);
  EXPECT_TRUE(onScreen("L_Info"));

  // Row 1 of the box is address 1, and the choice lands in the link state at once.
  find<QComboBox>("CB_ModuleAddr")->setCurrentIndex(1);
  EXPECT_EQ(state().linkState().selectedAddress, 1);
  button("TB_LOG")->click();
  // The login request is logged the moment it is sent, before any answer.
  EXPECT_TRUE(text("RE_CommData").contains("01 00 04 01 01 55 AA 05 ")) << text("RE_CommData").toStdString();
  EXPECT_EQ(button("TB_LOG")->text(), "Login"); // only the answer changes it

  // The button only turns to Logout once the simulated module's answer is processed, so the test
  // ticks until then and stops if it never happens.
  ASSERT_TRUE(tickUntil([&] { return button("TB_LOG")->text() == "Logout"; }));
  EXPECT_EQ(button("TB_LOG")->property("imageIndex").toInt(), 6);
  EXPECT_TRUE(text("RE_CommData").contains("MCU ==> PC"));
  EXPECT_TRUE(text("RE_CommData").contains("01 00 05 01 81 55 AA 00 86 "));
  EXPECT_TRUE(text("RE_Info").contains("Login...  Succeed!"));
  // Each kind of line has its own colour: information in green, sent frames, received frames and
  // the direction lines in black.
  EXPECT_EQ(lineColour(logView("RE_Info"), "Login...  Succeed!"), QColor(0x00, 0x80, 0x00));
  EXPECT_EQ(lineColour(logView("RE_CommData"), "01 00 04 01 01"), QColor(0x00, 0xFF, 0x80));
  EXPECT_EQ(lineColour(logView("RE_CommData"), "01 00 05 01 81"), QColor(0xFF, 0x00, 0xFF));
  EXPECT_EQ(lineColour(logView("RE_CommData"), "PC ==> MCU"), QColor(Qt::black));
  EXPECT_EQ(status()->text(), "    Login...  Succeed!");
  EXPECT_EQ(statusBackground(), kSuccess);

  // Logout, login again, then closing the port also ends the session.
  button("TB_LOG")->click();
  ASSERT_TRUE(tickUntil([&] { return button("TB_LOG")->text() == "Login"; }));
  EXPECT_TRUE(text("RE_Info").contains("Logout...  Succeed!"));
  button("TB_LOG")->click();
  // The second login is awaited on the session flag rather than the button text.
  ASSERT_TRUE(tickUntil([&] { return state().linkState().sessionOpen; }));
  // Closing the port while a session is open ends the session without a logout exchange.
  button("TB_COMSwitch")->click();
  EXPECT_EQ(button("TB_COMSwitch")->text(), "Open Port");
  EXPECT_EQ(button("TB_LOG")->text(), "Login");
  EXPECT_FALSE(state().linkState().sessionOpen);
  EXPECT_EQ(status()->text(), "    Succeed to close serail port!");
}

TEST_F(WindowTest, LoginWithThePortClosedIsRefusedOnTheStatusLine) {
  startWindow();
  button("TB_LOG")->click();
  EXPECT_EQ(status()->text(), "    Serial port is not open...");
  EXPECT_EQ(statusBackground(), kFailure);
  // Nothing is sent when the login is refused, so the communication pane stays empty.
  EXPECT_TRUE(text("RE_CommData").isEmpty());
}

TEST_F(WindowTest, MissingPortShowsTheErrorAndChangesNothing) {
  // The port path lies under the test's temporary folder and does not exist, so opening it must
  // fail.
  startWindow((dir.path() / "no-such-port").string());
  button("TB_COMSwitch")->click();
  ASSERT_EQ(messages().size(), 1u);
  // The one message box names the failing path.
  EXPECT_NE(dialogs.messages[0].find("no-such-port"), std::string::npos) << dialogs.messages[0];
  EXPECT_FALSE(state().linkState().portOpen);
  EXPECT_EQ(button("TB_COMSwitch")->text(), "Open Port");
  EXPECT_EQ(button("TB_COMSwitch")->property("imageIndex").toInt(), 4);
  EXPECT_FALSE(onScreen("L_Info"));
}

TEST_F(WindowTest, ModuleTextWithMarkupShowsLiterally) {
  startWindow();
  openSimAndLogIn();
  const std::string message = "<b>x</b> &amp; <i>cell 3</i>";
  ASSERT_TRUE(window->portBackend().simulatorBus().sendText(1, message, clock.ms));
  ASSERT_TRUE(tickUntil([&] { return text("RE_Info").contains("<b>x</b>"); })) << text("RE_Info").toStdString();
  // The text after the closing bracket is the module's string unchanged, tags and entity included,
  // so the pane does not interpret markup.
  EXPECT_TRUE(text("RE_Info").contains("】" + qs(message)));
  EXPECT_TRUE(text("RE_CommData").contains("01 00 ")); // logged as a received frame too
}

TEST_F(WindowTest, AddressBoxOffersZeroToSixtyThreeAndHoldsSixtyFourAndSixtyFive) {
  startWindow();
  auto* box = find<QComboBox>("CB_ModuleAddr");
  auto* list = qobject_cast<QListView*>(box->view());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(box->currentText(), "0");
  // Rows 0 to 63 are offered in the drop-down list; 64 and 65 exist but are hidden.
  for (int row : {0, 1, 63}) EXPECT_FALSE(list->isRowHidden(row)) << row;
  for (int row : {64, 65}) EXPECT_TRUE(list->isRowHidden(row)) << row;

  // Hidden addresses 64 and 65 can still be set from code, and the box shows them.
  for (int address : {65, 64, 7}) {
    window->setModuleAddress(address);
    EXPECT_EQ(box->currentText(), QString::number(address));
    EXPECT_EQ(state().linkState().selectedAddress, address);
  }
  // An address outside 0..65 is ignored, leaving the previous choice of 7.
  window->setModuleAddress(66); // not an address the box can hold
  EXPECT_EQ(state().linkState().selectedAddress, 7);

  // The poll scheduler sets the address in the state; the box follows at the next refresh.
  state().linkState().selectedAddress = 64;
  window->refresh();
  EXPECT_EQ(box->currentText(), "64");
}

TEST_F(WindowTest, SaveAndClearMenuWritesTheDayFileAndEmptiesThePane) {
  startWindow();
  openSimAndLogIn();
  const auto commFile = state().linkStack().files.pathFor(link::log_file::kCommunicationSaved);
  const auto infoFile = state().linkStack().files.pathFor(link::log_file::kInformationSaved);
  ASSERT_FALSE(text("RE_CommData").isEmpty());
  action("PM_SaveCommData")->trigger();
  EXPECT_TRUE(text("RE_CommData").isEmpty());
  const std::string saved = app::test::readAll(commFile);
  // The saved file ends each line with CR LF.
  EXPECT_NE(saved.find("01 00 05 01 81 55 AA 00 86 \r\n"), std::string::npos) << saved;
  // The menu text keeps its trailing spaces.
  EXPECT_EQ(action("PM_SaveCommData")->text(), "保存并清空    ");

  action("PM_SaveInfo")->trigger();
  EXPECT_TRUE(text("RE_Info").isEmpty());
  EXPECT_NE(app::test::readAll(infoFile).find("Login...  Succeed!"), std::string::npos);
}

TEST_F(WindowTest, CommunicationPaneRollsIntoTheDayFileAfterTwentyLines) {
  startWindow();
  // Each frame takes two lines in the pane, so the login exchange leaves four.
  openSimAndLogIn(); // two frames, four lines
  const auto rollFile = state().linkStack().files.pathFor(link::log_file::kCommunicationRoll);
  // Each click sends one frame and its answer adds another: 4 exchanges × 2 frames × 2 lines = 16,
  // plus the 4 already there, is 20.
  for (int exchange = 0; exchange < 4; ++exchange) { // logout, login, logout, login: 20 lines in all
    const bool wasOpen = state().linkState().sessionOpen;
    button("TB_LOG")->click();
    ASSERT_TRUE(tickUntil([&] { return state().linkState().sessionOpen != wasOpen; }));
  }
  EXPECT_EQ(logView("RE_CommData")->document()->blockCount(), 20);
  // At exactly 20 lines nothing has rolled yet.
  EXPECT_FALSE(std::filesystem::exists(rollFile));

  // The request pushes the pane to 22 lines, past 20, so the whole pane, this request included,
  // goes to the roll file and the pane is emptied.
  button("TB_LOG")->click(); // the eleventh frame: 22 lines, rolled into the file
  EXPECT_TRUE(text("RE_CommData").isEmpty());
  EXPECT_NE(app::test::readAll(rollFile).find("01 00 04 01 02 55 AA 06 \r\n"), std::string::npos);

  ASSERT_TRUE(tickUntil([&] { return !state().linkState().sessionOpen; })); // the answer starts the pane again
  // The answer is the first frame of the fresh pane: two lines.
  EXPECT_EQ(logView("RE_CommData")->document()->blockCount(), 2);
  EXPECT_TRUE(text("RE_CommData").contains("01 00 05 01 82 55 AA 00 87 "));
}

TEST_F(WindowTest, StatusBarPanelsAndAboutBox) {
  startWindow();
  window->resize(1200, 700);
  QApplication::processEvents();
  EXPECT_EQ(find<QLabel>("StatusPanel0")->width(), 450);
  EXPECT_EQ(find<QLabel>("StatusPanel1")->width(), 200);
  // The third panel takes what the first two leave: at a width of 1200 that is 1200 − 450 − 200 =
  // 550 minus the remaining 150, i.e. 500.
  EXPECT_EQ(find<QLabel>("StatusPanel2")->width(), window->width() - 700);
  EXPECT_FALSE(find<QLabel>("StatusPanel2")->text().isEmpty());

  // A hint longer than the tool bar ends with an ellipsis where it is cut and is whole in its tool tip.
  const std::string longHint = "No module to poll: untick Execute, tick the modules on Parameter Setting (or run "
                               "Auto GetAddress) and save them with Confirm, then tick Execute again.";
  state().status().failure(link::Message::value(longHint));
  // Narrowing to 1024 makes the long hint too wide for the tool bar so it must be cut.
  window->resize(1024, 700);
  QApplication::processEvents();
  auto* hint = find<ElidingLabel>("L_Info");
  ASSERT_TRUE(onScreen("L_Info"));
  // U+2026 is the single-character ellipsis.
  EXPECT_TRUE(hint->shownText().endsWith(QChar(0x2026))) << hint->shownText().toStdString();
  EXPECT_EQ(hint->toolTip().toStdString(), longHint);
  for (const char* name : {"TB_COMSwitch", "TB_LOG", "TB_SingleConvert", "TB_Exit"})
    EXPECT_FALSE(button(name)->toolTip().isEmpty()) << name;
  EXPECT_FALSE(find<QCheckBox>("PC_All_Query")->toolTip().isEmpty());
  window->resize(1200, 700);
  QApplication::processEvents();

  QStringList rows;
  bool confirmed = false;
  // trigger() below blocks in the modal About box, so this zero-delay timer runs inside that
  // dialog's event loop, reads the first four value labels and closes it with Confirm.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    for (int i = 0; i < 4; ++i) rows << box->findChild<QLabel*>(QStringLiteral("AboutValue%1").arg(i))->text();
    auto* confirm = box->findChild<QPushButton*>(QStringLiteral("AboutConfirm"));
    EXPECT_EQ(confirm->text(), "Confirm");
    confirm->click();
    confirmed = true;
  });
  action("M_Help")->trigger();
  // Reaching here with confirmed set shows the box was shown and closed before trigger() returned.
  EXPECT_TRUE(confirmed);
  ASSERT_EQ(rows.size(), 4);
  EXPECT_EQ(rows[0], "Orvan BMS Software");
  EXPECT_EQ(rows[1], " V1.0.7");
  EXPECT_EQ(rows[2], "2017-07-01");
}

TEST_F(WindowTest, ExitStopsTheTickAndWritesTheCloseFiles) {
  startWindow();
  openSimAndLogIn();
  button("TB_Exit")->click();
  EXPECT_FALSE(window->isVisible());
  EXPECT_FALSE(window->pollTimer().isActive());
  EXPECT_FALSE(state().linkState().portOpen);
  EXPECT_FALSE(window->portBackend().simulatorOpen());
  const std::string report =
      app::test::readAll(state().linkStack().files.pathFor(link::log_file::kExternalInformation));
  // Closing writes two report lines; the time comes from the fixture's clock, which makes the
  // whole text exact.
  EXPECT_EQ(report, "【09:05:07】  0\r\n【09:05:07】  0\r\n");
  EXPECT_NE(app::test::readAll(state().linkStack().files.pathFor(link::log_file::kCommunicationSaved))
                .find("01 00 05 01 81 55 AA 00 86"),
            std::string::npos);
  // Exit also writes the parameter settings file, which holds a TotalNum entry.
  EXPECT_NE(app::test::readAll(appDir / "ParaSeting.ini").find("TotalNum"), std::string::npos);
  EXPECT_EQ(dialogs.shown(), 0u);

  // Comparing with the first report shows a repeated close request appends nothing.
  window->close(); // a second close request writes nothing more
  EXPECT_EQ(app::test::readAll(state().linkStack().files.pathFor(link::log_file::kExternalInformation)), report);
}

} // namespace
} // namespace bms::ui::test

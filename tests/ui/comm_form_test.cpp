// The port settings dialog: its controls, the texts it stores in ParaSeting.ini and how it opens
// the port.

#include <QPushButton>
#include <QTimer>

#include "ui/comm_form.h"
#include "ui/window_fixture.h"

namespace bms::ui::test {
namespace {

// Fixture for the port settings dialog, which is modal: runDialog drives it while it is open, and
// settings reads back what it stored.
class PortDialogTest : public WindowTest {
protected:
  // Opens the dialog from the menu; `fill` sets its boxes and presses Confirm (or closes it).
  void runDialog(const std::function<void(CommForm&)>& fill) {
    // Set only inside the queued callback, so it tells afterwards whether that callback ran while
    // the dialog was up; if the cast fails, ASSERT_NE leaves only the lambda, and the check after
    // trigger then fails.
    bool ran = false;
    // Triggering the menu item runs the dialog's own event loop and returns only after the dialog
    // closes, so the filling code is queued with a zero-delay timer and runs from inside that
    // loop.
    QTimer::singleShot(0, [&] {
      auto* form = qobject_cast<CommForm*>(QApplication::activeModalWidget());
      ASSERT_NE(form, nullptr);
      ran = true;
      fill(*form);
      // A fill that only checks leaves the dialog open, and rejecting it ends the modal loop so
      // trigger can return; a Confirm that opened the port has already hidden it.
      if (form->isVisible()) form->reject();
    });
    action("M_SetCOM")->trigger();
    EXPECT_TRUE(ran);
  }
  // The whole file as raw text, so the tests can look for key lines together with their CRLF
  // endings.
  std::string settings() const { return app::test::readAll(appDir / "ParaSeting.ini"); }
};

TEST_F(PortDialogTest, ShowsTheLineSettingsAndThePortsWithSimFirst) {
  startWindow();
  runDialog([](CommForm& form) {
    EXPECT_EQ(form.windowTitle(), "Port Setting");
    ASSERT_GE(form.portBox()->count(), 1);
    EXPECT_EQ(form.portBox()->itemText(0), "SIM");
    EXPECT_EQ(form.portBox()->currentIndex(), 0); // the port stored
    QStringList rates;
    for (int i = 0; i < form.baudBox()->count(); ++i) rates << form.baudBox()->itemText(i);
    EXPECT_EQ(rates, QStringList({"2400", "4800", "9600", "19200", "38400", "57600", "115200"}));
    EXPECT_EQ(form.baudBox()->currentText(), "115200"); // read at start
    const std::pair<const char*, const char*> fixed[] = {
        {"TECB_DataBits", "8"}, {"TECB_Parity", "None"}, {"TECB_StopBits", "1"}};
    for (const auto& [name, shown] : fixed) {
      auto* box = form.findChild<QComboBox*>(QString::fromLatin1(name));
      ASSERT_NE(box, nullptr) << name;
      EXPECT_EQ(box->currentText(), shown) << name;
      EXPECT_FALSE(box->isEnabled()) << name;
    }
    EXPECT_EQ(form.confirmButton()->text(), "Confirm");
  });
}

// Confirm with only the baud rate changed keeps the port: the dialog preselects the port in use or
// the one stored, listed or typed; only without one does it offer the last port found.
TEST_F(PortDialogTest, PreselectsThePortInUse) {
  struct Case {
    const char* name;
    std::string stored; // empty: no port stored
    bool open;
    std::function<void(CommForm&)> check;
  };
  const std::filesystem::path typed = dir.path() / "BUS";
  const Case cases[] = {
      {"SIM open", "SIM", true, [](CommForm& f) { EXPECT_EQ(f.portBox()->currentText(), "SIM"); }},
      {"typed path", typed.string(), false,
       [&](CommForm& f) { EXPECT_EQ(f.portBox()->currentText(), QString::fromStdString(typed.string())); }},
      {"nothing stored", "", false,
       [](CommForm& f) { EXPECT_EQ(f.portBox()->currentIndex(), f.portBox()->count() - 1); }},
  };
  // Each case starts a fresh window from the port it stores; for the case with nothing stored, the
  // window starts from SIM and the file is then rewritten with only a baud rate, so the dialog
  // finds no port when it opens.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    window.reset();
    startWindow(c.stored.empty() ? "SIM" : c.stored);
    if (c.open) button("TB_COMSwitch")->click();
    if (c.stored.empty()) app::test::writeAll(appDir / "ParaSeting.ini", "[CommSeting]\r\nbaudrate=115200\r\n");
    runDialog([&](CommForm& form) {
      c.check(form);
      // Only the open case presses Confirm; in the other cases the dialog is only checked, and
      // runDialog rejects it afterwards.
      if (!c.open) return;
      form.baudBox()->setEditText("9600"); // only the baud rate changes
      form.confirmButton()->click();
    });
    // After Confirm the session still names SIM with the new baud rate and the port is open again,
    // so the preselection carried the open port through.
    if (c.open) {
      EXPECT_EQ(state().session().settings.portName, "SIM");
      EXPECT_EQ(state().session().settings.baud, 9600);
      EXPECT_TRUE(state().linkState().portOpen);
    }
  }
}

TEST_F(PortDialogTest, ConfirmStoresTheTextsAsTypedAndOpensThePort) {
  startWindow("COM1");
  runDialog([](CommForm& form) {
    form.portBox()->setEditText("SIM");
    form.baudBox()->setEditText("abc");
    form.confirmButton()->click();
    EXPECT_FALSE(form.isVisible()); // closed after a successful open
  });
  const std::string ini = settings();
  EXPECT_NE(ini.find("commset=SIM\r\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find("baudrate=abc\r\n"), std::string::npos) << ini;
  EXPECT_EQ(state().session().settings.baud, 9600); // not a number: 9600
  EXPECT_TRUE(state().linkState().portOpen);
  EXPECT_EQ(button("TB_COMSwitch")->text(), "Close Port");
  EXPECT_EQ(status()->text(), "    Succeed to open serail port!");
}

TEST_F(PortDialogTest, ReopeningKeepsTheSession) {
  startWindow();
  openSimAndLogIn();
  runDialog([](CommForm& form) {
    form.portBox()->setEditText("SIM");
    form.baudBox()->setEditText("9600");
    form.confirmButton()->click();
  });
  EXPECT_TRUE(state().linkState().portOpen);
  EXPECT_TRUE(state().linkState().sessionOpen);
  EXPECT_EQ(button("TB_LOG")->text(), "Logout");
  EXPECT_NE(settings().find("baudrate=9600\r\n"), std::string::npos);
}

TEST_F(PortDialogTest, FailedReopenShowsAClosedPortAndEndsTheSession) {
  startWindow();
  openSimAndLogIn();
  ASSERT_EQ(button("TB_LOG")->text(), "Logout");
  // A path inside the test's directory that does not exist, so opening it fails.
  const std::string missing = (dir.path() / "gone").string();
  runDialog([&](CommForm& form) {
    form.portBox()->setEditText(QString::fromStdString(missing));
    form.confirmButton()->click();
  });
  EXPECT_FALSE(state().linkState().portOpen);
  EXPECT_FALSE(state().linkState().sessionOpen);
  EXPECT_EQ(button("TB_COMSwitch")->text(), "Open Port");
  EXPECT_EQ(button("TB_LOG")->text(), "Login");
  EXPECT_EQ(status()->text(), "    Succeed to close serail port!");

  // The port button now opens the port it names.
  state().session().settings.portName = "SIM";
  button("TB_COMSwitch")->click();
  EXPECT_TRUE(state().linkState().portOpen);
  EXPECT_EQ(button("TB_COMSwitch")->text(), "Close Port");
}

TEST_F(PortDialogTest, FailedOpenKeepsTheDialogAndStillStoresTheSettings) {
  startWindow();
  const std::string missing = (dir.path() / "gone").string();
  runDialog([&](CommForm& form) {
    form.portBox()->setEditText(QString::fromStdString(missing));
    form.baudBox()->setEditText("19200");
    form.confirmButton()->click();
    // The failed open keeps the dialog on screen; runDialog rejects it after this check.
    EXPECT_TRUE(form.isVisible());
  });
  // The failure is reported in one message, and that message names the missing path.
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_NE(dialogs.messages[0].find("gone"), std::string::npos);
  EXPECT_FALSE(state().linkState().portOpen);
  EXPECT_EQ(button("TB_COMSwitch")->text(), "Open Port");
  // Although the open failed, both typed texts are still written to the file.
  EXPECT_NE(settings().find("commset=" + missing + "\r\n"), std::string::npos);
  EXPECT_NE(settings().find("baudrate=19200\r\n"), std::string::npos);
}

} // namespace
} // namespace bms::ui::test

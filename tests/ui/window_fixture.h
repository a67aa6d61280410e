#pragma once
// A main window on a temporary application folder, with a clock the test moves, scripted dialogs
// and the simulated bus behind the port name "SIM".

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTextBlock>
#include <QThread>
#include <QToolButton>
#include <functional>
#include <memory>
#include <string>

#include "app/app_test_support.h"
#include "ui/nested_loop_dialogs.h"
#include "link/private_profile.h"
#include "support/fixed_clock.h"
#include "support/temp_dir.h"
#include "ui/log_view.h"
#include "ui/main_form.h"
#include "ui/qt_text.h"

// Readable QStrings in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace bms::ui::test {

class WindowTest : public testing::Test {
protected:
  // The application folder's ParaSeting.ini before start; Version.dat holds `edition`. The folders
  // are "app" and "work" in `under` of the temporary folder.
  void startWindow(const std::string& portName = "SIM", int edition = 0, const std::filesystem::path& under = {}) {
    appDir = dir.path() / under / "app";
    workDir = dir.path() / under / "work";
    std::filesystem::create_directories(appDir);
    std::filesystem::create_directories(workDir);
    app::test::writeAll(workDir / "Version.dat", std::string(1, static_cast<char>(edition)));
    // No module selected, both periods 1 s: a start without the missing-file message.
    std::string pollRecord(264, '\0');
    pollRecord[256] = pollRecord[260] = 1;
    app::test::writeAll(workDir / "ParaRecord.dat", pollRecord);
    link::PrivateProfile settings(appDir / "ParaSeting.ini");
    settings.write("CommSeting", "commset", portName);
    settings.write("CommSeting", "baudrate", "115200");
    settings.save();
    window = std::make_unique<MainForm>(app::AppFolders(appDir, workDir), windowClock ? *windowClock : clock, &dialogs);
    window->start();
    // The offscreen screen is 800x600, where start() fits the window and the tool bar folds the
    // status line away; the window tests look at the layout of a desktop screen.
    window->resize(1280, 720);
    window->show();
  }

  template <typename T> T* find(const char* name) const {
    T* found = window->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  QToolButton* button(const char* name) const { return find<QToolButton>(name); }
  QAction* action(const char* name) const { return find<QAction>(name); }
  // A log view brought up to date with its pane (on the screen it catches up within LogView::kRefreshMs).
  LogView* logView(const char* name) const {
    LogView* view = find<LogView>(name);
    if (view) view->sync();
    return view;
  }
  QString text(const char* name) const { return logView(name)->toPlainText(); }
  QLabel* status() const { return find<QLabel>("L_Info"); }
  // Whether a widget is on the screen once the tool bar has laid out its entries again.
  template <typename T = QWidget> bool onScreen(const char* name) const {
    QApplication::processEvents();
    return find<T>(name)->isVisible();
  }
  // The colour the status line is painted in (a point inside the label, left of its text).
  QColor statusBackground() const {
    QApplication::processEvents();
    const QImage picture = status()->grab().toImage();
    return picture.pixelColor(2, picture.height() / 2);
  }

  // Ticks the window (10 ms each) until `done` holds; false after `maxTicks`.
  bool tickUntil(const std::function<bool()>& done, int maxTicks = 300) {
    for (int i = 0; i < maxTicks; ++i) {
      if (done()) return true;
      clock.ms += 10;
      window->pollTick();
    }
    return done();
  }

  // Runs the event loop in real time until `done` holds (for a real device). The bound is wide:
  // a loaded CI machine may take seconds for what takes milliseconds here, and a wait that holds
  // returns at once.
  static bool waitUntil(const std::function<bool()>& done, int ms = 20000) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
      if (timer.elapsed() > ms) return false;
      QApplication::processEvents(QEventLoop::AllEvents, 20);
      QThread::msleep(2);
    }
    return true;
  }

  // The colour of the first line of `view` that contains `needle` (invalid when there is none).
  static QColor lineColour(QPlainTextEdit* view, const QString& needle) {
    for (QTextBlock b = view->document()->begin(); b.isValid(); b = b.next()) {
      if (!b.text().contains(needle)) continue;
      for (auto it = b.begin(); !it.atEnd(); ++it)
        if (it.fragment().isValid()) return it.fragment().charFormat().foreground().color();
    }
    return {};
  }

  void openSimAndLogIn() {
    button("TB_COMSwitch")->click();
    ASSERT_TRUE(state().linkState().portOpen);
    find<QComboBox>("CB_ModuleAddr")->setCurrentIndex(1);
    button("TB_LOG")->click();
    ASSERT_TRUE(tickUntil([&] { return state().linkState().sessionOpen; }));
  }

  app::MainWindowState& state() { return window->state(); }
  // The messages shown so far: the window posts them, the event loop shows them.
  const std::vector<std::string>& messages() {
    QApplication::processEvents();
    return dialogs.messages;
  }

  bms::test::TempDir dir;
  std::filesystem::path appDir, workDir;
  bms::test::FixedClock clock;
  const link::Clock* windowClock = nullptr; // instead of `clock` when set (a real line)
  NestedLoopDialogs dialogs;
  std::unique_ptr<MainForm> window;
};

} // namespace bms::ui::test

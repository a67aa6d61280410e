#pragma once
// The main window: the tool bar (port, login, single/parallel, load, save, exit, module address,
// edition label, status line), the menus, the nine pages, the status bar and the 10 ms poll tick.
// It owns the core's window state and copies that state onto its widgets after every action.

#include <QMainWindow>
#include <QTimer>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/main_window_state.h"
#include "app/link_recovery.h"
#include "ui/port_backend.h"
#include "ui/posted_dialogs.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QTabWidget;
class QToolBar;
class QToolButton;

namespace bms::ui {

class AboutBox;
class CommForm;
class ElidingLabel;
class LanguageMenu;
class LogView;
class TelemetryPages;

class MainForm : public QMainWindow {
  Q_OBJECT
public:
  static constexpr int kPollTickMs = 10;
  // A device's frame whose part came less than this ago is left to the port, which reads it when it
  // can be whole; an older part is read at the tick (before a part could be judged stale).
  static constexpr std::int64_t kFrameArrivingMs = 50;
  static constexpr int kListedAddresses = 64; // the address list offers 0..63
  static constexpr int kMaxAddress = 65;      // the poll scheduler also selects 64 and 65

  // `dialogs`: the core's modal dialogs; nullptr shows message boxes over this window. Messages
  // go through PostedDialogs: they are shown from the event loop, never inside a handler.
  MainForm(app::AppFolders folders, const link::Clock& clock, app::Dialogs* dialogs = nullptr,
           QWidget* parent = nullptr);
  ~MainForm() override;

  // The window's start: the core's start-up (folders, settings, edition, poll tick), then the port
  // dialog and the About box; the widgets then show the start view. The window takes the place it
  // had at the last close, inside the screen's available area.
  void start();
  // Shows the window, maximised when it was at the last close.
  void showPlaced();

  app::MainWindowState& state() { return state_; }
  PortBackend& portBackend() { return backend_; }
  app::LinkRecovery& recovery() { return recovery_; }
  // Telemetry, run-state and settings pages with the detail dialog.
  TelemetryPages* telemetryPages() const { return telemetryPages_; }
  // The Language menu: the window's texts as specified, in English or in Chinese.
  LanguageMenu& languageMenu() const { return *languageMenu_; }

  // One poll tick: drops a stale partial frame, hands due simulator answers to the receiver, runs
  // the core's tick (poll scheduler, automatic addressing), then the tick handlers that the pages add.
  void pollTick();
  void addTickHandler(std::function<void()> handler) { tickHandlers_.push_back(std::move(handler)); }
  const QTimer& pollTimer() const { return tick_; }
  // Handlers that copy a page's part of the state onto its widgets, run at the end of refresh().
  void addRefreshHandler(std::function<void()> handler) { refreshHandlers_.push_back(std::move(handler)); }
  // About once a second: the database log forwards its waiting rows (MainWindowState::databaseTick).
  static constexpr int kDatabaseTickMs = 1000;
  const QTimer& databaseTimer() const { return databaseTimer_; }

  // The widget a page puts its content in.
  QWidget* pageContent(app::Page page) const { return pageContent_[static_cast<std::size_t>(page)]; }
  QTabWidget* pageControl() const { return pages_; }
  // A control of a page that the view switches show, hide, enable or disable (B_Query, ...).
  void bindControl(app::Control control, QWidget* widget);

  // Selects a module address, 0..65; 64 and 65 are held by the box but not offered in its list.
  void setModuleAddress(int address);

  // Copies the state onto the widgets. `applyActivePage` also shows the page the view names as
  // active (after a view switch).
  void refresh(bool applyActivePage = false);
  // The same at the end of the current or next tick: a bus polled back to back brings hundreds of
  // receive events a second, and one refresh a tick shows all they changed.
  void refreshAtTick() { refreshDue_ = true; }
  // Polling back to back, what arrives refreshes the window at a tick at most this often: bytes
  // come at every tick then, faster than anyone reads the faces and texts.
  static constexpr std::int64_t kTickRefreshMs = 100;
  // While polling goes back to back, the address box follows the polled address at most this often:
  // each move repaints the box and the tool bar behind it.
  static constexpr std::int64_t kAddressFollowMs = 250;
  // Polling back to back, answers wake the window every few ms: a tick that falls due runs in the
  // next such wake, and the timer comes this much after the due time only when none came. Ticks keep
  // their 10 ms grid on average; one may run up to this late (a receive timeout counts 40 of them).
  static constexpr int kTickSlackMs = 8;

protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void place();
  void keepPlacement() const;
  struct Bound {
    QAction* action = nullptr; // shows and hides a tool-bar or menu entry
    QWidget* widget = nullptr; // enables and disables
  };

  void buildToolBar();
  void buildMenus();
  void buildPages();
  void buildInfoPage();
  void buildStatusBar();
  Bound addToolButton(const QString& name, const QString& caption, int image);

  void onPortButton();
  void onLoginButton();
  void onSingleConvert();
  void onEngineering();
  void onEdition(int edition);
  void onPortSettings();
  std::optional<link::Message> confirmPortSettings(const QString& port, const QString& baud);
  void onReceive(std::span<const std::uint8_t> bytes);
  void onPortLost(const link::Message& reason);

  void showStatus();
  void applyView();
  // Title, status-bar panels and replay banner from the state (window_status).
  void showWindowStatus();
  // From the tick: a replay that has delivered all it recorded is ended once.
  void checkReplayEnd();
  // The tick's timer for the next due time: every kPollTickMs, or polling back to back, kTickSlackMs
  // after the due time (an answer's wake before then runs the tick: tickWithAnswer()).
  void scheduleTick(std::int64_t now, bool backToBack);
  void tickWithAnswer();

  std::unique_ptr<app::Dialogs> ownDialogs_;
  PostedDialogs dialogs_;
  const link::Clock& clock_;
  PortBackend backend_;
  app::MainWindowState state_;
  app::LinkRecovery recovery_;

  QTimer tick_;
  QTimer databaseTimer_;
  std::vector<std::function<void()>> tickHandlers_;
  std::vector<std::function<void()>> refreshHandlers_;
  bool closed_ = false;
  bool openMaximized_ = false;
  bool applying_ = false;
  bool refreshDue_ = false;
  std::int64_t addressShownMs_ = 0; // when the address box last followed the selected address
  std::int64_t refreshedMs_ = 0;    // when the window was last refreshed
  std::int64_t receivedMs_ = 0;     // when bytes last came
  std::int64_t nextTickMs_ = 0;     // when the next tick is due
  bool ticksRideAnswers_ = false;   // polling back to back: see kTickSlackMs

  QToolBar* toolBar_ = nullptr;
  QToolButton* portButton_ = nullptr;
  QToolButton* loginButton_ = nullptr;
  QToolButton* singleConvertButton_ = nullptr;
  QComboBox* addressBox_ = nullptr;
  QCheckBox* allQuery_ = nullptr;
  QLabel* editionLabel_ = nullptr;
  ElidingLabel* statusLabel_ = nullptr;
  QAction* statusAction_ = nullptr;
  QTabWidget* pages_ = nullptr;
  std::array<QWidget*, app::kPageCount> pageContent_{};
  std::array<Bound, app::kControlCount> bound_{};
  std::array<QLabel*, 3> statusPanels_{};
  QLabel* recordPanel_ = nullptr; // "REC file, size" while frames are recorded
  QLabel* banner_ = nullptr;      // over the pages while a replay is open
  QString titleShown_;
  // The status line as last shown.
  struct StatusShown {
    bool visible = false;
    link::Message message;
    link::Colour colour = 0;
    friend bool operator==(const StatusShown&, const StatusShown&) = default;
  };
  std::optional<StatusShown> statusShown_;
  bool replayEnded_ = false;
  std::string replayNoted_; // the replay the information log has named
  LogView* infoView_ = nullptr;
  LogView* commView_ = nullptr;
  CommForm* commForm_ = nullptr;
  AboutBox* aboutBox_ = nullptr;
  LanguageMenu* languageMenu_ = nullptr;
  TelemetryPages* telemetryPages_ = nullptr;
};

} // namespace bms::ui

/*
 * Ties the checkable "Record frames" action to the port backend's frame capture. Ticking it asks
 * for a file and starts the capture, and the action stays ticked only when startCapture succeeds.
 * Unticking stops a running capture and reports its file name and size. When the backend ends a
 * capture by itself, its onCaptureStopped callback unticks the action without going through
 * onToggled and reports the reason as a failure. The caption follows the tick on every toggle and
 * on every window refresh.
 */
#include "ui/frame_recording.h"

#include <QAction>
#include <QSignalBlocker>

#include "app/dialogs.h"
#include "link/colour.h"
#include "link/message.h"
#include "link/private_profile.h"
#include "app/window_status.h"
#include "ui/main_form.h"
#include "ui/qt_text.h"
#include "ui/window_language.h"

namespace bms::ui {

namespace {
// Default for Capture/RotateKB in the settings file, in KB. Multiplied by 1024 below, it gives
// 67108864 bytes.
constexpr long long kDefaultRotateKB = 64 * 1024;
constexpr std::string_view kStoppedMessage = BMS_TR("Frame capture stopped: %1 (%2)");
} // namespace

FrameRecording::FrameRecording(MainForm& window, app::Dialogs& dialogs, QAction* action)
    : QObject(action), window_(window), dialogs_(dialogs), action_(action) {
  action_->setCheckable(true);
  action_->setProperty(kOwnText, true);
  action_->setToolTip(QStringLiteral(BMS_TR("Records every frame sent and received into a capture file that can be replayed")));
  connect(action_, &QAction::toggled, this, &FrameRecording::onToggled);
  // The backend calls back here when a capture ends without the user asking.
  window_.portBackend().onCaptureStopped = [this](const std::string& message) { stopped(message); };
  window_.addRefreshHandler([this] { showCaption(); });
  showCaption();
}

void FrameRecording::showCaption() {
  const QString caption = tx(action_->isChecked() ? kStopCaption : kStartCaption);
  if (action_->text() != caption) action_->setText(caption);
}

void FrameRecording::onToggled(bool on) {
  PortBackend& backend = window_.portBackend();
  app::MainWindowState& state = window_.state();
  if (!on) {
    showCaption();
    // Nothing is recording, so only the caption follows the tick.
    if (!backend.capturing()) return;
    const link::FrameCapture* capture = backend.capture();
    // The name and size are read before stopCapture, while capture() still gives the running
    // capture.
    const link::Message message(kStoppedMessage, capture->path().filename().string(),
                                app::status_text::size(capture->totalBytes()));
    backend.stopCapture();
    state.infoLog().note(message.text(), link::colour::kBlack);
    state.status().success(message);
    window_.refresh();
    return;
  }
  // Blocking keeps the untick below from calling onToggled(false). The blocker lives to the end of
  // the method, so the final setChecked(true) is silent too.
  const QSignalBlocker quiet(action_);
  action_->setChecked(false); // ticked only once the capture runs
  const auto file =
      dialogs_.chooseSaveFile(BMS_TR("Record frames"), BMS_TR("Frame capture|*.capture"), state.folders().application());
  if (!file) return;
  const link::PrivateProfile settings(state.folders().settingsFile());
  // A stored value below 1 is raised to 1. For example, 512 gives 512 * 1024 = 524288 bytes.
  const long long rotateKB = std::max(1LL, settings.readInt("Capture", "RotateKB", kDefaultRotateKB));
  const link::PortSettings& port = state.session().settings;
  // The capture is tagged with the session's port and baud. A returned error text leaves the
  // action unticked.
  if (auto error = backend.startCapture(*file, port.portName, port.baud, static_cast<std::uint64_t>(rotateKB) * 1024)) {
    dialogs_.inform(link::Message(BMS_TR("Frame capture not started: %1"), *error));
    return;
  }
  action_->setChecked(true);
  showCaption();
  state.infoLog().note("Recording frames to " + file->string(), link::colour::kBlack);
  window_.refresh();
}

void FrameRecording::stopped(const std::string& message) {
  {
    const QSignalBlocker quiet(action_);
    // Without the blocker, the untick would call onToggled(false) and try to stop a capture that
    // has already ended.
    action_->setChecked(false);
  }
  showCaption();
  window_.state().infoLog().note(message, link::colour::kFailure);
  window_.state().status().failure(link::Message::value(message));
  window_.refreshAtTick();
  dialogs_.inform(link::Message::value(message)); // posted: this runs inside a send or a receive
}

} // namespace bms::ui

#include "ui/frame_recording.h"

#include <QAction>
#include <QSignalBlocker>

#include "app/dialogs.h"
#include "link/colour.h"
#include "link/message.h"
#include "link/private_profile.h"
#include "ui/main_form.h"

namespace bms::ui {

namespace {
constexpr long long kDefaultRotateKB = 64 * 1024;
}

FrameRecording::FrameRecording(MainForm& window, app::Dialogs& dialogs, QAction* action)
    : QObject(action), window_(window), dialogs_(dialogs), action_(action) {
  action_->setCheckable(true);
  connect(action_, &QAction::toggled, this, &FrameRecording::onToggled);
  window_.portBackend().onCaptureStopped = [this](const std::string& message) { stopped(message); };
}

void FrameRecording::onToggled(bool on) {
  PortBackend& backend = window_.portBackend();
  app::MainWindowState& state = window_.state();
  if (!on) {
    if (!backend.capturing()) return;
    backend.stopCapture();
    state.infoLog().note("Frame capture stopped", link::colour::kBlack);
    return;
  }
  const QSignalBlocker quiet(action_);
  action_->setChecked(false); // ticked only once the capture runs
  const auto file =
      dialogs_.chooseSaveFile(BMS_TR("Record frames"), BMS_TR("Frame capture|*.capture"), state.folders().application());
  if (!file) return;
  const link::PrivateProfile settings(state.folders().settingsFile());
  const long long rotateKB = std::max(1LL, settings.readInt("Capture", "RotateKB", kDefaultRotateKB));
  const link::PortSettings& port = state.session().settings;
  if (auto error = backend.startCapture(*file, port.portName, port.baud, static_cast<std::uint64_t>(rotateKB) * 1024)) {
    dialogs_.inform(link::Message(BMS_TR("Frame capture not started: %1"), *error));
    return;
  }
  action_->setChecked(true);
  state.infoLog().note("Recording frames to " + file->string(), link::colour::kBlack);
}

void FrameRecording::stopped(const std::string& message) {
  {
    const QSignalBlocker quiet(action_);
    action_->setChecked(false);
  }
  window_.state().infoLog().note(message, link::colour::kFailure);
  dialogs_.inform(link::Message::value(message)); // posted: this runs inside a send or a receive
}

} // namespace bms::ui

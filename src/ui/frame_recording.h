#pragma once
// "Record frames" on the menu bar: ticked, it asks where to put the capture and records every chunk
// the line sends and receives there; while it records, the item reads "Stop recording" (a check
// mark on a menu bar is not shown) and stops it. A capture that stops by itself (a full disk)
// unticks the item and says why; the line and its polling go on. Every stop is said on the status
// line; the window's status bar shows the file and its size while it grows.

#include <QObject>

#include <string_view>

#include "link/message.h"

class QAction;

namespace bms::app {
class Dialogs;
}

namespace bms::ui {

class MainForm;

class FrameRecording : public QObject {
  Q_OBJECT
public:
  static constexpr std::string_view kStartCaption = "Record frames(&R)";
  static constexpr std::string_view kStopCaption = BMS_TR("Stop recording(&R)");

  FrameRecording(MainForm& window, app::Dialogs& dialogs, QAction* action);

private:
  void onToggled(bool on);
  void stopped(const std::string& message);
  void showCaption();

  MainForm& window_;
  app::Dialogs& dialogs_;
  QAction* action_;
};

} // namespace bms::ui

#pragma once
// "Record frames" on the menu bar: ticked, it asks where to put the capture and records every chunk
// the line sends and receives there; unticked, it stops. A capture that stops by itself (a full
// disk) unticks the item and says why; the line and its polling go on.

#include <QObject>

class QAction;

namespace bms::app {
class Dialogs;
}

namespace bms::ui {

class MainForm;

class FrameRecording : public QObject {
  Q_OBJECT
public:
  FrameRecording(MainForm& window, app::Dialogs& dialogs, QAction* action);

private:
  void onToggled(bool on);
  void stopped(const std::string& message);

  MainForm& window_;
  app::Dialogs& dialogs_;
  QAction* action_;
};

} // namespace bms::ui

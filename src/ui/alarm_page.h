#pragma once
// The alarm history page TS_HisAlarm: the record grid SG_HisAlarm, a progress bar for a running
// transfer, and the five buttons under the grid. The page owns the core's alarm history object,
// which decodes the record frames of the window's line.

#include <QWidget>
#include <array>
#include <memory>

#include "app/dialogs.h"
#include "app/main_window_state.h"
#include "device_records/alarm_history.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTableView;

namespace bms::ui {

class MainForm;
class RecentRecordsDialog;
class TextGridModel;

class AlarmPage : public QWidget {
  Q_OBJECT
public:
  // Builds itself into `content` (the page's content widget) and runs its stall check on the
  // window's tick.
  AlarmPage(MainForm& form, app::Dialogs& dialogs, QWidget* content);
  ~AlarmPage() override;

  device_records::AlarmHistory& history() { return *history_; }
  QPushButton* button(device_records::Button b) const { return buttons_[static_cast<std::size_t>(b)]; }
  RecentRecordsDialog* recentDialog() const { return recentDialog_; }

  // Copies the buttons' enabled states and the transfer's progress onto the widgets.
  void refresh();

private:
  void onGetRecent();

  std::unique_ptr<device_records::AlarmHistory> history_;
  TextGridModel* model_ = nullptr;
  QTableView* grid_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QLabel* progressLabel_ = nullptr;
  std::array<QPushButton*, device_records::kButtonCount> buttons_{};
  RecentRecordsDialog* recentDialog_ = nullptr;
};

} // namespace bms::ui

#pragma once
// The dialog TGetHisSet "Get Recent Records": "Get Current " [GetHisSetNum] "Records" and the
// button GetHis1 "Ensure". Ensure hands the number's text to the alarm history, which checks it,
// asks, and sends; the dialog closes only when the request went out.

#include <QDialog>

#include "device_records/alarm_history.h"

class QLineEdit;
class QPushButton;

namespace bms::ui {

class RecentRecordsDialog : public QDialog {
  Q_OBJECT
public:
  RecentRecordsDialog(device_records::AlarmHistory& history, QWidget* parent = nullptr);

  QLineEdit* numberEdit() const { return number_; }
  QPushButton* ensureButton() const { return ensure_; }

  void ensure();

private:
  device_records::AlarmHistory& history_;
  QLineEdit* number_ = nullptr;
  QPushButton* ensure_ = nullptr;
};

} // namespace bms::ui

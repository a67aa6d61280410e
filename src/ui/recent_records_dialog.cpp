/*
 * Builds a modal dialog with a number field and an Ensure button. Ensure passes the field's text
 * unchanged to the alarm history and closes the dialog only when that reports the request as sent.
 */
#include "ui/recent_records_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "link/message.h"
#include "ui/qt_text.h"

namespace bms::ui {

RecentRecordsDialog::RecentRecordsDialog(device_records::AlarmHistory& history, QWidget* parent)
    : QDialog(parent), history_(history) {
  setObjectName(QStringLiteral("TGetHisSet"));
  setWindowTitle(qs(device_records::alarm_text::kDialogCaption));
  setModal(true);

  number_ = new QLineEdit(this);
  number_->setObjectName(QStringLiteral("GetHisSetNum"));
  number_->setFixedWidth(80);
  ensure_ = new QPushButton(QStringLiteral(BMS_TR("Ensure")), this);
  ensure_->setObjectName(QStringLiteral("GetHis1"));
  ensure_->setDefault(true);
  connect(ensure_, &QPushButton::clicked, this, &RecentRecordsDialog::ensure);

  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QStringLiteral(BMS_TR("Get Current ")), this));
  row->addWidget(number_);
  row->addWidget(new QLabel(QStringLiteral(BMS_TR("Records")), this));
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row);
  layout->addWidget(ensure_, 0, Qt::AlignHCenter);
}

void RecentRecordsDialog::ensure() {
  // Any other outcome leaves the dialog open with its text, so the user can correct it or close
  // the dialog.
  if (history_.confirmRecent(utf8(number_->text())) == device_records::RecentOutcome::Sent) accept();
}

} // namespace bms::ui

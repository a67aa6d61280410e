/*
 * A modal port-settings dialog. Port and baud rate accept typed text; data bits, parity and stop
 * bits are fixed, disabled boxes. Confirm passes both texts to the confirm handler: an error from
 * it goes to onOpenFailed and the dialog stays open, no error accepts it. The Replay button and
 * the reconnect box report through public callbacks, each called only when set.
 */
#include "ui/comm_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSignalBlocker>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "link/message.h"
#include "link/port_settings.h"

namespace bms::ui {

namespace {
// A single disabled entry shows a setting the user cannot change.
QComboBox* fixedBox(const QString& name, const QString& text, QWidget* parent) {
  auto* box = new QComboBox(parent);
  box->setObjectName(name);
  box->addItem(text);
  box->setEnabled(false);
  return box;
}
} // namespace

CommForm::CommForm(Confirm confirm, int currentBaud, QWidget* parent)
    : QDialog(parent), confirmHandler_(std::move(confirm)) {
  setObjectName(QStringLiteral("TCommForm"));
  setWindowTitle(QStringLiteral(BMS_TR("Port Setting")));
  setModal(true);

  auto* group = new QGroupBox(QStringLiteral(BMS_TR("Port Setting")), this);
  auto* form = new QFormLayout(group);

  // Both boxes take typed text: a device path that is not listed, or a baud rate of one's own.
  port_ = new QComboBox(group);
  port_->setObjectName(QStringLiteral("TECB_ComPort"));
  port_->setEditable(true);
  // NoInsert keeps typed text out of the list; it is read through currentText.
  port_->setInsertPolicy(QComboBox::NoInsert);
  port_->setMinimumContentsLength(18);
  port_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);

  baud_ = new QComboBox(group);
  baud_->setObjectName(QStringLiteral("TECB_BaudRate"));
  baud_->setEditable(true);
  baud_->setInsertPolicy(QComboBox::NoInsert);
  for (int rate : link::kBaudRates) baud_->addItem(QString::number(rate));
  // The box is editable, so a rate not among kBaudRates still appears as its text.
  baud_->setCurrentText(QString::number(currentBaud));

  replay_ = new QPushButton(QStringLiteral(BMS_TR("Replay...")), group);
  replay_->setObjectName(QStringLiteral("ReplayButton"));
  replay_->setToolTip(QStringLiteral(BMS_TR("Play a frame capture back as the port")));
  connect(replay_, &QPushButton::clicked, this, [this] {
    if (!chooseCapture) return;
    // A cancelled choice leaves the port text as it was; a chosen capture becomes "replay:"
    // followed by its path.
    if (const auto file = chooseCapture()) port_->setEditText(QStringLiteral("replay:") + *file);
  });
  auto* portRow = new QHBoxLayout;
  portRow->addWidget(port_, 1);
  portRow->addWidget(replay_);
  form->addRow(QStringLiteral(BMS_TR("Port Number:")), portRow);
  form->addRow(QStringLiteral(BMS_TR("Baud Rate:")), baud_);
  form->addRow(QStringLiteral(BMS_TR("Data Bit:")), fixedBox(QStringLiteral("TECB_DataBits"), QStringLiteral("8"), group));
  form->addRow(QStringLiteral(BMS_TR("Parity Bit:")), fixedBox(QStringLiteral("TECB_Parity"), QStringLiteral(BMS_TR("None")), group));
  form->addRow(QStringLiteral(BMS_TR("Stop Bit:")), fixedBox(QStringLiteral("TECB_StopBits"), QStringLiteral("1"), group));

  reconnect_ = new QCheckBox(QStringLiteral(BMS_TR("Reconnect automatically")), group);
  reconnect_->setObjectName(QStringLiteral("CB_Reconnect"));
  reconnect_->setChecked(true);
  connect(reconnect_, &QCheckBox::toggled, this, [this](bool on) {
    if (onReconnectChanged) onReconnectChanged(on);
  });
  form->addRow(QString(), reconnect_);

  confirm_ = new QPushButton(QStringLiteral(BMS_TR("Confirm")), this);
  confirm_->setObjectName(QStringLiteral("TeEffectButton1"));
  confirm_->setDefault(true);
  connect(confirm_, &QPushButton::clicked, this, &CommForm::onConfirm);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addWidget(confirm_, 0, Qt::AlignHCenter);
}

void CommForm::setReconnect(bool on) {
  // The blocker keeps a setting made by code from reaching onReconnectChanged.
  const QSignalBlocker quiet(reconnect_);
  reconnect_->setChecked(on);
}

void CommForm::setPorts(const QStringList& ports, const QString& current) {
  port_->clear();
  port_->addItems(ports);
  // Confirm then keeps the port and changes only what the user changed (the baud rate).
  if (!current.isEmpty()) {
    const int index = static_cast<int>(ports.indexOf(current));
    // A current port missing from the list is kept as typed text instead.
    if (index >= 0)
      port_->setCurrentIndex(index);
    else
      port_->setEditText(current);
    return;
  }
  // Without a current port the last listed one is chosen; an empty list gives index −1, and its
  // edit text is cleared.
  port_->setCurrentIndex(static_cast<int>(ports.size()) - 1);
  if (ports.isEmpty()) port_->setEditText(QString());
}

void CommForm::onConfirm() {
  // With no confirm handler there is no error, so Confirm just accepts.
  const auto error = confirmHandler_ ? confirmHandler_(port_->currentText(), baud_->currentText()) : std::nullopt;
  if (error) {
    if (onOpenFailed) onOpenFailed(*error);
    return;
  }
  accept();
}

} // namespace bms::ui

#include "ui/battery_picture.h"

#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/battery_gauge_widget.h"
#include "ui/qt_text.h"

namespace bms::ui {

namespace {
QLabel* valueLabel(const QString& name, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  QFont f = label->font();
  f.setPointSizeF(f.pointSizeF() * 0.85);
  label->setFont(f);
  // The click goes to the picture.
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  // Opaque, so that a new value repaints the label alone, not the picture's frame and title under it.
  label->setAutoFillBackground(true);
  return label;
}
} // namespace

BatteryPicture::BatteryPicture(int slot, QWidget* parent)
    : QGroupBox(QStringLiteral("%1").arg(slot + 1, 2, 10, QLatin1Char('0')), parent), slot_(slot) {
  const int n = slot + 1;
  setObjectName(QStringLiteral("BatGroup%1").arg(n));
  setAlignment(Qt::AlignHCenter);
  setCursor(Qt::PointingHandCursor);
  // All pictures alike, sixteen to a row on a 1366 pixel wide screen.
  setFixedWidth(kWidth);

  voltage_ = valueLabel(QStringLiteral("Batt_Vol%1").arg(n), this);
  current_ = valueLabel(QStringLiteral("Bat_Curr%1").arg(n), this);
  gauge_ = new BatteryGaugeWidget(this);
  gauge_->setObjectName(QStringLiteral("Bat_RunState%1").arg(n));
  gauge_->setFixedSize(34, 62);
  gauge_->setAttribute(Qt::WA_TransparentForMouseEvents);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(3, 2, 3, 4);
  column->setSpacing(1);
  column->addWidget(voltage_);
  column->addWidget(current_);
  column->addSpacing(2);
  column->addWidget(gauge_, 0, Qt::AlignHCenter);

  show(telemetry::SlotLook{});
}

void BatteryPicture::show(const telemetry::SlotLook& look) {
  gauge_->setLook({look.batteryBack, look.batteryBar, look.progress, look.capBack});
  voltage_->setText(qs(look.voltageLabel));
  current_->setText(qs(look.currentLabel));
}

void BatteryPicture::resizeEvent(QResizeEvent* event) {
  QGroupBox::resizeEvent(event);
  // The values change with every record: labels of a fixed size take a new text without laying out
  // the picture again (a label that may grow asks its layout at every change).
  const QMargins margins = layout()->contentsMargins();
  const int width = std::max(0, contentsRect().width() - margins.left() - margins.right());
  for (QLabel* label : {voltage_, current_})
    if (label->minimumWidth() != width || label->maximumWidth() != width)
      label->setFixedSize(width, label->fontMetrics().height());
}

void BatteryPicture::mousePressEvent(QMouseEvent* event) {
  pressed_ = event->button() == Qt::LeftButton;
  QGroupBox::mousePressEvent(event);
}

void BatteryPicture::mouseReleaseEvent(QMouseEvent* event) {
  const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  pressed_ = false;
  QGroupBox::mouseReleaseEvent(event);
  if (click) emit clicked(slot_);
}

} // namespace bms::ui

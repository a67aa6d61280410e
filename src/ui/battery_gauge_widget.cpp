#include "ui/battery_gauge_widget.h"

#include <QEvent>
#include <QPainter>
#include <algorithm>
#include <array>
#include <bitset>

#include "ui/palette_colour.h"

namespace bms::ui {

namespace {
constexpr int kRim = 2;

QStaticText laidOut(int progress, const QFont& font) {
  QStaticText text(QString::number(progress) + QLatin1Char('%'));
  text.setTextFormat(Qt::PlainText);
  text.prepare(QTransform(), font);
  return text;
}
} // namespace

// The texts "0%" .. "100%" laid out once for all gauges: laying out the number cost more than the
// rest of the gauge, and every gauge shows the same hundred values.
class LaidOutPercentages {
public:
  static std::shared_ptr<LaidOutPercentages> shared() {
    // Lives as long as some gauge does (its fonts must not outlive the application).
    static std::weak_ptr<LaidOutPercentages> last;
    auto percentages = last.lock();
    if (!percentages) last = percentages = std::make_shared<LaidOutPercentages>();
    return percentages;
  }

  QStaticText text(int progress, const QFont& font) {
    if (progress < 0 || progress >= static_cast<int>(texts_.size())) return laidOut(progress, font);
    if (font != font_) {
      font_ = font;
      laid_.reset();
    }
    const auto at = static_cast<std::size_t>(progress);
    if (!laid_.test(at)) {
      texts_[at] = laidOut(progress, font);
      laid_.set(at);
    }
    return texts_[at];
  }

private:
  QFont font_;
  std::array<QStaticText, 101> texts_;
  std::bitset<101> laid_;
};

BatteryGaugeWidget::BatteryGaugeWidget(QWidget* parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  setAttribute(Qt::WA_OpaquePaintEvent);
  watchParent();
}

void BatteryGaugeWidget::setLook(const GaugeLook& look) {
  if (look == look_) return;
  look_ = look;
  update();
}

void BatteryGaugeWidget::setShowText(bool show) {
  showText_ = show;
  update();
}

QRect BatteryGaugeWidget::capRect() const {
  const int capHeight = std::max(4, height() / 9);
  const int capWidth = std::max(6, width() * 2 / 5);
  return {(width() - capWidth) / 2, 0, capWidth, capHeight};
}

QRect BatteryGaugeWidget::outlineRect() const {
  const int top = capRect().bottom() + 1;
  return {0, top, width(), height() - top};
}

QRect BatteryGaugeWidget::bodyRect() const { return outlineRect().adjusted(kRim, kRim, -kRim, -kRim); }

QRect BatteryGaugeWidget::barRect() const {
  const QRect body = bodyRect();
  const int progress = std::clamp(look_.progress, 0, 100);
  const int h = body.height() * progress / 100;
  return {body.left(), body.bottom() + 1 - h, body.width(), h};
}

const QPixmap& BatteryGaugeWidget::backdrop() {
  if (!backdrop_.isNull()) return backdrop_;
  // Only the band of the cap shows it: the outline below covers the whole width.
  const QSize band(width(), capRect().height());
  const qreal ratio = devicePixelRatioF();
  QPixmap taken(band * ratio);
  taken.setDevicePixelRatio(ratio);
  taken.fill(palette().color(backgroundRole()));
  if (QWidget* under = parentWidget()) {
    // The parent alone (background, frame), not its children; the paint event this sends it must not
    // throw away the picture being taken.
    takingBackdrop_ = true;
    under->render(&taken, QPoint(), QRegion(QRect(pos(), band)), QWidget::DrawWindowBackground);
    takingBackdrop_ = false;
  }
  backdrop_ = taken;
  return backdrop_;
}

void BatteryGaugeWidget::paintEvent(QPaintEvent*) {
  const QPixmap& band = backdrop(); // before this widget's painter begins
  QPainter p(this);
  const QPalette& pal = palette();
  p.drawPixmap(0, 0, band);
  const QColor rim = pal.color(QPalette::Dark);

  const QRect cap = capRect();
  p.fillRect(cap, rim);
  p.fillRect(cap.adjusted(1, 1, -1, 0), paletteColour(look_.capBack, pal));

  const QRect outline = outlineRect();
  p.fillRect(outline, rim);
  p.fillRect(bodyRect(), paletteColour(look_.back, pal));
  if (const QRect bar = barRect(); !bar.isEmpty()) p.fillRect(bar, paletteColour(look_.bar, pal));

  if (showText_) {
    // Placed as drawText(bodyRect(), Qt::AlignCenter, ...) places it, without laying the text out
    // again at every new colour.
    const QStaticText& text = progressText();
    const QRect body = bodyRect();
    // drawText centres the line's ascent and descent, not the whole pixels QStaticText reports.
    const QSizeF size(text.size().width(), textHeight_);
    const QRectF placed(QPointF(body.x() + (body.width() - size.width()) / 2, body.y() + (body.height() - size.height()) / 2),
                        size);
    if (!QRectF(body).contains(placed)) p.setClipRect(body); // a long number is cut at the rim
    p.setFont(textFont_);
    p.setPen(Qt::black);
    p.drawStaticText(placed.topLeft(), text);
  }
}

const QStaticText& BatteryGaugeWidget::progressText() {
  if (!textStale_ && progressTextFor_ == look_.progress) return progressText_;
  if (textStale_) {
    textFont_ = font();
    textFont_.setPointSizeF(std::max(6.0, textFont_.pointSizeF() * 0.85));
    textHeight_ = QFontMetricsF(textFont_, this).height();
  }
  if (!percentages_) percentages_ = LaidOutPercentages::shared();
  progressText_ = percentages_->text(look_.progress, textFont_);
  progressTextFor_ = look_.progress;
  textStale_ = false;
  return progressText_;
}

void BatteryGaugeWidget::changeEvent(QEvent* event) {
  switch (event->type()) {
  case QEvent::FontChange:
    textStale_ = true;
    update();
    break;
  case QEvent::PaletteChange:
  case QEvent::StyleChange:
  case QEvent::EnabledChange:
    backdrop_ = {};
    update();
    break;
  default:
    break;
  }
  QWidget::changeEvent(event);
}

bool BatteryGaugeWidget::event(QEvent* event) {
  // A new parent is watched: whenever it paints, its picture under the gauge may have changed.
  if (event->type() == QEvent::ParentChange) watchParent();
  return QWidget::event(event);
}

void BatteryGaugeWidget::watchParent() {
  if (watchedParent_ == parentWidget()) return;
  if (watchedParent_) watchedParent_->removeEventFilter(this);
  watchedParent_ = parentWidget();
  if (watchedParent_) watchedParent_->installEventFilter(this);
  backdrop_ = {};
}

bool BatteryGaugeWidget::eventFilter(QObject* watched, QEvent* event) {
  if (watched == watchedParent_ && !takingBackdrop_ &&
      (event->type() == QEvent::Paint || event->type() == QEvent::Resize))
    backdrop_ = {};
  return QWidget::eventFilter(watched, event);
}

void BatteryGaugeWidget::moveEvent(QMoveEvent* event) {
  backdrop_ = {};
  QWidget::moveEvent(event);
}

void BatteryGaugeWidget::resizeEvent(QResizeEvent* event) {
  backdrop_ = {};
  QWidget::resizeEvent(event);
}

} // namespace bms::ui

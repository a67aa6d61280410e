/*
 * A QLabel that keeps its whole text but paints it cut to the present width with a trailing
 * ellipsis, and shows the trimmed whole text as its tool tip.
 */
#include "ui/eliding_label.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace bms::ui {

namespace {
constexpr int kMinimumWidth = 80;
} // namespace

// Plain text only, so the width that fontMetrics measures matches what is painted.
ElidingLabel::ElidingLabel(QWidget* parent) : QLabel(parent) { setTextFormat(Qt::PlainText); }

void ElidingLabel::setFullText(const QString& text) {
  // Each value is compared first, so repeating the same text changes nothing.
  if (text != this->text()) setText(text);
  const QString tip = text.trimmed();
  if (toolTip() != tip) setToolTip(tip);
}

QString ElidingLabel::shownText() const {
  // The width left inside the frame once margin and indent are taken off both sides. A negative
  // room is clamped to 0.
  const int room = contentsRect().width() - 2 * margin() - 2 * indent();
  return fontMetrics().elidedText(text(), Qt::ElideRight, std::max(room, 0));
}

QSize ElidingLabel::minimumSizeHint() const {
  // Caps the minimum width at 80 pixels so a long text cannot widen the layout. A shorter text
  // keeps its own smaller minimum.
  const QSize full = QLabel::minimumSizeHint();
  return {std::min(full.width(), kMinimumWidth), full.height()};
}

void ElidingLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QStyleOption option;
  option.initFrom(this);
  // The background and border of the style sheet, as a plain widget draws them.
  style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
  drawFrame(&painter);
  const QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
  // Paints shownText() instead of text() in the rect reduced by the margin.
  style()->drawItemText(&painter, room, static_cast<int>(alignment()), palette(), isEnabled(), shownText(),
                        foregroundRole());
}

} // namespace bms::ui

/*
 * Paints a fixed-size disc in the palette's version of a core colour, and repaints only when the
 * colour or the palette changes.
 */
#include "ui/lamp.h"

#include <QEvent>
#include <QPainter>

#include "ui/palette_colour.h"

namespace bms::ui {

Lamp::Lamp(link::Colour colour, QWidget* parent, int diameter) : QWidget(parent), colour_(colour), diameter_(diameter) {
  // Fixed in both directions, so layouts cannot stretch the disc into an ellipse.
  setFixedSize(diameter_, diameter_);
}

void Lamp::setColour(link::Colour colour) {
  if (colour == colour_) return;
  colour_ = colour;
  update();
}

void Lamp::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor fill = paletteColour(colour_, palette());
  // Inset by one pixel so the 1.2-wide rim is not clipped at the widget's edge.
  const QRectF disc = QRectF(rect()).adjusted(1, 1, -1, -1);
  // The rim is the fill darkened by darker(170).
  p.setPen(QPen(fill.darker(170), 1.2));
  p.setBrush(fill);
  p.drawEllipse(disc);
  // A small gloss towards the top left; the centre keeps the colour itself.
  const qreal d = disc.width();
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, 110));
  p.drawEllipse(QRectF(disc.left() + d * 0.2, disc.top() + d * 0.14, d * 0.28, d * 0.2));
}

void Lamp::changeEvent(QEvent* event) {
  // The fill comes from palette(), so a palette change must repaint.
  if (event->type() == QEvent::PaletteChange) update();
  QWidget::changeEvent(event);
}

} // namespace bms::ui

#pragma once
// Looking at what a widget paints: one pixel of its picture, in widget coordinates.

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QWidget>

#include "link/colour.h"
#include "ui/qt_text.h"

namespace bms::ui::test {

inline QColor pixel(QWidget* widget, QPoint at) {
  const QImage picture = widget->grab().toImage();
  const qreal ratio = picture.devicePixelRatio();
  return picture.pixelColor(QPoint(static_cast<int>(at.x() * ratio), static_cast<int>(at.y() * ratio)));
}

inline QColor rgb(link::Colour c) { return toQColor(c); }

} // namespace bms::ui::test

/*
 * Paints each tool bar picture at run time onto a transparent 32-pixel square pixmap and returns
 * it as an icon. toolImage picks a painting helper by index, and the helpers share only the
 * painter and the kSize coordinate grid, so every shape is placed within 32 by 32. Each call
 * paints a new pixmap from scratch, so one index always gives the same picture. An index that no
 * case names gives a fully transparent icon.
 */
#include "ui/tool_images.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace bms::ui {

namespace {

// The side of the square pixmap in pixels; every coordinate in the painting helpers assumes this
// size.
constexpr int kSize = 32;

// A serial plug: grey and unplugged when closed, green and plugged when open.
void paintPlug(QPainter& p, bool open) {
  const QColor body = open ? QColor(0x2e, 0x9d, 0x4a) : QColor(0x80, 0x80, 0x80);
  p.setPen(QPen(body.darker(130), 1.5));
  p.setBrush(body);
  p.drawRoundedRect(QRectF(4, 10, 14, 12), 3, 3);
  // Open puts the pins at 18 to 24, touching the body's right edge at 18 (4 + 14). Closed puts
  // them at 20 to 26, two pixels away from the body.
  p.drawRect(QRectF(open ? 18 : 20, 12.5, 6, 2.5));
  p.drawRect(QRectF(open ? 18 : 20, 17, 6, 2.5));
  p.setBrush(Qt::NoBrush);
  p.drawLine(QPointF(4, 16), QPointF(0, 16));
  p.setPen(QPen(QColor(0x40, 0x40, 0x40), 2));
  // The socket bar at x 28 is drawn in both states; only the pins and the colour show the
  // difference.
  p.drawLine(QPointF(28, 8), QPointF(28, 24));
}

// A closed padlock: no session yet.
void paintLock(QPainter& p) {
  const QColor body(0xc0, 0x7a, 0x1a);
  p.setPen(QPen(body.darker(140), 3));
  p.setBrush(Qt::NoBrush);
  QPainterPath shackle;
  shackle.moveTo(10, 15);
  shackle.lineTo(10, 10);
  // Starting at 180 degrees and sweeping -180 draws the upper half of the 12-pixel circle, from
  // its left point (10, 9) over the top to its right point (22, 9).
  shackle.arcTo(QRectF(10, 3, 12, 12), 180, -180);
  shackle.lineTo(22, 15);
  p.drawPath(shackle);
  p.setPen(QPen(body.darker(140), 1.5));
  p.setBrush(body);
  p.drawRoundedRect(QRectF(6, 15, 20, 14), 3, 3);
  p.setBrush(Qt::white);
  p.drawEllipse(QPointF(16, 21), 2, 2);
}

// A module body 12 by 18 with its top-left corner at `at`, and a 4 by 2 terminal centred on the
// top edge just above `at`.
void paintModule(QPainter& p, QPointF at, const QColor& colour) {
  p.setPen(QPen(colour.darker(150), 1.5));
  p.setBrush(colour);
  p.drawRoundedRect(QRectF(at, QSizeF(12, 18)), 2, 2);
  p.setBrush(colour.darker(150));
  p.drawRect(QRectF(at + QPointF(4, -2), QSizeF(4, 2)));
}

// The folder outline is the same for both buttons; `save` draws the arrow pointing down into it,
// otherwise it points up out of it.
void paintFolder(QPainter& p, bool save) {
  p.setPen(QPen(QColor(0x9a, 0x74, 0x18), 1.5));
  p.setBrush(QColor(0xf2, 0xc2, 0x4b));
  QPainterPath folder;
  folder.moveTo(3, 9);
  folder.lineTo(12, 9);
  folder.lineTo(14, 12);
  folder.lineTo(29, 12);
  folder.lineTo(29, 27);
  folder.lineTo(3, 27);
  folder.closeSubpath();
  p.drawPath(folder);
  p.setPen(QPen(QColor(0x1f, 0x5f, 0xb0), 3));
  if (save) {
    p.drawLine(QPointF(16, 4), QPointF(16, 20));
    p.drawLine(QPointF(11, 15), QPointF(16, 20));
    p.drawLine(QPointF(21, 15), QPointF(16, 20));
  } else {
    p.drawLine(QPointF(16, 22), QPointF(16, 6));
    p.drawLine(QPointF(11, 11), QPointF(16, 6));
    p.drawLine(QPointF(21, 11), QPointF(16, 6));
  }
}

void paintExit(QPainter& p) {
  p.setPen(QPen(QColor(0x60, 0x60, 0x60), 2));
  p.setBrush(QColor(0xe8, 0xe8, 0xe8));
  p.drawRect(QRectF(4, 4, 14, 24));
  p.setPen(QPen(QColor(0xc0, 0x30, 0x30), 3));
  p.drawLine(QPointF(12, 16), QPointF(28, 16));
  p.drawLine(QPointF(23, 11), QPointF(28, 16));
  p.drawLine(QPointF(23, 21), QPointF(28, 16));
}

} // namespace

QIcon toolImage(int index) {
  QPixmap pixmap(kSize, kSize);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  switch (index) {
  case image::kPortClosed: paintPlug(p, false); break;
  case image::kPortOpen: paintPlug(p, true); break;
  case image::kLoggedIn: // one module, in green: logged in, and single-module mode
    paintModule(p, {10, 8}, QColor(0x2e, 0x9d, 0x4a));
    break;
  case image::kLoggedOut: paintLock(p); break;
  case image::kSeveralModules:
    paintModule(p, {2, 9}, QColor(0x3b, 0x7d, 0xd8));
    paintModule(p, {10, 11}, QColor(0x3b, 0x7d, 0xd8));
    paintModule(p, {18, 13}, QColor(0x3b, 0x7d, 0xd8));
    break;
  case image::kLoad: paintFolder(p, false); break;
  case image::kSave: paintFolder(p, true); break;
  case image::kExit: paintExit(p); break;
  default: break;
  }
  // Painting is finished before the pixmap is copied into the icon.
  p.end();
  return QIcon(pixmap);
}

} // namespace bms::ui

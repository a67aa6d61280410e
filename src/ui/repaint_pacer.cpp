/*
 * Notes changes to a page and calls draw at most once per kIntervalMs while the page is visible. A
 * single-shot timer covers the rest of the interval, and an event filter draws on Show.
 */
#include "ui/repaint_pacer.h"

#include <QEvent>
#include <QWidget>

namespace bms::ui {

RepaintPacer::RepaintPacer(QWidget* page, std::function<void()> draw)
    : QObject(page), page_(page), draw_(std::move(draw)) {
  later_.setSingleShot(true);
  connect(&later_, &QTimer::timeout, this, [this] {
    if (pending_ && !hidden()) drawNow();
  });
  page_->installEventFilter(this);
}

void RepaintPacer::changed() {
  pending_ = true;
  if (hidden()) return; // drawn when shown
  if (!page_->window()->isVisible()) {
    drawNow();
    return;
  }
  // A page never drawn counts as old enough; one drawn 30 ms ago starts the timer for 70 ms.
  const qint64 since = drawn_.isValid() ? drawn_.elapsed() : kIntervalMs;
  if (since >= kIntervalMs) {
    drawNow();
  } else if (!later_.isActive()) {
    later_.start(static_cast<int>(kIntervalMs - since));
  }
}

bool RepaintPacer::eventFilter(QObject* watched, QEvent* event) {
  if (watched == page_ && event->type() == QEvent::Show && pending_) drawNow();
  return QObject::eventFilter(watched, event);
}

bool RepaintPacer::hidden() const { return !page_->isVisible() && page_->window()->isVisible(); }

void RepaintPacer::drawNow() {
  pending_ = false;
  later_.stop();
  drawn_.start();
  draw_();
}

} // namespace bms::ui

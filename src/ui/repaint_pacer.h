#pragma once
// Paces the repaints of one page: changes of its models are noted as they come and drawn at most
// every kIntervalMs, and only while the page is on the screen; a page that comes on the screen
// draws what it missed at once. At line speed records come 80 times a second and more, faster than
// anyone reads them. A page whose window is not on the screen draws at once (nothing is painted).

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>

class QWidget;

namespace bms::ui {

class RepaintPacer : public QObject {
public:
  static constexpr int kIntervalMs = 100;

  // `draw` copies what changed onto the widgets; `page` is the widget whose visibility counts.
  RepaintPacer(QWidget* page, std::function<void()> draw);

  // Something to draw changed: drawn now when the page is visible and the last drawing is old
  // enough, otherwise when the interval has passed or the page is shown.
  void changed();
  bool pending() const { return pending_; }
  // Draws what changed and was not drawn yet, visible or not (a picture of the page is taken).
  void drawPending() {
    if (pending_) drawNow();
  }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void drawNow();
  // Hidden behind another page of a window that is on the screen.
  bool hidden() const;

  QWidget* page_;
  std::function<void()> draw_;
  QTimer later_;
  QElapsedTimer drawn_;
  bool pending_ = false;
};

} // namespace bms::ui

#pragma once
// A battery drawn as a vertical gauge: the body's back colour, a bar rising from the bottom to the
// progress (0..100 %) in the bar colour, and the terminal cap above it in its own back colour.
// System colours come from the palette. The rectangles are public so that a caller (or a test) can
// look at a part of the picture.
// The gauge paints every pixel of its rectangle (what lies beside the cap is its parent's backdrop,
// copied once), so a new level repaints the gauge alone and not the group box and page under it.

#include <QPixmap>
#include <QStaticText>
#include <QWidget>
#include <memory>

#include "link/colour.h"

namespace bms::ui {

struct GaugeLook {
  link::Colour back = link::colour::kWhite;
  link::Colour bar = link::colour::kLime;
  int progress = 0;
  link::Colour capBack = link::colour::kSystem3DLight;
  bool operator==(const GaugeLook&) const = default;
};

class LaidOutPercentages;

class BatteryGaugeWidget : public QWidget {
  Q_OBJECT
public:
  explicit BatteryGaugeWidget(QWidget* parent = nullptr);

  void setLook(const GaugeLook& look);
  const GaugeLook& look() const { return look_; }
  // The progress as a number in the body ("57%").
  void setShowText(bool show);

  QRect capRect() const;
  QRect bodyRect() const;   // inside the rim
  QRect barRect() const;    // the filled part of the body; empty at 0 %
  QSize sizeHint() const override { return {44, 96}; }
  QSize minimumSizeHint() const override { return {24, 48}; }

protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool event(QEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QRect outlineRect() const;
  // The parent's painting under the band of the cap, without its children.
  const QPixmap& backdrop();
  void watchParent();
  // The progress text laid out for the current value and font.
  const QStaticText& progressText();

  QPixmap backdrop_; // null when it must be taken again
  QWidget* watchedParent_ = nullptr;
  bool takingBackdrop_ = false;
  QStaticText progressText_;
  int progressTextFor_ = 0; // the progress progressText_ holds
  QFont textFont_;
  qreal textHeight_ = 0;
  bool textStale_ = true; // font changed, or nothing laid out yet
  std::shared_ptr<LaidOutPercentages> percentages_; // shared by the gauges

  GaugeLook look_;
  bool showText_ = true;
};

} // namespace bms::ui

#pragma once
// A round indicator lamp painted in one of the core's colours, with a thin dark rim. The centre of
// the lamp shows the colour exactly.

#include <QWidget>

#include "link/colour.h"

namespace bms::ui {

class Lamp : public QWidget {
  Q_OBJECT
public:
  static constexpr int kDefaultDiameter = 16;

  explicit Lamp(link::Colour colour, QWidget* parent = nullptr, int diameter = kDefaultDiameter);

  void setColour(link::Colour colour);
  link::Colour colour() const { return colour_; }

  QSize sizeHint() const override { return {diameter_, diameter_}; }

protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  link::Colour colour_;
  int diameter_;
};

} // namespace bms::ui

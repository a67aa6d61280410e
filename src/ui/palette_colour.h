#pragma once
// The core's colours on the screen: plain 0xBBGGRR values as they are, the two system colours the
// core names (the light 3D edge and the window background) from the widget's palette, so that they
// follow the desktop's theme as the system colours of the original platform do.

#include <QColor>
#include <QPalette>

#include "link/colour.h"
#include "ui/qt_text.h"

namespace bms::ui {

inline QColor paletteColour(link::Colour colour, const QPalette& palette) {
  if (!link::colour::isSystemColour(colour)) return toQColor(colour);
  switch (colour) {
  case link::colour::kSystem3DLight: return palette.color(QPalette::Midlight);
  case link::colour::kSystemWindow: return palette.color(QPalette::Base);
  default: return palette.color(QPalette::Window);
  }
}

} // namespace bms::ui

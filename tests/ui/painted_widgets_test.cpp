// Lamps and battery gauges paint the core's colours exactly; the two system colours follow the
// palette.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <algorithm>
#include <tuple>

#include "telemetry/telemetry_record.h"
#include "ui/battery_gauge_widget.h"
#include "ui/lamp.h"
#include "ui/palette_colour.h"
#include "ui/widget_pixels.h"

namespace bms::ui::test {
namespace {

QPalette distinctPalette() {
  QPalette p;
  p.setColor(QPalette::Midlight, QColor(11, 22, 33));
  p.setColor(QPalette::Base, QColor(44, 55, 66));
  p.setColor(QPalette::Dark, QColor(1, 2, 3));
  return p;
}

TEST(PaletteColour, PlainColoursAsTheyAreSystemColoursFromThePalette) {
  const QPalette p = distinctPalette();
  // Byte order worked through for the second case: 0xB0ACB9 has 0xB9 in its low byte, so it gives
  // red 0xB9, green 0xAC and blue 0xB0.
  EXPECT_EQ(paletteColour(0x6A6AFF, p), QColor(255, 106, 106)); // 0xBBGGRR
  EXPECT_EQ(paletteColour(0xB0ACB9, p), QColor(0xB9, 0xAC, 0xB0));
  // A system constant does not go through the byte split. It is looked up in the palette:
  // kSystem3DLight gives the Midlight colour and kSystemWindow gives the Base colour set above.
  EXPECT_EQ(paletteColour(link::colour::kSystem3DLight, p), QColor(11, 22, 33));
  EXPECT_EQ(paletteColour(link::colour::kSystemWindow, p), QColor(44, 55, 66));
}

// Each colour is set and then read back through colour(). Its centre pixel must be exactly rgb(c),
// with nothing blended in. The hex value is streamed on failure so the failing colour can be read.
TEST(Lamp, PaintsItsColourAtTheCentre) {
  const link::Colour colours[] = {0x80FF00, 0xF1D2B4, 0xFFD0FF, 0x6A6AFF, 0xC0C0C0, 0x80D98D, 0xFFFFAA};
  Lamp lamp(0xC0C0C0);
  const QPoint centre(lamp.width() / 2, lamp.height() / 2);
  for (link::Colour c : colours) {
    lamp.setColour(c);
    EXPECT_EQ(lamp.colour(), c);
    EXPECT_EQ(pixel(&lamp, centre), rgb(c)) << std::hex << c;
  }
  // The palette is set before the system colour, so the lamp resolves kSystem3DLight against
  // Midlight (11, 22, 33) and not against the default palette.
  lamp.setPalette(distinctPalette());
  lamp.setColour(link::colour::kSystem3DLight);
  EXPECT_EQ(pixel(&lamp, centre), QColor(11, 22, 33));
}

// Each case pairs a look with the label that SCOPED_TRACE prints when that case fails.
struct GaugeCase {
  GaugeLook look;
  const char* what;
};

TEST(BatteryGaugeWidget, PaintsBackBarAndCapInTheirColours) {
  const GaugeCase cases[] = {
      {{0xFFFFFF, 0x00FF00, 0, link::colour::kSystem3DLight}, "before polling: white, no bar, light cap"},
      {{0x00FFFF, 0x00FFFF, 40, link::colour::kSystem3DLight}, "polled: yellow"},
      {{0x80D98D, 0x00FF00, 57, 0x80D98D}, "charging at 57 %"},
      {{0x6A6AFF, 0x00FF00, 90, 0x6A6AFF}, "protection"},
      {{telemetry::state_colour::kCommLost, telemetry::state_colour::kCommLost, 0, telemetry::state_colour::kCommLost},
       "lost"},
  };
  // The number is hidden so that it cannot cover the sampled pixels. The fixed size keeps the cap,
  // body and bar rectangles stable across cases.
  BatteryGaugeWidget gauge;
  gauge.setShowText(false);
  gauge.resize(40, 90);
  gauge.setPalette(distinctPalette());
  for (const GaugeCase& c : cases) {
    SCOPED_TRACE(c.what);
    gauge.setLook(c.look);
    // The cap's expected colour comes from the palette when it is the system light, and from rgb()
    // otherwise.
    const QColor cap = c.look.capBack == link::colour::kSystem3DLight ? QColor(11, 22, 33) : rgb(c.look.capBack);
    EXPECT_EQ(pixel(&gauge, gauge.capRect().center() + QPoint(0, 1)), cap);
    const QRect body = gauge.bodyRect();
    // The bar grows from the bottom and every progress here is below 100, so one pixel under the
    // body's top always shows the back colour.
    EXPECT_EQ(pixel(&gauge, QPoint(body.center().x(), body.top() + 1)), rgb(c.look.back)); // progress < 100
    const QRect bar = gauge.barRect();
    // The bar is empty exactly when progress is 0. Otherwise its height is proportional with
    // integer division: a body 80 high at 57 % gives 80*57/100 = 45, within one pixel.
    EXPECT_EQ(bar.isEmpty(), c.look.progress == 0);
    EXPECT_NEAR(bar.height(), body.height() * c.look.progress / 100, 1);
    if (!bar.isEmpty()) {
      EXPECT_EQ(bar.bottom(), body.bottom());
      EXPECT_EQ(pixel(&gauge, QPoint(bar.center().x(), bar.bottom() - 1)), rgb(c.look.bar));
    }
  }
}

// The widget's drawing with the number must match, pixel for pixel, its drawing without the number
// plus black text painted here. That text uses the font at 0.85 times, but never below 6 points,
// and is centred in bodyRect. drawText clips to that rectangle, which is what cuts the number at
// the rim. Progress above 100 prints its raw value, such as "250%".
TEST(BatteryGaugeWidget, TheNumberSitsInTheMiddleOfTheBodyCutAtTheRim) {
  BatteryGaugeWidget gauge;
  for (const auto& [size, scale, progress] :
       {std::tuple{QSize(34, 62), 1.0, 0}, {QSize(34, 62), 1.0, 7}, {QSize(34, 62), 1.0, 57}, {QSize(34, 62), 1.0, 100},
        {QSize(34, 62), 1.0, 250}, {QSize(34, 62), 1.0, 65535}, {QSize(34, 62), 1.3, 57}, {QSize(34, 62), 1.6, 57},
        {QSize(34, 62), 1.6, 100}, {QSize(34, 62), 1.0, 57}, {QSize(40, 91), 1.0, 57}, {QSize(40, 91), 1.6, 57}}) {
    SCOPED_TRACE(testing::Message() << progress << "% at " << scale << " times the font in " << size.width() << "x"
                                    << size.height());
    gauge.resize(size);
    QFont font = QApplication::font();
    font.setPointSizeF(font.pointSizeF() * scale);
    gauge.setFont(font);
    gauge.setLook({0x80D98D, 0x00FF00, progress, 0x80D98D});
    gauge.setShowText(true);
    const QImage drawn = gauge.grab().toImage();
    gauge.setShowText(false);
    QImage expected = gauge.grab().toImage();
    {
      QPainter p(&expected);
      QFont f = gauge.font();
      f.setPointSizeF(std::max(6.0, f.pointSizeF() * 0.85));
      p.setFont(f);
      p.setPen(Qt::black);
      p.drawText(gauge.bodyRect(), Qt::AlignCenter, QStringLiteral("%1%").arg(progress));
    }
    ASSERT_EQ(drawn.size(), expected.size());
    // Without this check an invisible number would pass the per-pixel comparison, since both
    // images would be the plain gauge.
    EXPECT_NE(drawn, gauge.grab().toImage()) << "no number drawn";
    for (int y = 0; y < drawn.height(); ++y)
      for (int x = 0; x < drawn.width(); ++x)
        ASSERT_EQ(QColor(drawn.pixel(x, y)), QColor(expected.pixel(x, y))) << x << "," << y;
  }
}

// Progress past either end is clamped when drawn: 250 fills the whole body and -5 leaves no bar.
TEST(BatteryGaugeWidget, ProgressOutsideTheScaleIsDrawnAtItsEnds) {
  BatteryGaugeWidget gauge;
  gauge.resize(40, 90);
  gauge.setLook({0xFFFFFF, 0x00FF00, 250, 0xFFFFFF});
  EXPECT_EQ(gauge.barRect(), gauge.bodyRect());
  gauge.setLook({0xFFFFFF, 0x00FF00, -5, 0xFFFFFF});
  EXPECT_TRUE(gauge.barRect().isEmpty());
}

} // namespace
} // namespace bms::ui::test

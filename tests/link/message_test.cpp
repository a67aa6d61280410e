
#include <gtest/gtest.h>

#include "link/message.h"

namespace bms::link {
namespace {

using namespace std::string_literals;

TEST(Message, TextPutsEveryPartInItsPlaces) {
  struct Case {
    Message message;
    std::string text;
  };
  const Case cases[] = {
      {Message(BMS_TR("Please login frist!")), "Please login frist!"},
      {Message(BMS_TR("Serial port lost: %1 (%2)"), "/dev/ttyUSB0"s, "read failed"s),
       "Serial port lost: /dev/ttyUSB0 (read failed)"},
      // a place used twice, places out of order, a number
      {Message(BMS_TR("%2 then %1 and %2 again, %3"), "a"s, "b"s, 7), "b then a and b again, 7"},
      // a part holding a place is not filled in turn; a place without a part stays
      {Message(BMS_TR("%1 and %2, %3"), "%2"s, "x"s), "%2 and x, %3"},
      // parts inside parts
      {Message(BMS_TR("%1 cannot be used (%2)"), "ParaSeting.ini"s, Message(BMS_TR("it cannot be read (%1)"), "EIO"s)),
       "ParaSeting.ini cannot be used (it cannot be read (EIO))"},
      // a value is never a template
      {Message::value("100% %1"), "100% %1"},
      {Message(BMS_TR("SOC %")), "SOC %"},
      {Message(BMS_TR("%1%")).arg(50), "50%"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.message.text(), c.text) << c.message.source();
}

TEST(Message, KeepsTemplateAndPartsApart) {
  const Message m = Message(BMS_TR("Reconnecting to %1... %2 s")).arg("/dev/ttyUSB0"s).arg(3);
  EXPECT_TRUE(m.translated());
  EXPECT_EQ(m.source(), "Reconnecting to %1... %2 s");
  ASSERT_EQ(m.parts().size(), 2u);
  EXPECT_FALSE(m.parts()[0].translated());
  EXPECT_EQ(m.parts()[1].source(), "3");
  EXPECT_EQ(m, Message(BMS_TR("Reconnecting to %1... %2 s"), "/dev/ttyUSB0"s, 3));
  // a literal part is a marked text, translated in turn
  EXPECT_TRUE(Message(BMS_TR("%1 cannot be used (%2)"), "x"s, BMS_TR("it is a folder")).parts()[1].translated());
  EXPECT_NE(m, Message::value(m.text()));
  EXPECT_TRUE(Message().empty());
}

} // namespace
} // namespace bms::link

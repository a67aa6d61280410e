// The window's language kept in ParaSeting.ini beside the other settings.

#include <gtest/gtest.h>

#include "app/language_choice.h"
#include "support/temp_dir.h"

namespace bms::app {
namespace {

// A file holding only another section has no language yet, so reading it gives AsSpecified.
TEST(LanguageChoice, KeptBetweenRunsAndAsSpecifiedUnlessNamed) {
  bms::test::TempDir dir;
  const auto file = dir.path() / "ParaSeting.ini";
  {
    link::PrivateProfile settings(file);
    settings.write("CommSeting", "commset", "SIM");
    ASSERT_TRUE(settings.save());
    EXPECT_EQ(readLanguage(settings), Language::AsSpecified);
  }
  // Each language is written through one profile object and read through a fresh one on the same
  // file, so it must reach the disk; the CommSeting check proves the save kept other sections.
  for (Language language : {Language::Chinese, Language::English, Language::AsSpecified}) {
    link::PrivateProfile settings(file);
    writeLanguage(settings, language);
    ASSERT_TRUE(settings.save());
    const link::PrivateProfile again(file);
    EXPECT_EQ(readLanguage(again), language) << languageValue(language);
    EXPECT_EQ(again.value("CommSeting", "commset"), "SIM");
  }
  // Empty text and names differing by case, suffix or spelling all fall back to AsSpecified.
  for (const char* stored : {"", "english", "Chinese2", "zh"}) {
    link::PrivateProfile settings(file);
    settings.write("Window", "Language", stored);
    EXPECT_EQ(readLanguage(settings), Language::AsSpecified) << '"' << stored << '"';
  }
}

} // namespace
} // namespace bms::app

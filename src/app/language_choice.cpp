/*
 * Maps the Language choice to and from its stored text in the settings file.
 */
#include "app/language_choice.h"

namespace bms::app {

std::string_view languageValue(Language language) {
  switch (language) {
  case Language::English: return "English";
  case Language::Chinese: return "Chinese";
  case Language::AsSpecified: break;
  }
  return "Specified";
}

Language readLanguage(const link::PrivateProfile& settings) {
  const std::string value = settings.readString(language_key::kSection, language_key::kLanguage, "");
  // The comparison is exact and case-sensitive, so "english", an empty value or a stored
  // "Specified" all end as AsSpecified.
  for (Language language : kLanguages)
    if (value == languageValue(language)) return language;
  return Language::AsSpecified;
}

void writeLanguage(link::PrivateProfile& settings, Language language) {
  settings.write(language_key::kSection, language_key::kLanguage, languageValue(language));
}

} // namespace bms::app

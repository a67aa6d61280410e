#pragma once
// The language of the window's texts, chosen in the Language menu and kept in section [Window] of
// ParaSeting.ini. "As specified" shows the tool's own texts as they are (captions in English, many
// buttons and messages in Chinese); the two others show every text in one language. Files the tool
// writes never change with it.

#include <array>
#include <string_view>

#include "link/private_profile.h"

namespace bms::app {

enum class Language { AsSpecified, English, Chinese };

inline constexpr std::array<Language, 3> kLanguages = {Language::AsSpecified, Language::English, Language::Chinese};

namespace language_key {
inline constexpr std::string_view kSection = "Window";
inline constexpr std::string_view kLanguage = "Language";
} // namespace language_key

// The value kept in the settings file: "Specified", "English" or "Chinese".
std::string_view languageValue(Language language);
// The stored choice; as specified when the key is missing or holds anything else.
Language readLanguage(const link::PrivateProfile& settings);
void writeLanguage(link::PrivateProfile& settings, Language language);

} // namespace bms::app

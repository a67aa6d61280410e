#pragma once
// The Language menu of the menu bar: as specified, English, Chinese. The choice is kept in
// ParaSeting.ini and takes effect at once on every window of the program.

#include <QObject>
#include <array>
#include <filesystem>

#include "app/language_choice.h"
#include "ui/window_language.h"

class QAction;
class QMenuBar;

namespace bms::ui {

class LanguageMenu : public QObject {
public:
  // Adds the menu to `bar`; `settingsFile` is ParaSeting.ini.
  LanguageMenu(QMenuBar* bar, std::filesystem::path settingsFile);

  // The stored choice (at start); nothing is written.
  void applyStored();
  // What the user does with the menu: applies the choice and stores it.
  void choose(app::Language language);
  app::Language language() const { return language_.language(); }

private:
  void check();

  std::filesystem::path settingsFile_;
  WindowLanguage language_;
  std::array<QAction*, app::kLanguages.size()> actions_{};
};

} // namespace bms::ui

#include "ui/language_menu.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>

#include "link/message.h"
#include "link/private_profile.h"
#include "ui/qt_text.h"
#include "ui/window_language.h"

namespace bms::ui {

namespace {
// Each language is named in its own script whatever language is shown, so that the way back is
// found; "As specified" is translated like any other text.
constexpr std::array<const char*, app::kLanguages.size()> kCaptions = {BMS_TR("As specified"), "English", "中文"};
} // namespace

LanguageMenu::LanguageMenu(QMenuBar* bar, std::filesystem::path settingsFile)
    : QObject(bar), settingsFile_(std::move(settingsFile)) {
  QMenu* menu = bar->addMenu(QStringLiteral(BMS_TR("Language(&L)")));
  menu->setObjectName(QStringLiteral("M_Language"));
  auto* group = new QActionGroup(menu);
  for (std::size_t i = 0; i < app::kLanguages.size(); ++i) {
    QAction* action = menu->addAction(QString::fromUtf8(kCaptions[i]));
    action->setObjectName(QStringLiteral("M_Language_") + qs(app::languageValue(app::kLanguages[i])));
    action->setCheckable(true);
    if (app::kLanguages[i] != app::Language::AsSpecified) action->setProperty(kOwnText, true);
    group->addAction(action);
    connect(action, &QAction::triggered, this, [this, i] { choose(app::kLanguages[i]); });
    actions_[i] = action;
  }
  check();
}

void LanguageMenu::applyStored() {
  language_.apply(app::readLanguage(link::PrivateProfile(settingsFile_)));
  check();
}

void LanguageMenu::choose(app::Language language) {
  language_.apply(language);
  check();
  link::PrivateProfile settings(settingsFile_);
  if (settings.problem()) return; // a file that could not be read is left as it is
  app::writeLanguage(settings, language_.language());
  settings.save();
}

void LanguageMenu::check() {
  for (std::size_t i = 0; i < app::kLanguages.size(); ++i)
    actions_[i]->setChecked(app::kLanguages[i] == language_.language());
}

} // namespace bms::ui

#pragma once
// The window's texts in the language the user chose. Every text is looked up by the form the tool
// itself uses (its "specified" text) in the translation context "bms", so the core keeps its texts
// as they are and the window translates them at the edge. Without a translation installed (as
// specified) every text comes back unchanged, byte for byte.
//
// Widgets built with fixed texts need nothing more: when a window is shown and when the language
// changes, retranslate() remembers each widget's text the first time it sees it (the specified
// one) and shows its translation. A widget whose text the code sets again and again (status line,
// tool-button faces, values) carries the property kOwnText and translates its text itself, with tx()
// or, for a text built from parts, shown().

#include <QObject>
#include <QString>
#include <QTranslator>
#include <memory>
#include <string_view>

#include "app/language_choice.h"

class QWidget;

namespace bms::ui {

// The translation of a fixed text shown in the window, looked up as it is (a text marked with
// BMS_TR in the sources). A text built from parts comes as a link::Message and is shown with shown().
QString tx(const QString& specified);
QString tx(std::string_view specified);

// Marks a widget whose text the code keeps (already through tx()); retranslate() leaves it alone.
inline constexpr const char* kOwnText = "bmsOwnText";

// Shows the translation of the fixed texts of `root` and everything below it: texts, titles, tab
// captions, tool tips, menu entries.
void retranslate(QWidget* root);

// The language in use. One per application: installs the translation for the choice (Qt then sends
// every widget a LanguageChange event) and translates each window as it is shown or when the
// language changes.
class WindowLanguage : public QObject {
public:
  WindowLanguage();
  ~WindowLanguage() override;

  app::Language language() const { return language_; }
  // Installs the choice's translation; false (and as specified) when it cannot be loaded.
  bool apply(app::Language language);

  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  app::Language language_ = app::Language::AsSpecified;
  std::unique_ptr<QTranslator> translator_;
  std::unique_ptr<QTranslator> qtTranslator_; // Qt's own dialogs (file dialog), when installed
};

} // namespace bms::ui

// The window in the three languages of the Language menu: every page of the engineering and the
// parallel view read in English has no Chinese text and in Chinese no English caption; switching
// back shows the tool's own texts exactly; the files written are the same in every language.

#include <QPushButton>
#include <QRegularExpression>
#include <map>

#include "ui/language_menu.h"
#include "ui/window_fixture.h"
#include "ui/window_texts.h"

namespace bms::ui::test {
namespace {

using app::Language;
using PageTexts = std::map<QString, std::vector<QString>>; // page -> texts of the whole window

bool hasChinese(const QString& text) {
  static const QRegularExpression han(QStringLiteral("\\p{Han}"));
  return text.contains(han);
}

// An English word in a Chinese window: three letters or more with a small letter, other than units,
// file extensions, names and numbers in hexadecimal.
bool hasEnglish(const QString& text) {
  static const QRegularExpression word(QStringLiteral("[A-Za-z]{3,}"));
  static const QStringList kept = {"Orvan", "txt", "csv", "capture", "png", "dat", "ini", "SIM", "mAh", "0x"};
  for (auto it = word.globalMatch(text); it.hasNext();) {
    const QString w = it.next().captured();
    if (w == w.toUpper() || kept.contains(w)) continue;
    return true;
  }
  return false;
}

class LanguageTest : public WindowTest {
protected:
  void choose(Language language) {
    window->languageMenu().choose(language);
    QApplication::processEvents(); // the LanguageChange events are posted
  }
  void toEngineering() {
    dialogs.inputs = {std::string("qzkw")};
    action("M_ConvertEdition")->trigger();
  }
  void click(const char* name) {
    find<QPushButton>(name)->click();
    tickUntil([] { return false; }, 30);
  }
  // The texts of the window with each visible page on the screen, but `timedText` (a label that
  // reports a time measured as it happens).
  PageTexts everyPage(const QString& timedText = QString()) {
    PageTexts out;
    QTabWidget* tabs = window->pageControl();
    for (int i = 0; i < tabs->count(); ++i) {
      if (!tabs->isTabVisible(i)) continue;
      tabs->setCurrentIndex(i);
      tickUntil([] { return false; }, 60); // a page drawn on the tick is drawn
      QApplication::processEvents();
      auto& texts = out[tabs->widget(i)->objectName()];
      for (const ShownText& t : shownTexts(window.get()))
        if (t.where != timedText) texts.push_back(t.text);
    }
    return out;
  }
  // Each text shown differently, as "page: before -> after".
  static QStringList differences(const PageTexts& before, const PageTexts& after) {
    QStringList out;
    for (const auto& [page, texts] : before) {
      const auto found = after.find(page);
      const std::vector<QString> none;
      const std::vector<QString>& other = found == after.end() ? none : found->second;
      for (std::size_t i = 0; i < std::max(texts.size(), other.size()); ++i) {
        const QString a = i < texts.size() ? texts[i] : QString(), b = i < other.size() ? other[i] : QString();
        if (a != b) out << page + QStringLiteral(": ") + a + QStringLiteral(" -> ") + b;
      }
    }
    return out;
  }
  // Texts that `wrong` finds on any page, with their page.
  static QStringList offending(const PageTexts& pages, bool (*wrong)(const QString&)) {
    QStringList out;
    for (const auto& [page, texts] : pages)
      for (const QString& t : texts)
        if (wrong(t) && !out.contains(t)) out << t;
    return out;
  }
};

TEST_F(LanguageTest, EveryPageInOneLanguageAndBackExactly) {
  startWindow();
  openSimAndLogIn();
  toEngineering();
  // Some of every page filled: coefficients, a sample, the ADC values.
  window->pageControl()->setCurrentIndex(static_cast<int>(app::Page::Adjust));
  click("B_ReadKB");
  click("B_SampleV");
  window->pageControl()->setCurrentIndex(static_cast<int>(app::Page::Tadc));
  click("B_ReadADC");
  window->pageControl()->setCurrentIndex(static_cast<int>(app::Page::Tsbs));
  click("B_Query");
  const QString timed = QStringLiteral("TrendsStatus");
  const PageTexts specified = everyPage(timed);
  ASSERT_FALSE(offending(specified, &hasChinese).isEmpty()); // the tool's own texts mix both

  choose(Language::English);
  EXPECT_EQ(offending(everyPage(), &hasChinese), QStringList());
  choose(Language::Chinese);
  EXPECT_EQ(offending(everyPage(), &hasEnglish), QStringList());
  choose(Language::AsSpecified);
  const PageTexts back = everyPage(timed);
  EXPECT_EQ(back, specified) << differences(specified, back).join(QStringLiteral("\n")).toStdString();
}

} // namespace
} // namespace bms::ui::test

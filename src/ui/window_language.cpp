#include "ui/window_language.h"

#include <QAbstractBarSeries>
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QTabWidget>
#include <array>

#include "ui/qt_text.h"

namespace bms::ui {

namespace {

constexpr const char* kContext = "bms";

// Whether a translation is installed: as specified, every text is passed through untouched.
bool active = false;

// Texts the tool builds from parts. Each "%n" stands for a part; a part has its own translation or
// none (a file name, a number, a module's text).
constexpr auto kTemplates = std::to_array<const char*>({
    // the status line after each exchange: the command's name and how it went
    "%1...  Succeed!",
    "%1Fail for recive length",
    "%1Fail for CMD length",
    "%1Fail for board type",
    "%1Fail for CMD ID",
    "%1Fail for handle",
    "%1Fail for check sum",
    "%1Fail for operation",
    "%1Fail for logout",
    "%1Fail for address",
    "%1Fail for others",
    "%1Fail for default",
    // messages about files and the port
    "Serial port lost: %1 (%2)",
    "Serial port lost: %1",
    "Error opening serial port %1: %2",
    // the way out of a port that does not open, one sentence after another: the sentences that come
    // last first, so that the one before them is a part
    "%1 brltty is running and takes many USB serial adapters (CH340, CP210x) for braille displays: without a "
    "braille display, remove it (sudo apt remove brltty) and plug the adapter in again.",
    "%1 ModemManager probes serial adapters for a few seconds after they are plugged in: wait and try again, and "
    "install the udev rule that makes it leave them alone (see the README).",
    "%1 It is in use by %2.",
    "%1 Only its owner %2 may open it.",
    "%1 This user was added to group %2 after logging in: log out and log in again.",
    "%1 Only members of group %2 may open it: run sudo usermod -aG %2 $USER, then log out and log in again.",
    "Reconnecting to %1 stopped",
    "Reconnecting to %1... %2 s",
    "%1 cannot be used (%2)",
    "%1 cannot be written (%2)",
    "%1: the BMS edition is used.",
    "%1: the edition is not kept for the next start.",
    "%1: the module selection and periods are not read from it.",
    "%1: the module selection and periods are not saved.",
    "%1: the defaults are used and nothing is saved to it.",
    "Fail to write %1: the line-speed setting is not kept.",
    "Fail to write database %1: %2",
    "Fail to write %1!",
    "Frame capture not started: %1",
    "it cannot be opened (%1)",
    "it cannot be read (%1)",
    "it cannot be written (%1)",
    "it is larger than %1 kB",
    // record logs and the database server: trouble and recovery
    "Database %1 is written again: %2 rows kept meanwhile were written late, %3 dropped.",
    "%1 is written again: %2 lines kept meanwhile were written late, %3 dropped.",
    "Rows not forwarded to database server %1 (kept and sent later): %2",
    "Database server %1 is reachable again.",
    "Records not written at close: %1.",
    // polling, records, calibration, charts
    "battery quantity is  %1PCS ，Please make sure the battery number!",
    "%1 module saved for polling.",
    "%1 modules saved for polling.",
    "%1 of %2 alarm records arrived; the transfer stopped.",
    "\"%1\" is not a valid integer value.",
    "'%1' is not a valid integer value",
    // before the statistics alone, which it extends
    "%1; answers without serial number (0x83) %2: parallel polling stores only answers with it (0x92)",
    "requests %1, answers %2, timeouts %3, bad frames %4, last %5",
    "Module [%1]   Serial Number:  %2",
    "Module [%1]   Serial Number:", // no serial number yet
    "Spread %1 mV  (highest cell %2: %3 mV, lowest cell %4: %5 mV%6)",
    "Spread -%1",
    "; missing cell %1",
    "; missing cells %1",
    "max. deviation K/B %1, SK/SB %2",
    "max. deviation %1",
    "%1 ms",
    // the window's state in its title and status bar
    "%1, %2 baud, open",
    "%1, %2 baud, closed",
    "%1, %2 baud, reconnecting",
    "Replay of %1, recorded %2: not logged",
    "Replay of %1: not logged",
    "End of replay of %1: nothing was logged",
    "Parallel mode, every %1 s",
    "Round %1 s, %2 of %3 answered",
    "REC %1, %2",
    "Frame capture stopped: %1 (%2)",
    // the bus overview's states and ages
    "%1 Prot/Fail",
    "%1 Alarm",
    "State %1",
    "%1 min",
    "%1 h",
    "%1 s",
});

QString lookUp(const QString& text) {
  const QByteArray source = text.toUtf8();
  return QCoreApplication::translate(kContext, source.constData());
}

// A template cut at its parts: literals[0] %a literals[1] %b ... literals[n].
struct Template {
  QString source;
  QStringList literals;
  QList<int> places; // the number of each part, in order
};

Template parse(const QString& pattern) {
  Template t{pattern, {}, {}};
  qsizetype from = 0;
  for (qsizetype i = 0; i + 1 < pattern.size(); ++i) {
    if (pattern[i] != QLatin1Char('%') || !pattern[i + 1].isDigit()) continue;
    t.literals << pattern.mid(from, i - from);
    t.places << pattern[i + 1].digitValue();
    from = i + 2;
    ++i;
  }
  t.literals << pattern.mid(from);
  return t;
}

// The parts of `text` (indexed by their numbers) when it has the form of `t`.
std::optional<QStringList> match(const Template& t, const QString& text) {
  if (!text.startsWith(t.literals.first()) || !text.endsWith(t.literals.last())) return std::nullopt;
  QStringList parts(t.places.size() + 1);
  qsizetype at = t.literals.first().size();
  const qsizetype end = text.size() - t.literals.last().size();
  for (qsizetype k = 0; k < t.places.size(); ++k) {
    const bool last = k + 1 == t.places.size();
    const qsizetype next = last ? end : text.indexOf(t.literals[k + 1], at);
    if (next < at || next > end) return std::nullopt;
    parts[t.places[k]] = text.mid(at, next - at);
    at = next + (last ? 0 : t.literals[k + 1].size());
  }
  return parts;
}

QString translateTrimmed(const QString& text) {
  const QString exact = lookUp(text);
  if (exact != text) return exact;
  static const QList<Template> templates = [] {
    QList<Template> out;
    for (const char* pattern : kTemplates) out << parse(QString::fromUtf8(pattern));
    return out;
  }();
  for (const Template& t : templates) {
    const auto parts = match(t, text);
    if (!parts) continue;
    QString result = lookUp(t.source);
    if (result == t.source) return text;
    for (qsizetype n = 1; n < parts->size(); ++n)
      if (!(*parts)[n].isNull()) result.replace(QStringLiteral("%%1").arg(n), tx((*parts)[n]));
    return result;
  }
  return text;
}

// Where a list entry keeps the text it showed first.
constexpr int kSourceRole = Qt::UserRole + 0x5E1;

// Dynamic properties that keep what a widget showed as specified and its translation shown last.
constexpr const char* kSource = "bmsSource";
constexpr const char* kShown = "bmsShown";

// The translation of one text of `object`: kept under `key` the first time it is seen, and taken
// anew when the code has changed it since it was translated last.
QString translatedText(QObject* object, const QByteArray& key, const QString& current) {
  const QByteArray sourceKey = kSource + key;
  const QByteArray shownKey = kShown + key;
  const QVariant shown = object->property(shownKey.constData());
  if (!shown.isValid() || shown.toString() != current) object->setProperty(sourceKey.constData(), current);
  const QString translated = tx(object->property(sourceKey.constData()).toString());
  object->setProperty(shownKey.constData(), translated);
  return translated;
}

template <typename Get, typename Set> void translateOne(QObject* object, const char* key, Get get, Set set) {
  const QString current = get();
  if (current.isEmpty() && !object->property((QByteArray(kSource) + key).constData()).isValid()) return;
  const QString translated = translatedText(object, key, current);
  if (translated != current) set(translated);
}

// One text of `object` read and written through its getter and setter.
template <typename T, typename Text>
void translateText(T* object, const char* key, QString (T::*get)() const, void (T::*set)(Text)) {
  translateOne(object, key, [object, get] { return (object->*get)(); },
               [object, set](const QString& t) { (object->*set)(t); });
}

// Dialogs whose texts come through tx() already (messages, questions) or from Qt itself.
bool translatedElsewhere(const QWidget* widget) {
  return qobject_cast<const QMessageBox*>(widget) || qobject_cast<const QInputDialog*>(widget) ||
         qobject_cast<const QFileDialog*>(widget);
}

// A chart's title (unless the chart keeps it), axis titles, series names and bar labels.
void retranslateChart(QChart* chart) {
  if (!chart) return;
  if (!chart->property(kOwnText).toBool())
    translateText(chart, "title", &QChart::title, &QChart::setTitle);
  for (QAbstractAxis* axis : chart->axes())
    translateText(axis, "title", &QAbstractAxis::titleText, &QAbstractAxis::setTitleText);
  for (QAbstractSeries* series : chart->series()) {
    translateText(series, "name", &QAbstractSeries::name, &QAbstractSeries::setName);
    if (auto* bars = qobject_cast<QAbstractBarSeries*>(series))
      for (QBarSet* set : bars->barSets())
        translateText(set, "label", &QBarSet::label, &QBarSet::setLabel);
  }
}

void retranslateObject(QObject* object) {
  if (object->property(kOwnText).toBool()) return;
  if (auto* action = qobject_cast<QAction*>(object)) {
    if (action->isSeparator()) return;
    translateText(action, "text", &QAction::text, &QAction::setText);
    return;
  }
  auto* widget = qobject_cast<QWidget*>(object);
  if (!widget) return;
  if (widget->isWindow())
    translateText(widget, "title", &QWidget::windowTitle, &QWidget::setWindowTitle);
  translateText(widget, "tip", &QWidget::toolTip, &QWidget::setToolTip);
  if (auto* label = qobject_cast<QLabel*>(widget))
    translateText(label, "text", &QLabel::text, &QLabel::setText);
  else if (auto* button = qobject_cast<QAbstractButton*>(widget))
    translateText(button, "text", &QAbstractButton::text, &QAbstractButton::setText);
  else if (auto* group = qobject_cast<QGroupBox*>(widget))
    translateText(group, "text", &QGroupBox::title, &QGroupBox::setTitle);
  else if (auto* combo = qobject_cast<QComboBox*>(widget); combo && !combo->isEditable())
    for (int i = 0; i < combo->count(); ++i) {
      // Entries keep what they showed first. A box one types into holds values (ports, rates):
      // touching its entries would also replace the typed text.
      QVariant source = combo->itemData(i, kSourceRole);
      if (!source.isValid()) {
        source = combo->itemText(i);
        combo->setItemData(i, source, kSourceRole);
      }
      if (const QString shown = tx(source.toString()); shown != combo->itemText(i)) combo->setItemText(i, shown);
    }
  else if (auto* chartView = qobject_cast<QChartView*>(widget))
    retranslateChart(chartView->chart());
  else if (auto* tabs = qobject_cast<QTabWidget*>(widget))
    for (int i = 0; i < tabs->count(); ++i)
      translateOne(tabs->widget(i), "tab", [tabs, i] { return tabs->tabText(i); },
                   [tabs, i](const QString& t) { tabs->setTabText(i, t); });
}

} // namespace

QString tx(const QString& specified) {
  if (!active || specified.isEmpty()) return specified;
  qsizetype first = 0;
  qsizetype last = specified.size();
  while (first < last && specified[first].isSpace()) ++first;
  while (last > first && specified[last - 1].isSpace()) --last;
  if (first == last) return specified;
  const QString core = specified.mid(first, last - first);
  const QString translated = translateTrimmed(core);
  if (translated == core) return specified;
  return specified.left(first) + translated + specified.mid(last);
}

QString tx(std::string_view specified) { return tx(qs(specified)); }

void retranslate(QWidget* root) {
  if (!root || translatedElsewhere(root)) return;
  retranslateObject(root);
  const QList<QObject*> below = root->findChildren<QObject*>();
  for (QObject* object : below) {
    const auto* widget = qobject_cast<QWidget*>(object);
    if (widget && widget->isWindow() && translatedElsewhere(widget)) continue;
    if (object->property(kOwnText).toBool()) continue;
    QObject* parent = object->parent();
    bool elsewhere = false;
    for (; parent && parent != root; parent = parent->parent())
      if (auto* w = qobject_cast<QWidget*>(parent); w && translatedElsewhere(w)) elsewhere = true;
    if (!elsewhere) retranslateObject(object);
  }
}

WindowLanguage::WindowLanguage() { qApp->installEventFilter(this); }

WindowLanguage::~WindowLanguage() {
  qApp->removeEventFilter(this);
  if (translator_) QCoreApplication::removeTranslator(translator_.get());
  if (qtTranslator_) QCoreApplication::removeTranslator(qtTranslator_.get());
}

bool WindowLanguage::apply(app::Language language) {
  // tx() follows the translators before any LanguageChange they cause is handled.
  active = false;
  if (translator_) QCoreApplication::removeTranslator(translator_.get());
  if (qtTranslator_) QCoreApplication::removeTranslator(qtTranslator_.get());
  translator_.reset();
  qtTranslator_.reset();
  language_ = app::Language::AsSpecified;
  QString file;
  QString qtFile;
  switch (language) {
  case app::Language::English: file = QStringLiteral(":/i18n/bmsmon_en.qm"); break;
  case app::Language::Chinese:
    file = QStringLiteral(":/i18n/bmsmon_zh_CN.qm");
    qtFile = QStringLiteral("qtbase_zh_CN");
    break;
  case app::Language::AsSpecified: break;
  }
  bool ok = true;
  if (!file.isEmpty()) {
    auto translator = std::make_unique<QTranslator>();
    ok = translator->load(file);
    if (ok) {
      active = true;
      QCoreApplication::installTranslator(translator.get());
      translator_ = std::move(translator);
      language_ = language;
    }
  }
  if (ok && !qtFile.isEmpty()) {
    auto qt = std::make_unique<QTranslator>();
    if (qt->load(qtFile, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
      QCoreApplication::installTranslator(qt.get());
      qtTranslator_ = std::move(qt);
    }
  }
  return ok;
}

bool WindowLanguage::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type == QEvent::Show || type == QEvent::LanguageChange) {
    if (auto* widget = qobject_cast<QWidget*>(watched); widget && widget->isWindow()) retranslate(widget);
  }
  return QObject::eventFilter(watched, event);
}

} // namespace bms::ui

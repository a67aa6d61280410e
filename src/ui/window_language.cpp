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

#include "ui/qt_text.h"

namespace bms::ui {

namespace {

// Whether a translation is installed: as specified, every text is passed through untouched.
bool active = false;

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
  const QByteArray source = specified.toUtf8();
  return QCoreApplication::translate(link::kTextContext, source.constData());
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

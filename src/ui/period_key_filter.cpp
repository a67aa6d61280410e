/*
 * Filters key presses on watched line edits. Each press becomes one character: Backspace 8, Return
 * or Enter 13, otherwise the first code point of the key's text. The rule then decides: Pass lets
 * the edit have it, Drop swallows it, and DropAndWarn shows the numeric-input message before
 * swallowing it.
 */
#include "ui/period_key_filter.h"

#include <QKeyEvent>
#include <QLineEdit>

#include "app/dialogs.h"
#include "app/period_key.h"

namespace bms::ui {

PeriodKeyFilter::PeriodKeyFilter(app::Dialogs& dialogs, QObject* parent, Rule rule)
    : QObject(parent), dialogs_(dialogs), rule_(rule) {}

void PeriodKeyFilter::watch(QLineEdit* edit) { edit->installEventFilter(this); }

bool PeriodKeyFilter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  char32_t ch = 0;
  switch (key->key()) {
  case Qt::Key_Backspace: ch = 8; break;
  case Qt::Key_Return:
  case Qt::Key_Enter: ch = 13; break;
  case Qt::Key_Delete:
  case Qt::Key_Tab:
  case Qt::Key_Backtab: return false; // keys that type nothing: Tab moves the focus as everywhere
  default: {
    const QString text = key->text();
    if (text.isEmpty()) return false;
    ch = text.toUcs4().value(0);
  }
  }
  switch (rule_(ch)) {
  case app::PeriodKey::Pass: return false;
  case app::PeriodKey::Drop: return true;
  case app::PeriodKey::DropAndWarn: dialogs_.inform(app::kInputNumeric); return true;
  }
  // A rule result outside the three cases lets the key through.
  return false;
}

} // namespace bms::ui

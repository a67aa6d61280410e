#pragma once
// The key filter of the period edits on the screen: typed characters go through app::periodKey;
// a refused character is dropped, after the message box "Please input numeric!" when the rule says
// so. Keys that type nothing (arrows, Delete, Tab and Shift+Tab) are left alone, so Tab moves the
// focus on as in every other edit.

#include <QObject>

#include "app/period_key.h"

namespace bms::app {
class Dialogs;
}

class QLineEdit;

namespace bms::ui {

class PeriodKeyFilter : public QObject {
  Q_OBJECT
public:
  using Rule = app::PeriodKey (*)(char32_t);
  // `rule` decides each typed character (the period edits' rule unless told otherwise).
  PeriodKeyFilter(app::Dialogs& dialogs, QObject* parent = nullptr, Rule rule = &app::periodKey);

  // Filters the keys typed into `edit`.
  void watch(QLineEdit* edit);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  app::Dialogs& dialogs_;
  Rule rule_;
};

} // namespace bms::ui

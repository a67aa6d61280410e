#pragma once
// The About box: name, version, date and copyright, and a "Confirm" button that closes it.

#include <QDialog>

namespace bms::ui {

class AboutBox : public QDialog {
  Q_OBJECT
public:
  explicit AboutBox(QWidget* parent = nullptr);
};

} // namespace bms::ui

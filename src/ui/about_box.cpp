/*
 * Builds a modal About dialog from app::text::kAbout: each row's label sits right-aligned beside
 * its value in a two-column grid, and a default button spanning both columns below accepts it.
 */
#include "ui/about_box.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "app/app_texts.h"
#include "link/message.h"
#include "ui/qt_text.h"

namespace bms::ui {

AboutBox::AboutBox(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TAboutBox"));
  setWindowTitle(QStringLiteral(BMS_TR("About")));
  setModal(true);

  auto* grid = new QGridLayout(this);
  int row = 0;
  for (const app::text::AboutRow& r : app::text::kAbout) {
    auto* label = new QLabel(qs(r.label), this);
    auto* value = new QLabel(qs(r.value), this);
    // Values are named by row, AboutValue0 upward, and shown as plain text.
    value->setObjectName(QStringLiteral("AboutValue%1").arg(row));
    value->setTextFormat(Qt::PlainText);
    grid->addWidget(label, row, 0, Qt::AlignRight);
    grid->addWidget(value, row, 1);
    ++row;
  }
  auto* confirm = new QPushButton(qs(app::text::kAboutConfirm), this);
  confirm->setObjectName(QStringLiteral("AboutConfirm"));
  confirm->setDefault(true);
  connect(confirm, &QPushButton::clicked, this, &QDialog::accept);
  grid->addWidget(confirm, row, 0, 1, 2, Qt::AlignHCenter);
}

} // namespace bms::ui

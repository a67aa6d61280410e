/*
 * Builds the version box: a button that starts the version query, and a grid that shows the
 * query's grid through a TextGridModel. query_ holds the data, and the model and the view are
 * child objects of this group. The group then puts itself into a new layout on `content`, at the
 * top left, with a stretch below it.
 */
#include "ui/version_group.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "link/message.h"
#include "ui/main_form.h"
#include "ui/text_grid_model.h"
#include "ui/text_grid_view.h"

namespace bms::ui {

VersionGroup::VersionGroup(MainForm& form, QWidget* content)
    : QGroupBox(QStringLiteral(BMS_TR("VERSION INFORMATION")), content),
      query_(std::make_unique<device_records::VersionQuery>(form.state().linkStack())) {
  setObjectName(QStringLiteral("VersionGroup"));
  getVersion_ = new QPushButton(QStringLiteral(BMS_TR("Get Software Version")), this);
  getVersion_->setObjectName(QStringLiteral("B_GetVer"));
  model_ = new TextGridModel(query_->grid(), this);
  // Every column gets the same width, kColumnWidth, and the column count comes from
  // VersionQuery::kColumns.
  grid_ = new TextGridView(model_, std::vector<int>(device_records::VersionQuery::kColumns, kColumnWidth), kRowHeight, this);
  grid_->setObjectName(QStringLiteral("SG_SoftVersion"));
  connect(getVersion_, &QPushButton::clicked, this, [this] { query_->request(); });

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(getVersion_, 0, Qt::AlignLeft);
  layout->addWidget(grid_, 0, Qt::AlignLeft);
  auto* outer = new QVBoxLayout(content);
  outer->setContentsMargins(6, 6, 6, 6);
  outer->addWidget(this, 0, Qt::AlignLeft | Qt::AlignTop);
  outer->addStretch(1);
}

// Defined in this file, where device_records::VersionQuery is a complete type, as the unique_ptr's
// destructor requires.
VersionGroup::~VersionGroup() = default;

} // namespace bms::ui

#pragma once
// The group "VERSION INFORMATION" on the system page TS_Monitor: the button B_GetVer and the grid
// SG_SoftVersion (4 x 4, labels in rows 0 and 2, values in rows 1 and 3).

#include <QGroupBox>
#include <memory>

#include "device_records/version_query.h"

class QPushButton;

namespace bms::ui {

class MainForm;
class TextGridModel;
class TextGridView;

class VersionGroup : public QGroupBox {
  Q_OBJECT
public:
  static constexpr int kColumnWidth = 108;
  static constexpr int kRowHeight = 25;

  // Builds itself into `content` (the page's content widget).
  VersionGroup(MainForm& form, QWidget* content);
  ~VersionGroup() override;

  device_records::VersionQuery& query() { return *query_; }

private:
  std::unique_ptr<device_records::VersionQuery> query_;
  TextGridModel* model_ = nullptr;
  TextGridView* grid_ = nullptr;
  QPushButton* getVersion_ = nullptr;
};

} // namespace bms::ui

/*
 * Builds the alarm history page around a history object it owns: a grid over the history's text
 * grid, a row of five buttons, and a progress bar with its label. Each button click goes straight
 * to the history, except Get recent, which first asks the history and then opens the
 * recent-records dialog. The history reports changes through onStateChange, which reruns refresh
 * to copy its enabled states and counts onto the widgets. The window's tick drives the history's
 * tick.
 */
#include "ui/alarm_page.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "link/message.h"
#include "ui/main_form.h"
#include "ui/qt_text.h"
#include "ui/recent_records_dialog.h"
#include "ui/text_grid_model.h"
#include "ui/window_language.h"

namespace bms::ui {

namespace {

// Each callback captures dialogs by reference, so the Dialogs object must outlive the history that
// holds them.
device_records::Prompts promptsFrom(app::Dialogs& dialogs) {
  device_records::Prompts p;
  p.askYesNo = [&dialogs](const link::Message& q) { return dialogs.askYesNo(q); };
  p.inform = [&dialogs](const link::Message& m) { dialogs.inform(m); };
  // The save dialog starts on the proposed file; it asks before replacing an existing one.
  p.chooseSaveFile = [&dialogs](const link::Message& title, const link::Message& filter,
                                const std::filesystem::path& proposed) {
    return dialogs.chooseSaveFile(title, filter, proposed);
  };
  return p;
}

// The order of the buttons in the row, left to right; refresh walks the same list.
constexpr std::array<device_records::Button, device_records::kButtonCount> kButtons = {
    device_records::Button::GetAll, device_records::Button::GetRecent, device_records::Button::ClearView, device_records::Button::Save,
    device_records::Button::Erase};

} // namespace

AlarmPage::AlarmPage(MainForm& form, app::Dialogs& dialogs, QWidget* content) : QWidget(content) {
  setObjectName(QStringLiteral("AlarmPage"));
  app::MainWindowState& state = form.state();
  // Created first because the grid model below reads the history's grid.
  history_ = std::make_unique<device_records::AlarmHistory>(state.linkStack(), state.clock(), state.folders().alarmData(),
                                                     promptsFrom(dialogs));

  model_ = new TextGridModel(history_->grid(), this);
  model_->setTitleRow(true); // the titles stay in view above records scrolled far down
  grid_ = new QTableView(this);
  grid_->setObjectName(QStringLiteral("SG_HisAlarm"));
  grid_->setModel(model_);
  grid_->horizontalHeader()->setSectionsClickable(false);
  grid_->horizontalHeader()->setHighlightSections(false);
  grid_->verticalHeader()->hide();
  grid_->setSelectionMode(QAbstractItemView::NoSelection);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->verticalHeader()->setDefaultSectionSize(22);
  grid_->horizontalHeader()->setDefaultSectionSize(90);
  // Columns 1 and 2 get 150 px and column 7 gets 260 px; the others keep the default 90 px.
  for (int c : {1, 2}) grid_->setColumnWidth(c, 150);
  grid_->setColumnWidth(7, 260);
  // No column narrower than its padded title.
  QHeaderView* titles = grid_->horizontalHeader();
  // Runs after the fixed widths so it can only widen them: a 90 px column whose title hint is 110
  // px ends at 110 px.
  for (int c = 0; c < model_->columnCount(); ++c)
    grid_->setColumnWidth(c, std::max(grid_->columnWidth(c), titles->sectionSizeHint(c)));

  progress_ = new QProgressBar(this);
  progress_->setObjectName(QStringLiteral("PB_HisAlarm"));
  progress_->setFormat(QStringLiteral("%v / %m"));
  progressLabel_ = new QLabel(this);
  progressLabel_->setObjectName(QStringLiteral("L_HisAlarmProgress"));
  progressLabel_->setProperty(kOwnText, true);

  auto* buttonRow = new QHBoxLayout;
  for (device_records::Button b : kButtons) {
    auto* button = new QPushButton(qs(device_records::buttonCaption(b)), this);
    button->setObjectName(qs(device_records::buttonName(b)));
    // Indexed by the enum's value, the same index button() reads.
    buttons_[static_cast<std::size_t>(b)] = button;
    buttonRow->addWidget(button);
  }
  buttonRow->addStretch(1);
  buttonRow->addWidget(progressLabel_);
  buttonRow->addWidget(progress_);

  // The dialog works on the same history object as the page.
  recentDialog_ = new RecentRecordsDialog(*history_, this);

  connect(button(device_records::Button::GetAll), &QPushButton::clicked, this, [this] { history_->fetchAll(); });
  connect(button(device_records::Button::GetRecent), &QPushButton::clicked, this, &AlarmPage::onGetRecent);
  connect(button(device_records::Button::ClearView), &QPushButton::clicked, this, [this] { history_->clearView(); });
  connect(button(device_records::Button::Save), &QPushButton::clicked, this, [this] { history_->save(); });
  connect(button(device_records::Button::Erase), &QPushButton::clicked, this, [this] { history_->erase(); });

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(grid_, 1);
  layout->addLayout(buttonRow);
  // The page fills the content widget, 6 px in from each edge.
  auto* outer = new QVBoxLayout(content);
  outer->setContentsMargins(6, 6, 6, 6);
  outer->addWidget(this);

  // Set only once every widget exists, since refresh touches all of them.
  history_->onStateChange = [this] { refresh(); };
  form.addTickHandler([this] { history_->tick(); });
  // Shows the starting state before the history has reported any change.
  refresh();
}

AlarmPage::~AlarmPage() {
  // history_ is destroyed after this body runs, and the callback would call refresh on a page that
  // is being torn down.
  history_->onStateChange = nullptr;
}

void AlarmPage::onGetRecent() {
  // When openRecent returns false, the dialog stays closed.
  if (!history_->openRecent()) return;
  // Each opening starts with an empty number field.
  recentDialog_->numberEdit()->clear();
  recentDialog_->open();
}

void AlarmPage::refresh() {
  for (device_records::Button b : kButtons) button(b)->setEnabled(history_->enabled(b));
  const bool running = history_->transferRunning();
  // The maximum is at least 1, because a range of 0 to 0 makes QProgressBar show a busy indicator
  // instead of a count.
  progress_->setMaximum(std::max(1, history_->total()));
  // With no records and the transfer complete, the bar shows "1 / 1", full. Otherwise it shows the
  // delivered count, such as "40 / 200".
  progress_->setValue(history_->total() == 0 && history_->complete() ? 1 : history_->delivered());
  // Hidden while idle with nothing counted.
  progress_->setVisible(running || history_->total() > 0);
  // The label is empty unless a transfer is running.
  progressLabel_->setText(running ? tx(QStringLiteral(BMS_TR("Receiving records"))) : QString());
}

} // namespace bms::ui

/*
 * Builds the calibration page: three TextGridViews over the core's calibration grids, a
 * temperature-gain field, two deviation labels and six buttons, set in two columns inside the
 * page's content widget. Each button and context-menu entry goes through act, which runs one call
 * on state_.calibration() and then has the form refresh; the form's refresh handler calls sync,
 * which copies the core back onto the widgets. The tick handler also calls sync, so replies that
 * arrive between actions appear. TB_Load and TB_Save are shared with the rest of the window, so
 * their handlers act only while this page is the current tab.
 */
#include "ui/calibration_page.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "calibration/current_calibration.h"
#include "link/message.h"
#include "ui/main_form.h"
#include "ui/message_text.h"
#include "ui/period_key_filter.h"
#include "ui/qt_text.h"
#include "ui/text_grid_model.h"
#include "ui/text_grid_view.h"
#include "ui/window_language.h"

namespace bms::ui {

namespace {

namespace cal = bms::calibration;

// Width of every grid column and of the temperature-gain field.
constexpr int kColumnWidth = 110;
constexpr int kVoltageRowHeight = 20;
constexpr int kSixPointRowHeight = 18;
constexpr int kFivePointRowHeight = 26;

// The same filter serves both the open and the save dialog.
constexpr const char* kKbFilter = BMS_TR("KB|*.kb");

// SG_VKB takes typing in the measured column and the gains to write, below the header.
bool voltageCellEditable(int column, int row) { return row > 0 && (column == 1 || column == 4); }
// The current grids take typing everywhere outside the header row and the label column.
bool currentCellEditable(int column, int row) { return row > 0 && column > 0; }

} // namespace

CalibrationPage::CalibrationPage(MainForm& form, app::Dialogs& dialogs, QWidget* content)
    : QWidget(content), form_(form), state_(form.state()), dialogs_(dialogs) {
  setObjectName(QStringLiteral("CalibrationPage"));
  // Each grid model below is built over one of these core grids, and E_TempK writes into the same
  // object.
  cal::CalibrationGrids& grids = state_.calibration().grids;

  voltage_ = addGrid(grids.voltage, "SG_VKB", std::vector<int>(5, kColumnWidth), kVoltageRowHeight,
                     &voltageCellEditable);
  sixPoint_ = addGrid(grids.sixPoint, "SG_CKB", std::vector<int>(3, kColumnWidth), kSixPointRowHeight,
                      &currentCellEditable);
  fivePoint_ = addGrid(grids.fivePoint, "SG_CKB1", std::vector<int>(3, kColumnWidth), kFivePointRowHeight,
                       &currentCellEditable);
  // SG_CKB1 starts hidden; sync swaps the two grids only once the module has reported a layout
  // that layoutOf recognises, so until then SG_CKB is the one shown.
  fivePoint_->hide();
  addVoltageMenu();
  // Each current grid gets its own menu, but both menus act on the grid of the reported layout,
  // not on the grid that was right-clicked.
  addCurrentMenu(sixPoint_);
  addCurrentMenu(fivePoint_);

  auto* tempLabel = new QLabel(QStringLiteral(BMS_TR("               温度 K：")), this);
  tempLabel->setObjectName(QStringLiteral("L_TempK"));
  temperatureGain_ = new QLineEdit(qs(grids.temperatureGain), this);
  temperatureGain_->setObjectName(QStringLiteral("E_TempK"));
  temperatureGain_->setFixedWidth(kColumnWidth);
  auto* gainFilter = new PeriodKeyFilter(dialogs_, this, &app::temperatureGainKey);
  gainFilter->watch(temperatureGain_);
  // Typing writes straight into the core; sync sets this text back under a QSignalBlocker, so its
  // own writes do not come back here.
  connect(temperatureGain_, &QLineEdit::textChanged, this,
          [this](const QString& text) { state_.calibration().grids.temperatureGain = utf8(text); });

  chargeDeviation_ = new QLabel(this);
  chargeDeviation_->setObjectName(QStringLiteral("L_ChargeDeviation"));
  chargeDeviation_->setProperty(kOwnText, true);
  dischargeDeviation_ = new QLabel(this);
  dischargeDeviation_->setObjectName(QStringLiteral("L_DischargeDeviation"));
  dischargeDeviation_->setProperty(kOwnText, true);

  // Nested layouts keep their own spacing (they would take the columns' gap otherwise).
  auto* tempRow = new QHBoxLayout;
  tempRow->setSpacing(8);
  tempRow->addWidget(tempLabel);
  tempRow->addWidget(temperatureGain_);
  tempRow->addStretch(1);

  auto* voltageButtons = new QHBoxLayout;
  voltageButtons->setSpacing(8);
  voltageButtons->addWidget(addButton("B_ReadKB", QStringLiteral(BMS_TR("查询 KB")), &CalibrationPage::onReadKb));
  voltageButtons->addWidget(addButton("B_WriteKB", QStringLiteral(BMS_TR("修改 KB")), &CalibrationPage::onWriteKb));
  voltageButtons->addWidget(addButton("B_SampleV", QStringLiteral(BMS_TR("电压采样")), &CalibrationPage::onSampleVoltage));
  voltageButtons->addWidget(addButton("B_CalcVK", QStringLiteral(BMS_TR("计算电压K")), &CalibrationPage::onComputeVoltage));
  voltageButtons->addStretch(1);

  auto* currentButtons = new QHBoxLayout;
  currentButtons->setSpacing(8);
  currentButtons->addWidget(addButton("B_SampleC", QStringLiteral(BMS_TR("电流采样")), &CalibrationPage::onSampleCurrent));
  currentButtons->addWidget(addButton("B_CalcCKB", QStringLiteral(BMS_TR("计算电流KB")), &CalibrationPage::onComputeCurrent));
  currentButtons->addStretch(1);

  auto* left = new QVBoxLayout;
  left->setSpacing(8);
  left->addWidget(voltage_);
  left->addLayout(tempRow);
  left->addLayout(voltageButtons);
  left->addStretch(1);

  // SG_CKB1 takes the place of SG_CKB: one of them is shown at a time.
  auto* right = new QVBoxLayout;
  right->setSpacing(8);
  right->addWidget(sixPoint_);
  right->addWidget(fivePoint_);
  right->addWidget(chargeDeviation_);
  right->addWidget(dischargeDeviation_);
  right->addLayout(currentButtons);
  right->addStretch(1);

  auto* columns = new QHBoxLayout(this);
  columns->setContentsMargins(8, 8, 8, 8);
  columns->setSpacing(40);
  columns->addLayout(left);
  columns->addLayout(right);
  columns->addStretch(1);

  auto* outer = new QVBoxLayout(content);
  outer->setContentsMargins(0, 0, 0, 0);
  // Aligned top-left with a stretch below, the page keeps its natural size instead of filling the
  // content widget.
  outer->addWidget(this, 0, Qt::AlignLeft | Qt::AlignTop);
  outer->addStretch(1);

  // findChild may find no such button, and then nothing is connected; because these buttons belong
  // to the window, the handlers check pageOnScreen.
  if (auto* load = form.findChild<QToolButton*>(QStringLiteral("TB_Load")))
    connect(load, &QToolButton::clicked, this, &CalibrationPage::onLoadFile);
  if (auto* save = form.findChild<QToolButton*>(QStringLiteral("TB_Save")))
    connect(save, &QToolButton::clicked, this, &CalibrationPage::onSaveFile);

  // Replies (coefficients, samples) arrive on the window's tick; the window's other actions (the
  // automatic queries among them) end with its refresh. Hidden behind another page, it follows at
  // the refresh and when it is shown, not at every tick.
  form.addTickHandler([this] {
    // Syncs when the page is visible, or when the whole window is not visible; while the window
    // shows another tab, ticks are skipped and showEvent or the refresh catches up.
    if (isVisible() || !window()->isVisible()) sync();
  });
  form.addRefreshHandler([this] { sync(); });
  // Brings the widgets in line with the core before the first tick or refresh.
  sync();
}

TextGridView* CalibrationPage::addGrid(link::TextGrid& grid, const char* name, std::vector<int> widths,
                                       int rowHeight, bool (*editableAt)(int column, int row)) {
  auto* model = new TextGridModel(grid, this);
  model->setEditable(true); // the view offers editing; a click decides whether the model takes it
  auto* view = new TextGridView(model, std::move(widths), rowHeight, this);
  view->setObjectName(QString::fromLatin1(name));
  // After construction the model refuses edits until a press; each press sets editability from the
  // cell's predicate. Example for SG_VKB: a press at column 4, row 3 allows typing, while column
  // 2, row 3 or any cell of row 0 does not.
  model->setEditable(false);
  connect(view, &QAbstractItemView::pressed, this,
          [model, editableAt](const QModelIndex& index) { model->setEditable(editableAt(index.column(), index.row())); });
  // Custom policy, so customContextMenuRequested fires and addVoltageMenu and addCurrentMenu can
  // show their own menus.
  view->setContextMenuPolicy(Qt::CustomContextMenu);
  return view;
}

QPushButton* CalibrationPage::addButton(const char* name, const QString& caption, void (CalibrationPage::*handler)()) {
  auto* button = new QPushButton(caption, this);
  button->setObjectName(QString::fromLatin1(name));
  connect(button, &QPushButton::clicked, this, handler);
  // Kept so sync can enable or disable all six buttons together.
  buttons_.push_back(button);
  return button;
}

void CalibrationPage::addVoltageMenu() {
  // Parented to the grid view, so the menu is deleted along with it.
  auto* menu = new QMenu(voltage_);
  menu->setObjectName(QStringLiteral("PM_VKB"));
  QAction* defaults = menu->addAction(QStringLiteral(BMS_TR("载入默认K值(10000)    ")));
  defaults->setObjectName(QStringLiteral("PM_VKB_Default"));
  QAction* copy = menu->addAction(QStringLiteral(BMS_TR("上传K赋给下载K    ")));
  copy->setObjectName(QStringLiteral("PM_VKB_Copy"));
  connect(defaults, &QAction::triggered, this,
          [this] { act([this] { cal::loadDefaultVoltageGains(state_.calibration().grids); }); });
  connect(copy, &QAction::triggered, this,
          [this] { act([this] { cal::copyReadVoltageGains(state_.calibration().grids); }); });
  connect(voltage_, &QWidget::customContextMenuRequested, menu,
          [this, menu](const QPoint& at) { menu->popup(voltage_->viewport()->mapToGlobal(at)); });
}

void CalibrationPage::addCurrentMenu(TextGridView* view) {
  auto* menu = new QMenu(view);
  menu->setObjectName(view->objectName() + QStringLiteral("_Menu"));
  QAction* defaults = menu->addAction(QStringLiteral(BMS_TR("载入默认KB(10000/0)    ")));
  defaults->setObjectName(view->objectName() + QStringLiteral("_Default"));
  QAction* copy = menu->addAction(QStringLiteral(BMS_TR("上传KB赋给下载KB    ")));
  copy->setObjectName(view->objectName() + QStringLiteral("_Copy"));
  // Both act on the grid of the module's layout.
  auto current = [this](void (*action)(cal::CalibrationGrids&, cal::Layout)) {
    // When the module has reported no recognised layout, the entry does nothing at all: no core
    // call and no refresh.
    const auto layout = cal::layoutOf(state_.linkState().kbLayout);
    if (layout) act([this, action, layout] { action(state_.calibration().grids, *layout); });
  };
  connect(defaults, &QAction::triggered, this, [current] { current(&cal::loadDefaultCurrentValues); });
  connect(copy, &QAction::triggered, this, [current] { current(&cal::copyReadCurrentValues); });
  connect(view, &QWidget::customContextMenuRequested, menu,
          [view, menu](const QPoint& at) { menu->popup(view->viewport()->mapToGlobal(at)); });
}

// Every user action ends in the form's refresh, so each refresh handler runs once the core call
// returns.
template <typename F> void CalibrationPage::act(F&& handler) {
  handler();
  form_.refresh(); // syncs this page too
}

void CalibrationPage::onReadKb() { act([this] { state_.calibration().readCoefficients(); }); }
void CalibrationPage::onWriteKb() { act([this] { state_.calibration().writeCoefficients(); }); }
void CalibrationPage::onSampleVoltage() { act([this] { state_.calibration().sampleVoltage(); }); }
void CalibrationPage::onSampleCurrent() { act([this] { state_.calibration().sampleCurrent(); }); }
void CalibrationPage::onComputeVoltage() { act([this] { state_.calibration().computeVoltageGains(); }); }
void CalibrationPage::onComputeCurrent() { act([this] { state_.calibration().computeCurrentCoefficients(); }); }

bool CalibrationPage::pageOnScreen() const {
  // False when the form has no page control; otherwise true only while the current tab index
  // equals app::Page::Adjust.
  const QTabWidget* pages = form_.pageControl();
  return pages && pages->currentIndex() == static_cast<int>(app::Page::Adjust);
}

void CalibrationPage::onLoadFile() {
  // Loading also needs a known coefficient layout; a cancelled dialog returns no path and leaves
  // everything unchanged.
  if (!pageOnScreen() || !cal::layoutOf(state_.linkState().kbLayout)) return;
  const auto path = dialogs_.chooseOpenFile(BMS_TR("Load KB"), kKbFilter, state_.folders().kb());
  if (!path) return;
  // Capturing path by reference holds because act runs the lambda before returning.
  act([this, &path] { state_.calibration().loadFile(*path); });
}

void CalibrationPage::onSaveFile() {
  if (!pageOnScreen() || !cal::layoutOf(state_.linkState().kbLayout)) return;
  auto path = dialogs_.chooseSaveFile(BMS_TR("Save"), kKbFilter, state_.folders().kb());
  if (!path) return;
  // ".kb" is added only when the chosen name has no extension: "pack" becomes "pack.kb", while
  // "pack.txt" is kept as typed.
  if (!path->has_extension()) path->replace_extension(".kb");
  act([this, &path] { state_.calibration().saveFile(*path); });
}

void CalibrationPage::showEvent(QShowEvent* event) {
  // Syncs before the page appears, so one that skipped ticks while behind another tab shows the
  // current state.
  sync();
  QWidget::showEvent(event);
}

void CalibrationPage::sync() {
  app::CalibrationWiring& wiring = state_.calibration();
  // The text is set only when it differs, so an unchanged field keeps its cursor and selection
  // through every tick.
  if (const QString gain = qs(wiring.grids.temperatureGain); temperatureGain_->text() != gain) {
    const QSignalBlocker quiet(temperatureGain_);
    temperatureGain_->setText(gain);
  }

  // The grid of the layout the module last reported.
  if (const auto layout = cal::layoutOf(state_.linkState().kbLayout)) {
    const bool six = *layout == cal::Layout::SixPoint;
    // Acts only when the shown grid is the wrong one: with a six-point layout and SG_CKB hidden,
    // isHidden() equals six and the grids swap; otherwise nothing changes.
    if (sixPoint_->isHidden() == six) {
      sixPoint_->setVisible(six);
      fivePoint_->setVisible(!six);
    }
  }

  const link::Message charge = cal::deviationText(wiring.lastFit.charge);
  const link::Message discharge = cal::deviationText(wiring.lastFit.discharge);
  // An empty deviation text, as before any fit, leaves the label empty and hidden.
  chargeDeviation_->setText(charge.empty() ? QString() : shown(BMS_TR("CHG.: ")) + shown(charge));
  dischargeDeviation_->setText(discharge.empty() ? QString() : shown(BMS_TR("DISCHG.: ")) + shown(discharge));
  chargeDeviation_->setVisible(!charge.empty());
  dischargeDeviation_->setVisible(!discharge.empty());

  // Neither query may be disturbed by another exchange.
  const bool free = !state_.automaticQuery && !wiring.adcAutomaticQuery;
  for (QPushButton* button : buttons_) button->setEnabled(free);
  temperatureGain_->setEnabled(free);
}

} // namespace bms::ui

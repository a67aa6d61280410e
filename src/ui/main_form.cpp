#include "ui/main_form.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/app_texts.h"
#include "app/edition.h"
#include "app/window_placement.h"
#include "link/message.h"
#include "link/port_settings.h"
#include "link/private_profile.h"
#include "ui/about_box.h"
#include "ui/adc_page.h"
#include "ui/alarm_page.h"
#include "ui/auto_query_page.h"
#include "ui/calibration_page.h"
#include "ui/chart_pages.h"
#include "ui/comm_form.h"
#include "ui/eliding_label.h"
#include "ui/frame_recording.h"
#include "ui/language_menu.h"
#include "ui/log_view.h"
#include "ui/qt_dialogs.h"
#include "ui/message_text.h"
#include "ui/qt_text.h"
#include "ui/telemetry_pages.h"
#include "ui/tool_images.h"
#include "ui/version_group.h"
#include "ui/window_language.h"

namespace bms::ui {

static_assert(MainForm::kFrameArrivingMs + MainForm::kPollTickMs < link::Receiver::kStaleAfterMs,
              "a part left to the port is read before it could be judged stale");

namespace {

using app::Control;
using app::Page;

constexpr std::size_t idx(Control c) { return static_cast<std::size_t>(c); }
constexpr std::size_t idx(Page p) { return static_cast<std::size_t>(p); }

// The size of a first start on a screen large enough; room kept for the title bar and borders,
// which are not known before the window is shown.
constexpr int kPreferredWidth = 1280;
constexpr int kPreferredHeight = 720;
constexpr int kFrameAllowanceWidth = 8;
constexpr int kFrameAllowanceHeight = 32;

// Shown by the edition label until an edition of 0 or 1 names it.
constexpr std::string_view kEditionDesignCaption = "----";

// "Reconnect automatically" of the port dialog, in section CommSeting of ParaSeting.ini.
constexpr std::string_view kReconnectKey = "AutoReconnect";

void setFace(QToolButton* button, const link::ButtonFace& face) {
  button->setText(tx(face.caption));
  if (button->property("imageIndex").toInt() != face.image || button->icon().isNull()) {
    button->setIcon(toolImage(face.image));
    button->setProperty("imageIndex", face.image);
  }
}

// Tool tips of the buttons whose faces the state sets (they translate their own texts).
constexpr std::string_view kPortTip = BMS_TR("Opens or closes the port chosen under Port Setting");
constexpr std::string_view kLoginTip = BMS_TR("Logs in to or out of the module at the selected address");
constexpr std::string_view kSingleConvertTip = BMS_TR("Switches between one module and parallel polling of the bus");

void setTip(QWidget* widget, std::string_view tip) {
  if (const QString text = tx(tip); widget->toolTip() != text) widget->setToolTip(text);
}

// Black text on light backgrounds, white on dark ones.
QColor textOn(const QColor& background) { return background.lightness() > 140 ? Qt::black : Qt::white; }

} // namespace

MainForm::MainForm(app::AppFolders folders, const link::Clock& clock, app::Dialogs* dialogs, QWidget* parent)
    : QMainWindow(parent),
      ownDialogs_(dialogs ? nullptr : std::make_unique<QtDialogs>(this)),
      dialogs_(dialogs ? *dialogs : *ownDialogs_),
      clock_(clock),
      backend_(clock),
      state_(std::move(folders), clock, backend_, dialogs_), recovery_(state_.linkStack(), clock) {
  setObjectName(QStringLiteral("MainForm"));
  setProperty(kOwnText, true); // the title says the state: showWindowStatus() keeps it
  setWindowTitle(qs(app::text::kTitle));
  resize(kPreferredWidth, kPreferredHeight);

  buildToolBar();
  buildMenus();
  buildPages();
  buildStatusBar();
  telemetryPages_ = new TelemetryPages(*this, dialogs_);
  new ChartPages(*this, dialogs_);
  new AlarmPage(*this, dialogs_, pageContent(app::Page::HisAlarm));
  new AutoQueryPage(*this, pageContent(app::Page::AutoQuery));
  new VersionGroup(*this, pageContent(app::Page::Monitor));
  new CalibrationPage(*this, dialogs_, pageContent(app::Page::Adjust));
  new AdcPage(*this, dialogs_, pageContent(app::Page::Tadc));

  backend_.onReceive = [this](std::span<const std::uint8_t> bytes) { onReceive(bytes); };
  backend_.onLost = [this](const link::Message& reason) { onPortLost(reason); };
  backend_.wantedBytes = [this] { return state_.linkStack().inbound.receiver().bytesToWhole(); };
  backend_.onNote = [this](const std::string& text) { state_.linkStack().info.note(text, link::colour::kFailure); };
  backend_.onRefused = [this](const std::string& why) { recovery_.refused(why); };
  recovery_.reopen = [this] {
    backend_.findSameAdapter = true;
    auto error = state_.session().openPort();
    backend_.findSameAdapter = false;
    return error;
  };
  recovery_.running = [this] {
    std::vector<std::string> names;
    if (state_.polling.allQuery) names.push_back("parallel polling");
    if (state_.polling.cycQuery) names.push_back("cyclic query");
    if (state_.polling.autoQuery) names.push_back("automatic query");
    if (state_.calibration().adcAutomaticQuery) names.push_back("automatic ADC");
    return names;
  };
  state_.status().onChange = [this] { showStatus(); };
  showStatus(); // hidden until the first message

  tick_.setTimerType(Qt::PreciseTimer);
  tick_.setInterval(kPollTickMs);
  connect(&tick_, &QTimer::timeout, this, &MainForm::pollTick);
  state_.hooks.startPollTick = [this] {
    ticksRideAnswers_ = false;
    tick_.start(kPollTickMs);
    return tick_.isActive() && tick_.timerId() > 0 ? tick_.timerId() : 0;
  };
  state_.hooks.stopPollTick = [this](int) { tick_.stop(); };
  state_.hooks.capturePath = [this] { return backend_.capturePath(); };

  databaseTimer_.setObjectName(QStringLiteral("DatabaseTimer"));
  databaseTimer_.setInterval(kDatabaseTickMs);
  connect(&databaseTimer_, &QTimer::timeout, this, [this] { state_.databaseTick(); });
}

MainForm::~MainForm() {
  tick_.stop();
  databaseTimer_.stop();
  state_.status().onChange = nullptr;
  backend_.onReceive = nullptr;
  backend_.onLost = nullptr;
  backend_.wantedBytes = nullptr;
  backend_.onNote = nullptr;
  backend_.close();
  // The widgets go first, while the state they show and their handlers use still exists.
  const QList<QWidget*> widgets = findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
  for (QWidget* widget : widgets) disconnect(widget, nullptr, this, nullptr);
  qDeleteAll(widgets);
}

void MainForm::start() {
  state_.startUp();
  languageMenu_->applyStored();
  recovery_.enabled = link::PrivateProfile(state_.folders().settingsFile()).readInt(link::PortSettings::kSection, kReconnectKey, 1) != 0;
  databaseTimer_.start(); // the database is open from here on
  commForm_ = new CommForm(
      [this](const QString& port, const QString& baud) { return confirmPortSettings(port, baud); },
      state_.session().settings.baud, this);
  commForm_->onOpenFailed = [this](const link::Message& error) { dialogs_.inform(error); };
  commForm_->setReconnect(recovery_.enabled);
  commForm_->onReconnectChanged = [this](bool on) {
    recovery_.enabled = on;
    if (!on) recovery_.stop();
    link::PrivateProfile settings(state_.folders().settingsFile());
    settings.write(link::PortSettings::kSection, kReconnectKey, on ? "1" : "0");
    settings.save();
  };
  commForm_->chooseCapture = [this]() -> std::optional<QString> {
    const auto file = dialogs_.chooseOpenFile(BMS_TR("Replay a frame capture"), BMS_TR("Frame capture|*.capture"),
                                              state_.folders().application());
    if (!file) return std::nullopt;
    return QString::fromStdString(file->string());
  };
  aboutBox_ = new AboutBox(this);
  refresh(true);
  place();
}

void MainForm::place() {
  const link::PrivateProfile settings(state_.folders().settingsFile());
  const auto stored = app::readPlacement(settings);
  QScreen* target = stored ? QGuiApplication::screenAt(QPoint(stored->rect.x, stored->rect.y)) : nullptr;
  if (!target) target = screen() ? screen() : QGuiApplication::primaryScreen();
  if (!target) return;
  const QRect area = target->availableGeometry();
  const app::WindowPlacement p = app::placeWithin(
      stored,
      {area.x(), area.y(), area.width() - kFrameAllowanceWidth, area.height() - kFrameAllowanceHeight},
      kPreferredWidth, kPreferredHeight);
  resize(p.rect.width, p.rect.height);
  move(p.rect.x, p.rect.y);
  openMaximized_ = p.maximized;
}

void MainForm::showPlaced() {
  if (openMaximized_)
    showMaximized();
  else
    show();
}

void MainForm::keepPlacement() const {
  link::PrivateProfile settings(state_.folders().settingsFile());
  if (settings.problem()) return; // a file that could not be read is left as it is
  const QRect normal = isMaximized() || isFullScreen() ? normalGeometry() : geometry();
  const QPoint frame = isMaximized() || isFullScreen() ? normal.topLeft() - (geometry().topLeft() - pos()) : pos();
  app::writePlacement(settings, {{frame.x(), frame.y(), normal.width(), normal.height()}, isMaximized()});
  settings.save();
}

// ---- building -------------------------------------------------------------------------------

MainForm::Bound MainForm::addToolButton(const QString& name, const QString& caption, int image) {
  auto* button = new QToolButton(toolBar_);
  button->setObjectName(name);
  button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  button->setAutoRaise(true);
  button->setMinimumWidth(72);
  // A fixed caption: translated with the others when the window is shown.
  button->setText(caption);
  button->setIcon(toolImage(image));
  button->setProperty("imageIndex", image);
  QAction* action = toolBar_->addWidget(button);
  action->setObjectName(name + QStringLiteral("_Action"));
  return {action, button};
}

void MainForm::buildToolBar() {
  toolBar_ = addToolBar(QStringLiteral("Tools"));
  toolBar_->setObjectName(QStringLiteral("ToolBar1"));
  toolBar_->setMovable(false);
  toolBar_->setFloatable(false);
  toolBar_->setIconSize(QSize(32, 32));
  toolBar_->toggleViewAction()->setEnabled(false);

  // Captions and images of the first three follow the state (refresh).
  const Bound port = addToolButton(QStringLiteral("TB_COMSwitch"), QString(), 0);
  const Bound login = addToolButton(QStringLiteral("TB_LOG"), QString(), 0);
  const Bound single = addToolButton(QStringLiteral("TB_SingleConvert"), QString(), 0);
  bound_[idx(Control::TbLoad)] = addToolButton(QStringLiteral("TB_Load"), QStringLiteral(BMS_TR("Load Data")), image::kLoad);
  bound_[idx(Control::TbSave)] = addToolButton(QStringLiteral("TB_Save"), QStringLiteral(BMS_TR("Save Data")), image::kSave);
  const Bound exit = addToolButton(QStringLiteral("TB_Exit"), QStringLiteral(BMS_TR("Exit")), image::kExit);
  portButton_ = static_cast<QToolButton*>(port.widget);
  loginButton_ = static_cast<QToolButton*>(login.widget);
  singleConvertButton_ = static_cast<QToolButton*>(single.widget);
  // refresh() sets the faces of these three, in the window's language.
  for (QToolButton* b : {portButton_, loginButton_, singleConvertButton_}) b->setProperty(kOwnText, true);
  bound_[idx(Control::TbLog)] = login;
  bound_[idx(Control::TbSingleConvert)] = single;
  bound_[idx(Control::TbLoad)].widget->setToolTip(QStringLiteral(BMS_TR("Loads calibration coefficients from a .kb file")));
  bound_[idx(Control::TbSave)].widget->setToolTip(QStringLiteral(BMS_TR("Saves the calibration coefficients to a .kb file")));
  exit.widget->setToolTip(QStringLiteral(BMS_TR("Closes the program")));

  connect(portButton_, &QToolButton::clicked, this, &MainForm::onPortButton);
  connect(loginButton_, &QToolButton::clicked, this, &MainForm::onLoginButton);
  connect(singleConvertButton_, &QToolButton::clicked, this, &MainForm::onSingleConvert);
  connect(static_cast<QToolButton*>(exit.widget), &QToolButton::clicked, this, &QWidget::close);

  toolBar_->addSeparator();
  auto* addressLabel = new QLabel(QStringLiteral(BMS_TR(" Address: ")), toolBar_);
  toolBar_->addWidget(addressLabel);
  addressBox_ = new QComboBox(toolBar_);
  addressBox_->setObjectName(QStringLiteral("CB_ModuleAddr"));
  addressBox_->setView(new QListView(addressBox_));
  for (int a = 0; a <= kMaxAddress; ++a) addressBox_->addItem(QString::number(a));
  // 64 and 65 exist only for the poll scheduler: hidden from the list and skipped by the keys.
  auto* model = qobject_cast<QStandardItemModel*>(addressBox_->model());
  auto* list = qobject_cast<QListView*>(addressBox_->view());
  for (int a = kListedAddresses; a <= kMaxAddress; ++a) {
    if (model) model->item(a)->setEnabled(false);
    if (list) list->setRowHidden(a, true);
  }
  addressBox_->setMaxVisibleItems(16);
  addressBox_->setToolTip(QStringLiteral(BMS_TR("The address of the module that requests go to")));
  connect(addressBox_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (!applying_ && index >= 0) state_.linkState().selectedAddress = index;
  });
  toolBar_->addWidget(addressBox_);

  allQuery_ = new QCheckBox(QStringLiteral(BMS_TR("Execute")), toolBar_);
  allQuery_->setObjectName(QStringLiteral("PC_All_Query"));
  allQuery_->setToolTip(QStringLiteral(BMS_TR("Polls the modules saved on Parameter Setting, one after another")));
  bound_[idx(Control::PcAllQuery)] = {toolBar_->addWidget(allQuery_), allQuery_};

  toolBar_->addSeparator();
  editionLabel_ = new QLabel(qs(kEditionDesignCaption), toolBar_);
  editionLabel_->setObjectName(QStringLiteral("Version1"));
  editionLabel_->setProperty(kOwnText, true);
  QFont bold = editionLabel_->font();
  bold.setBold(true);
  bold.setPointSizeF(bold.pointSizeF() * 1.3);
  editionLabel_->setFont(bold);
  editionLabel_->setMinimumWidth(48);
  editionLabel_->setAlignment(Qt::AlignCenter);
  toolBar_->addWidget(editionLabel_);
  toolBar_->addSeparator();

  auto* hint = new QLabel(QStringLiteral(BMS_TR(" Hint: ")), toolBar_);
  hint->setObjectName(QStringLiteral("L_Hint"));
  toolBar_->addWidget(hint);
  statusLabel_ = new ElidingLabel(toolBar_);
  statusLabel_->setObjectName(QStringLiteral("L_Info"));
  statusLabel_->setProperty(kOwnText, true);
  statusLabel_->setTextFormat(Qt::PlainText);
  // The hint elides where the tool bar cuts it; its tool tip holds the whole text.
  statusLabel_->setMinimumWidth(160);
  statusLabel_->setMargin(4);
  statusLabel_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  statusAction_ = toolBar_->addWidget(statusLabel_);
}

void MainForm::buildMenus() {
  QMenuBar* bar = menuBar();
  QAction* setCom = bar->addAction(QStringLiteral(BMS_TR("Port Setting(&P)")));
  setCom->setObjectName(QStringLiteral("M_SetCOM"));
  connect(setCom, &QAction::triggered, this, &MainForm::onPortSettings);

  QMenu* versionMenu = bar->addMenu(QStringLiteral(BMS_TR("Version Setting(&V)")));
  versionMenu->setObjectName(QStringLiteral("M_Versionset"));
  QAction* item3U = versionMenu->addAction(qs(*app::edition::label(app::edition::k3U)));
  item3U->setObjectName(QStringLiteral("CustomItem2"));
  QAction* itemBms = versionMenu->addAction(qs(*app::edition::label(app::edition::kBms)));
  itemBms->setObjectName(QStringLiteral("CustomItem3"));
  connect(item3U, &QAction::triggered, this, [this] { onEdition(app::edition::k3U); });
  connect(itemBms, &QAction::triggered, this, [this] { onEdition(app::edition::kBms); });
  bound_[idx(Control::CustomItem2)] = {item3U, nullptr};
  bound_[idx(Control::CustomItem3)] = {itemBms, nullptr};

  QAction* convert = bar->addAction(QStringLiteral(BMS_TR("Convert Version(&C) ")));
  convert->setObjectName(QStringLiteral("M_ConvertEdition"));
  connect(convert, &QAction::triggered, this, &MainForm::onEngineering);
  bound_[idx(Control::MConvertEdition)] = {convert, nullptr};

  QAction* record = bar->addAction(QStringLiteral(BMS_TR("Record frames(&R)")));
  record->setObjectName(QStringLiteral("M_RecordFrames"));
  new FrameRecording(*this, dialogs_, record);

  languageMenu_ = new LanguageMenu(bar, state_.folders().settingsFile());

  QAction* help = bar->addAction(QStringLiteral(BMS_TR("About(&A)")));
  help->setObjectName(QStringLiteral("M_Help"));
  connect(help, &QAction::triggered, this, [this] {
    if (aboutBox_) aboutBox_->exec();
  });

  QAction* exit = bar->addAction(QStringLiteral(BMS_TR("Exit(&X)")));
  exit->setObjectName(QStringLiteral("M_Exit"));
  connect(exit, &QAction::triggered, this, &QWidget::close);
}

void MainForm::buildPages() {
  pages_ = new QTabWidget(this);
  pages_->setObjectName(QStringLiteral("PC_All"));
  for (Page page : app::kPages) {
    // Each page scrolls its content when the window is smaller than the content needs.
    auto* scroll = new QScrollArea(pages_);
    scroll->setObjectName(qs(app::pageName(page)));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    content->setObjectName(qs(app::pageName(page)) + QStringLiteral("_Content"));
    scroll->setWidget(content);
    pageContent_[idx(page)] = content;
    pages_->addTab(scroll, qs(app::pageCaption(page)));
  }
  connect(pages_, &QTabWidget::currentChanged, this, [this](int index) {
    if (!applying_ && index >= 0) state_.view().setActivePage(app::kPages[static_cast<std::size_t>(index)]);
  });
  auto* central = new QWidget(this);
  central->setObjectName(QStringLiteral("Central"));
  auto* column = new QVBoxLayout(central);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  banner_ = new QLabel(central);
  banner_->setObjectName(QStringLiteral("ReplayBanner"));
  banner_->setProperty(kOwnText, true);
  banner_->setTextFormat(Qt::PlainText);
  banner_->setAlignment(Qt::AlignCenter);
  banner_->setMargin(4);
  banner_->setStyleSheet(QStringLiteral("QLabel#ReplayBanner { background-color: #FFD54F; color: black; font-weight: bold; }"));
  banner_->setToolTip(QStringLiteral(BMS_TR("Records of a replay are shown but written to no record log or database")));
  banner_->hide();
  column->addWidget(banner_);
  column->addWidget(pages_, 1);
  setCentralWidget(central);
  buildInfoPage();
}

void MainForm::buildInfoPage() {
  QWidget* content = pageContent(Page::Info);
  content->setMinimumSize(640, 320);
  auto* split = new QSplitter(Qt::Horizontal, content);
  auto pane = [split](const QString& title, QWidget* view) {
    auto* group = new QGroupBox(title, split);
    auto* layout = new QVBoxLayout(group);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(view);
    split->addWidget(group);
  };
  infoView_ = new LogView(state_.infoLog().pane(), [this] { state_.infoLog().saveAndClear(); },
                          QStringLiteral("PM_SaveInfo"), split);
  infoView_->setObjectName(QStringLiteral("RE_Info"));
  commView_ = new LogView(state_.commLog().pane(), [this] { state_.commLog().saveAndClear(); },
                          QStringLiteral("PM_SaveCommData"), split);
  commView_->setObjectName(QStringLiteral("RE_CommData"));
  pane(QStringLiteral(BMS_TR("Information")), infoView_);
  pane(QStringLiteral(BMS_TR("Communication Data")), commView_);
  split->setStretchFactor(0, 1);
  split->setStretchFactor(1, 1);
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->addWidget(split);
}

void MainForm::buildStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName(QStringLiteral("StatusBar1"));
  for (std::size_t i = 0; i < statusPanels_.size(); ++i) {
    // Cut where the window is narrow, with "..." and the whole text as the tool tip.
    QLabel* panel = i < 2 ? new ElidingLabel(bar) : new QLabel(bar);
    panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setFrameShadow(QFrame::Sunken);
    panel->setProperty(kOwnText, true);
    panel->setTextFormat(Qt::PlainText);
    statusPanels_[i] = panel;
    if (i == 2) {
      recordPanel_ = new QLabel(bar);
      recordPanel_->setObjectName(QStringLiteral("RecordPanel"));
      recordPanel_->setProperty(kOwnText, true);
      recordPanel_->setTextFormat(Qt::PlainText);
      recordPanel_->setFrameShape(QFrame::StyledPanel);
      recordPanel_->setFrameShadow(QFrame::Sunken);
      recordPanel_->setStyleSheet(QStringLiteral("QLabel#RecordPanel { color: #C62828; font-weight: bold; }"));
      recordPanel_->hide();
      bar->addWidget(recordPanel_);
    }
    bar->addWidget(panel);
  }
  statusPanels_[2]->setText(tx(app::statusPanels(width()).panel2Text));
}

void MainForm::bindControl(app::Control control, QWidget* widget) {
  bound_[idx(control)] = {nullptr, widget};
  refresh();
}

// ---- handlers -------------------------------------------------------------------------------

void MainForm::onPortButton() {
  if (recovery_.active()) { // the button stops the trying
    recovery_.stop();
    refresh();
    return;
  }
  if (auto error = state_.session().togglePort()) dialogs_.inform(*error);
  refresh();
}

void MainForm::onLoginButton() {
  state_.session().toggleLogin();
  refresh();
}

void MainForm::onSingleConvert() { refresh(state_.toggleSingleParallel()); }

void MainForm::onEngineering() { refresh(state_.toggleEngineering()); }

void MainForm::onEdition(int edition) {
  state_.selectEdition(edition);
  refresh();
}

void MainForm::onPortSettings() {
  if (!commForm_) return;
  // The port in use, or the one stored; a first start without one offers the last port found.
  const link::PrivateProfile settings(state_.folders().settingsFile());
  const bool stored = settings.value(link::PortSettings::kSection, link::PortSettings::kPortKey).has_value();
  const QString current = stored || state_.linkState().portOpen ? qs(state_.session().settings.portName) : QString();
  commForm_->setPorts(PortBackend::availablePorts(), current);
  commForm_->exec();
  refresh();
}

std::optional<link::Message> MainForm::confirmPortSettings(const QString& port, const QString& baud) {
  const std::string portText = utf8(port);
  const std::string baudText = utf8(baud);
  // Stored first: a port that fails to open keeps the settings the user chose.
  link::PrivateProfile settings(state_.folders().settingsFile());
  link::PortSettings::write(settings, portText, baudText);
  settings.save();
  auto error = state_.session().reopenWith(link::PortSettings::fromDialog(portText, baudText));
  refresh();
  return error;
}

void MainForm::onReceive(std::span<const std::uint8_t> bytes) {
  receivedMs_ = clock_.monotonicMs();
  state_.receive(bytes);
  if (tick_.isActive()) {
    refreshAtTick();
    tickWithAnswer();
  } else {
    refresh(); // no tick to do it
  }
}

void MainForm::tickWithAnswer() {
  // Run from the event loop, not inside this receive: the tick reads the port itself.
  if (ticksRideAnswers_ && receivedMs_ >= nextTickMs_ && tick_.remainingTime() > 0) tick_.start(0);
}

void MainForm::scheduleTick(std::int64_t now, bool backToBack) {
  // The grid of due times is kept unless the tick ran a whole period late (held up): then, as a
  // periodic timer does, the missed ticks are dropped.
  nextTickMs_ = now - nextTickMs_ < kPollTickMs ? nextTickMs_ + kPollTickMs : now + kPollTickMs;
  ticksRideAnswers_ = backToBack;
  const int interval = backToBack ? static_cast<int>(std::max<std::int64_t>(0, nextTickMs_ + kTickSlackMs - now))
                                  : kPollTickMs;
  if (backToBack || tick_.interval() != kPollTickMs) tick_.start(interval);
}

void MainForm::onPortLost(const link::Message& reason) {
  if (!state_.linkState().portOpen) return; // reported once
  const bool sessionWasOpen = state_.linkState().sessionOpen;
  const int address = state_.linkState().selectedAddress;
  state_.session().portLost(reason);
  recovery_.portLost(sessionWasOpen, address, reason);
  refresh();
}

void MainForm::pollTick() {
  // What has arrived is read before a held partial frame is judged, and it is judged as of the
  // time before that read: after the process was held up, its rest may be waiting in the port.
  const std::int64_t beforeRead = clock_.monotonicMs();
  link::Receiver& receiver = state_.linkStack().inbound.receiver();
  // A device's frame still arriving is read whole when it can be: read at every tick, an answer
  // would come in pieces, each one more wake. Its part then counts as bytes that may be waiting.
  const bool frameArriving = backend_.deviceLine() && receiver.heldBytes() > 0 && receiver.bytesToWhole() > 1 &&
                             beforeRead - receivedMs_ < kFrameArrivingMs;
  if (frameArriving) {
    state_.telemetry().bytesMayWait();
  } else {
    backend_.pump();
    receiver.expire(beforeRead);
  }
  if (recovery_.active()) {
    recovery_.tick();
    if (!recovery_.active()) refresh(); // back: the port button's face
  }
  state_.pollTick();
  checkReplayEnd();
  for (const auto& handler : tickHandlers_) handler();
  // Polling back to back, bytes come at every tick: the window follows at most every kTickRefreshMs.
  const bool backToBack = state_.telemetry().lineSpeed() && state_.polling.allQuery;
  if (refreshDue_ && (!backToBack || clock_.monotonicMs() - refreshedMs_ >= kTickRefreshMs)) refresh();
  if (tick_.isActive()) scheduleTick(beforeRead, backToBack);
}

void MainForm::checkReplayEnd() {
  const link::ReplayPort& replay = backend_.replay();
  const bool ended = replay.isOpen() && replay.delivered() && state_.replaying();
  if (ended == replayEnded_) return;
  replayEnded_ = ended;
  if (ended) state_.endOfReplay();
  refresh(true);
}

void MainForm::setModuleAddress(int address) {
  if (address < 0 || address > kMaxAddress) return;
  state_.linkState().selectedAddress = address;
  refresh();
}

void MainForm::closeEvent(QCloseEvent* event) {
  if (!closed_) {
    closed_ = true;
    state_.close();
    keepPlacement();
    dialogs_.showWaiting(); // no later turn of the event loop shows them
  }
  event->accept();
}

void MainForm::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() != QEvent::LanguageChange || !languageMenu_) return;
  // The fixed texts follow by themselves (WindowLanguage); the texts the state decides are set anew.
  // The platform adds the application's name to a title that does not end with it: in its language.
  QGuiApplication::setApplicationDisplayName(tx(app::text::kTitle));
  statusPanels_[2]->setText(tx(app::statusPanels(width()).panel2Text));
  statusShown_.reset();
  showStatus();
  refresh();
}

void MainForm::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  const app::StatusPanels panels = app::statusPanels(width());
  for (std::size_t i = 0; i < statusPanels_.size(); ++i) statusPanels_[i]->setFixedWidth(panels.widths[i]);
}

// ---- state onto widgets ---------------------------------------------------------------------

void MainForm::showStatus() {
  const link::StatusLine& status = state_.status();
  // Every answer shows its result here, mostly the same as the one before: it is built anew only when
  // it changed (or the language did).
  StatusShown now{status.visible(), status.message(), status.colour()};
  if (statusShown_ == now) return;
  statusShown_ = std::move(now);
  statusLabel_->setFullText(status.visible() ? qs(link::StatusLine::kLead) + shown(status.message()) : QString());
  const QColor colour = toQColor(status.colour());
  // A style sheet, because the tool bar's style paints its own background behind palette colours.
  // Every answer shows its result here: a sheet set again, even the same, is parsed and applied again.
  const QString sheet = QStringLiteral("QLabel#L_Info { background-color: %1; color: %2; border-radius: 3px; }")
                            .arg(colour.name(), textOn(colour).name());
  if (statusLabel_->styleSheet() != sheet) statusLabel_->setStyleSheet(sheet);
  if (statusAction_->isVisible() != status.visible()) statusAction_->setVisible(status.visible());
}

void MainForm::applyView() {
  const app::ViewState& view = state_.view();
  for (std::size_t i = 0; i < app::kControlCount; ++i) {
    const Bound& b = bound_[i];
    const app::ControlView& c = view.control(static_cast<Control>(i));
    if (b.action) b.action->setVisible(c.visible);
    else if (b.widget) b.widget->setVisible(c.visible);
    if (b.widget) b.widget->setEnabled(c.enabled);
  }
  if (QWidget* query = bound_[idx(Control::BQuery)].widget; query && view.queryButtonPosition())
    query->move(view.queryButtonPosition()->left, view.queryButtonPosition()->top);
  setFace(singleConvertButton_, view.singleConvertFace());

  // QTabWidget lays itself out and repaints whole on every setTabVisible, changed or not.
  for (Page page : app::kPages) {
    const int index = static_cast<int>(idx(page));
    if (pages_->isTabVisible(index) != view.pageVisible(page)) pages_->setTabVisible(index, view.pageVisible(page));
  }
}

void MainForm::refresh(bool applyActivePage) {
  refreshDue_ = false;
  refreshedMs_ = clock_.monotonicMs();
  applying_ = true;
  setFace(portButton_, state_.session().portButton());
  setFace(loginButton_, state_.session().loginButton());
  setTip(portButton_, kPortTip);
  setTip(loginButton_, kLoginTip);
  setTip(singleConvertButton_, kSingleConvertTip);
  portButton_->setEnabled(state_.telemetry().controls.comSwitchEnabled || recovery_.active());
  applyView();
  if (telemetryPages_) telemetryPages_->sync();
  for (const auto& handler : refreshHandlers_) handler();
  const app::ViewState& view = state_.view();
  if (applyActivePage && view.activePage() && view.pageVisible(*view.activePage()))
    pages_->setCurrentIndex(static_cast<int>(idx(*view.activePage())));

  // Polling back to back moves the address on 60 times a second and more, faster than anyone reads
  // it, and each move repaints the box: it then follows at most every kAddressFollowMs.
  const int address = state_.linkState().selectedAddress;
  const std::int64_t now = clock_.monotonicMs();
  const bool backToBack = state_.telemetry().lineSpeed() && state_.polling.allQuery;
  if (address >= 0 && address <= kMaxAddress && addressBox_->currentIndex() != address &&
      (!backToBack || now - addressShownMs_ >= kAddressFollowMs)) {
    addressBox_->setCurrentIndex(address);
    addressShownMs_ = now;
  }
  if (const auto& label = state_.edition().label()) editionLabel_->setText(tx(*label));
  applying_ = false;

  // The page on the screen is the active page from here on.
  if (const int current = pages_->currentIndex(); current >= 0)
    state_.view().setActivePage(app::kPages[static_cast<std::size_t>(current)]);
  showWindowStatus();
}

void MainForm::showWindowStatus() {
  const bool open = state_.linkState().portOpen;
  const app::LineCondition line =
      recovery_.active() ? app::LineCondition::Reconnecting : open ? app::LineCondition::Open : app::LineCondition::Closed;
  const bool replay = state_.replaying() && backend_.replay().isOpen();
  if (!replay) replayEnded_ = false;
  app::WindowFacts facts = state_.windowFacts(line, replay ? backend_.replay().header().start : std::string(), replayEnded_);
  if (const link::FrameCapture* capture = backend_.capture(); capture && capture->running()) {
    facts.recordingFile = capture->path().string();
    facts.recordedBytes = capture->totalBytes();
  }
  const app::WindowStatus status = app::windowStatus(facts);

  // The information log names each replay once, so that what it shows afterwards reads as replayed.
  if (status.banner && replayNoted_ != facts.port) {
    replayNoted_ = facts.port;
    state_.infoLog().note(status.banner->text(), link::colour::kBlack);
  } else if (!status.banner) {
    replayNoted_.clear();
  }

  const QString sep = qs(app::status_text::kTitleSeparator);
  const QString lineText = shown(status.line) + sep + shown(status.mode);
  QString title = (status.banner ? shown(*status.banner) : shown(status.line)) + sep + shown(status.mode);
  if (!status.round.empty()) title += sep + shown(status.round);
  // The program's name last: the platform adds the application's name unless the title ends with it.
  title += sep + tx(app::text::kTitle);
  if (title != titleShown_) {
    titleShown_ = title;
    setWindowTitle(title);
  }
  const auto setPanel = [](QLabel* panel, const QString& text) {
    if (panel->text() == text) return;
    panel->setText(text);
    panel->setToolTip(text);
  };
  setPanel(statusPanels_[0], lineText);
  setPanel(statusPanels_[1], shown(status.round));
  setPanel(recordPanel_, shown(status.recording));
  recordPanel_->setVisible(!status.recording.empty());
  const QString banner = status.banner ? shown(*status.banner) : QString();
  if (banner_->text() != banner) banner_->setText(banner);
  banner_->setVisible(status.banner.has_value());
}

} // namespace bms::ui

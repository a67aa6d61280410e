// The telemetry pages inside the window on the simulated bus: a parallel poll of three modules
// colouring the run-state pictures, the detail dialog, automatic addressing and saving, and the
// query controls of both modes with their refusals and enable rules.

#include <QLineEdit>
#include <algorithm>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "app/telemetry_wiring.h"
#include "telemetry/telemetry_record.h"
#include "ui/battery_gauge_widget.h"
#include "ui/battery_picture.h"
#include "ui/module_detail_dialog.h"
#include "ui/module_number_box.h"
#include "ui/run_state_page.h"
#include "ui/telemetry_page.h"
#include "ui/text_grid_view.h"
#include "ui/widget_pixels.h"
#include "ui/telemetry_window_fixture.h"
#include "ui/shown_tooltip.h"

namespace bms::ui::test {
namespace {

// The colour a stored module record stands for, worked out here from its entries: the battery
// state's colour (the window colour for a state without one), then a non-zero alarm word, then a
// non-zero protection or failure word.
link::Colour expectedColour(const telemetry::ModuleRecord& r) {
  const auto& v = r.values;
  link::Colour c = link::colour::kSystemWindow;
  switch (v[32]) {
  case 0: c = 0xF1D2B4; break;
  case 1: c = 0x80D98D; break;
  case 2: c = 0xFFFFAA; break;
  case 4: c = 0x80FF00; break;
  default: break;
  }
  if (v[28] != 0) c = 0xFFD0FF;
  if (v[29] != 0 || v[30] != 0) c = 0x6A6AFF;
  return c;
}

TEST_F(TelemetryWindowTest, ParallelPollOfThreeModulesColoursTheirPictures) {
  startWindow();
  window->portBackend().simulatorBus().module(3)->faults().silent = true; // on the bus, never answers
  openPort();
  toParallel();
  addressAndSelect({1, 2, 3});
  EXPECT_EQ(find<QComboBox>("TSBS_SeqNum")->currentText(), "1");

  dialogs.questions.clear();
  dialogs.answers = {true};
  allQuery()->click();
  ASSERT_EQ(dialogs.questions.size(), 1u);
  EXPECT_EQ(dialogs.questions[0], "Please make sure the battery number and query cycle !");
  EXPECT_TRUE(allQuery()->isChecked());
  EXPECT_EQ(find<QTabWidget>("PC_All")->currentWidget()->objectName(), "TS_RunState");
  EXPECT_FALSE(button("TB_COMSwitch")->isEnabled());
  EXPECT_FALSE(button("TB_SingleConvert")->isEnabled());
  EXPECT_FALSE(page().onceQuery()->isEnabled());
  EXPECT_FALSE(page().cycQuery()->isEnabled());
  for (int slot : {0, 1, 2, 40}) {
    EXPECT_EQ(picture(slot)->gauge()->look(), (GaugeLook{link::colour::kWhite, link::colour::kLime, 0,
                                                         link::colour::kSystem3DLight}));
    EXPECT_EQ(picture(slot)->voltageLabel()->text(), "V ");
  }

  // Requests go to slots 0, 1, 2, 0, 1, 2, 0: at the seventh, slot 1 shows its answer to the fifth
  // and slot 2 has been lost since its first poll.
  ASSERT_TRUE(tickUntil([&] { return poll().sent == 6; }, 1200)) << poll().sent;
  EXPECT_EQ(find<QComboBox>("CB_ModuleAddr")->currentText(), "3"); // the silent module's address, at once
  ASSERT_TRUE(tickUntil([&] { return poll().sent == 7; }, 200)) << poll().sent;
  ASSERT_TRUE(tickUntil([&] { return state().telemetry().table.record(0).recordTime.size() > 0 &&
                                     state().linkState().parallelPoll == 0; }));

  const link::Colour yellow = link::colour::kYellow;
  EXPECT_EQ(picture(0)->gauge()->look().back, yellow);
  EXPECT_EQ(picture(0)->gauge()->look().bar, yellow);

  const telemetry::ModuleRecord& answered = state().telemetry().table.record(1);
  ASSERT_FALSE(answered.recordTime.empty());
  const link::Colour colour = expectedColour(answered);
  EXPECT_EQ(picture(1)->gauge()->look(), (GaugeLook{colour, link::colour::kLime, answered.values[33], colour}));
  EXPECT_EQ(picture(1)->voltageLabel()->text(), QStringLiteral("V  %1mV").arg(answered.values[1]));
  EXPECT_EQ(picture(1)->currentLabel()->text(), QStringLiteral("I  %1mA").arg(answered.values[18]));

  const link::Colour lost = telemetry::state_colour::kCommLost;
  EXPECT_EQ(picture(2)->gauge()->look(), (GaugeLook{lost, lost, 0, lost}));
  EXPECT_TRUE(state().telemetry().table.record(2).recordTime.empty());
  EXPECT_TRUE(shownTooltip(picture(2)).contains("requests 2, answers 0, timeouts 2")) << shownTooltip(picture(2)).toStdString();
  EXPECT_TRUE(shownTooltip(picture(1)).contains("requests 2, answers 2, timeouts 0")) << shownTooltip(picture(1)).toStdString();
  for (int slot = 3; slot < 64; ++slot) ASSERT_EQ(picture(slot)->gauge()->look().back, link::colour::kWhite) << slot;

  // What the screen shows: the colours themselves, the window colour from the palette.
  for (int slot : {1, 2}) {
    BatteryGaugeWidget* g = picture(slot)->gauge();
    g->setShowText(false);
    const GaugeLook look = g->look();
    const QColor back = look.back == link::colour::kSystemWindow ? g->palette().color(QPalette::Base) : rgb(look.back);
    // The top of the body shows the back colour unless the bar reaches it.
    const QColor top = !g->barRect().isEmpty() && g->barRect().top() <= g->bodyRect().top() + 1 ? rgb(look.bar) : back;
    EXPECT_EQ(pixel(g, QPoint(g->bodyRect().center().x(), g->bodyRect().top() + 1)), top) << slot;
    EXPECT_EQ(pixel(g, g->capRect().center() + QPoint(0, 1)), back) << slot;
    if (look.progress > 0) {
      EXPECT_EQ(pixel(g, QPoint(g->barRect().center().x(), g->bodyRect().bottom() - 1)), rgb(look.bar)) << slot;
    }
  }

  allQuery()->click(); // stop: the last picture stays
  EXPECT_FALSE(allQuery()->isChecked());
  EXPECT_TRUE(button("TB_COMSwitch")->isEnabled());
  EXPECT_EQ(picture(2)->gauge()->look().back, lost);
  const int sent = poll().sent;
  tickUntil([] { return false; }, 250);
  EXPECT_EQ(poll().sent, sent);
}

// A module that answers the poll with 0x83 (no serial number) is shown but never stored: the
// information log says why once, and its picture's tool tip says so with the count.
TEST_F(TelemetryWindowTest, AModuleAnsweringWithoutItsSerialNumberIsExplainedOnce) {
  startWindow();
  openPort();
  toParallel();
  addressAndSelect({1, 2});
  window->portBackend().simulatorBus().module(2)->setSerialReply(false);
  dialogs.answers = {true};
  allQuery()->click();
  ASSERT_TRUE(tickUntil([&] { return state().telemetry().statistics.slot(1).plainAnswers >= 2; }, 1500));

  const QString info = text("RE_Info");
  const QString note = QString::fromStdString(app::polling_hint::plainAnswer(2));
  EXPECT_EQ(info.count(note), 1) << info.toStdString();
  EXPECT_FALSE(info.contains(QString::fromStdString(app::polling_hint::plainAnswer(1))));
  EXPECT_TRUE(state().telemetry().table.record(1).recordTime.empty()) << "never stored";
  EXPECT_TRUE(shownTooltip(picture(1)).contains("answers without serial number (0x83) ")) << shownTooltip(picture(1)).toStdString();
  EXPECT_FALSE(shownTooltip(picture(0)).contains("0x83")) << shownTooltip(picture(0)).toStdString();
  allQuery()->click();
}

// Polling back to back moves the address on with every answer, faster than anyone reads it: the
// box follows at most every kAddressFollowMs, and shows the address polled last once polling stops.
TEST_F(TelemetryWindowTest, AtLineSpeedTheAddressBoxFollowsAtABoundedRate) {
  startWindow();
  openPort();
  toParallel();
  settings().lineSpeed()->setChecked(true);
  addressAndSelect({1, 2, 3});
  dialogs.answers = {true};
  allQuery()->click();
  ASSERT_TRUE(state().telemetry().lineSpeed());

  auto* box = find<QComboBox>("CB_ModuleAddr");
  int moves = 0;
  std::int64_t lastMoveMs = -1, shortestGapMs = 1 << 30;
  QObject::connect(box, &QComboBox::currentIndexChanged, box, [&] {
    if (lastMoveMs >= 0) shortestGapMs = std::min(shortestGapMs, clock.ms - lastMoveMs);
    lastMoveMs = clock.ms;
    ++moves;
  });
  const int sentBefore = poll().sent;
  ASSERT_TRUE(tickUntil([&] { return poll().sent >= sentBefore + 100; }, 2000)) << poll().sent;
  EXPECT_GE(moves, 2);
  EXPECT_LT(moves, 100 / 2);
  EXPECT_GE(shortestGapMs, MainForm::kAddressFollowMs);

  allQuery()->click();
  ASSERT_FALSE(allQuery()->isChecked());
  EXPECT_TRUE(tickUntil([&] { return box->currentIndex() == state().linkState().selectedAddress; }, 20));
}

// Polling back to back, answers wake the window every few ms: a due tick runs in the wake of an
// answer, the timer waits a little longer for one, and late ticks keep their 10 ms grid.
TEST_F(TelemetryWindowTest, AtLineSpeedADueTickRunsInTheWakeOfAnAnswer) {
  startWindow();
  openPort();
  toParallel();
  settings().lineSpeed()->setChecked(true);
  addressAndSelect({1, 2});
  dialogs.answers = {true};
  allQuery()->click();
  ASSERT_TRUE(state().telemetry().lineSpeed());
  int ticks = 0;
  window->addTickHandler([&] { ++ticks; });
  const QTimer& timer = window->pollTimer();
  const std::uint8_t noise[] = {0x00};

  clock.ms += MainForm::kPollTickMs;
  window->pollTick();
  ASSERT_EQ(timer.interval(), MainForm::kPollTickMs + MainForm::kTickSlackMs);
  window->portBackend().onReceive(noise); // before the next tick is due
  EXPECT_EQ(timer.interval(), MainForm::kPollTickMs + MainForm::kTickSlackMs);

  clock.ms += MainForm::kPollTickMs;
  window->portBackend().onReceive(noise);
  EXPECT_EQ(timer.interval(), 0);
  const int before = ticks;
  for (int i = 0; i < 100 && ticks == before; ++i) QTest::qWait(5);
  EXPECT_EQ(ticks, before + 1);
  EXPECT_EQ(timer.interval(), MainForm::kPollTickMs + MainForm::kTickSlackMs);

  // Each tick 7 ms late: the next is due 3 ms after it, not 10.
  for (int i = 0; i < 20; ++i) {
    clock.ms += MainForm::kPollTickMs + (i == 0 ? 7 : 0);
    window->pollTick();
    ASSERT_EQ(timer.interval(), MainForm::kPollTickMs - 7 + MainForm::kTickSlackMs) << i;
  }
  // Held up a while: the missed ticks are dropped, the grid starts again.
  clock.ms += 100;
  window->pollTick();
  EXPECT_EQ(timer.interval(), MainForm::kPollTickMs + MainForm::kTickSlackMs);

  allQuery()->click();
  ASSERT_FALSE(allQuery()->isChecked());
  window->pollTick();
  EXPECT_EQ(timer.interval(), MainForm::kPollTickMs);
}

TEST_F(TelemetryWindowTest, AClickOpensTheDetailOfAModuleWithARecordOnly) {
  startWindow();
  window->portBackend().simulatorBus().module(3)->faults().silent = true;
  openPort();
  toParallel();
  addressAndSelect({1, 2, 3});
  dialogs.answers = {true};
  allQuery()->click();
  // Requests to slots 0, 1, 2, 0: slot 0 is yellow again, slot 1 coloured, slot 2 lost.
  ASSERT_TRUE(tickUntil([&] { return poll().sent == 4; }, 800));
  ASSERT_EQ(picture(2)->gauge()->look().back, telemetry::state_colour::kCommLost);

  struct Seen {
    bool shown = false;
    QString title, battery;
  };
  auto click = [&](int slot) {
    Seen seen;
    QTimer::singleShot(0, [&] {
      ModuleDetailDialog* d = pages().detailDialog();
      seen.shown = d->isVisible();
      seen.title = d->windowTitle();
      seen.battery = d->grid()->model()->index(1, 1).data().toString();
      d->reject();
    });
    QTest::mouseClick(picture(slot)->gauge(), Qt::LeftButton);
    QApplication::processEvents(); // when no dialog came up, the timer fires here
    return seen;
  };
  for (int slot : {0, 1}) {
    const QString battery = QString::number(state().telemetry().table.record(slot).values[1]);
    const Seen seen = click(slot);
    ASSERT_TRUE(seen.shown) << slot;
    EXPECT_EQ(seen.title, QStringLiteral("Module [%1]   Serial Number:  SIM-BMS-%2").arg(slot + 1).arg(slot + 1, 12, 10, QLatin1Char('0')));
    EXPECT_EQ(seen.battery, battery) << slot;
  }
  for (int slot : {2, 5}) EXPECT_FALSE(click(slot).shown) << slot; // lost, never polled
}

TEST_F(TelemetryWindowTest, AutomaticAddressingTicksTheAnsweringModulesAndSavingSelectsTheFirst) {
  startWindow();
  openPort();
  toParallel();
  settings().box(20)->click(); // unticked by the run
  dialogs.answers = {true};
  settings().autoAddress()->click();
  ASSERT_EQ(dialogs.questions.size(), 1u);
  EXPECT_FALSE(settings().box(20)->isChecked());
  EXPECT_FALSE(settings().autoAddress()->isEnabled());
  ASSERT_TRUE(tickUntil([&] { return !state().telemetry().addressing.running(); }, 3000));
  for (int n = 1; n <= 64; ++n) EXPECT_EQ(settings().box(n)->isChecked(), n <= 8) << n;
  EXPECT_EQ(messages().back(), " battery quantity is  8PCS ，Please make sure the battery number!");
  EXPECT_TRUE(settings().sendPane()->toPlainText().startsWith("M_send\n1\nOK\n2\nOK"));
  EXPECT_TRUE(settings().receivePane()->toPlainText().startsWith("M_Receive\n1\n2\n3"));
  const QStringList received = settings().receivePane()->toPlainText().split(QLatin1Char('\n'));
  ASSERT_EQ(received.size(), 65);
  EXPECT_EQ(received.count("NO"), 56);
  EXPECT_TRUE(settings().autoAddress()->isEnabled());
  EXPECT_TRUE(settings().progress()->isHidden());

  settings().box(1)->click(); // the lowest ticked box is now 2
  settings().confirm()->click();
  EXPECT_EQ(find<QComboBox>("TSBS_SeqNum")->currentText(), "2");
  EXPECT_EQ(find<QComboBox>("CB_ModuleAddr")->currentText(), "2");
  EXPECT_FALSE(state().telemetry().table.present(0));
  EXPECT_TRUE(state().telemetry().table.present(7));

  // Entering the module-number box lists the present modules.
  auto* number = find<ModuleNumberBox>("TSBS_SeqNum");
  emit number->entered();
  QStringList items;
  for (int i = 0; i < number->count(); ++i) items << number->itemText(i);
  EXPECT_EQ(items, QStringList({"2", "3", "4", "5", "6", "7", "8"}));
  EXPECT_EQ(number->currentText(), "2");
}

TEST_F(TelemetryWindowTest, PeriodsAreCheckedOnSaveAndFilterTheirKeys) {
  startWindow();
  toParallel();
  struct Case {
    const char* multi;
    const char* single;
    bool saved;
  };
  const Case cases[] = {{"0", "5", false}, {"121", "1", false}, {"1", "121", false}, {"120", "120", true}};
  for (const Case& c : cases) {
    dialogs.messages.clear();
    settings().multiPeriod()->setText(QString::fromLatin1(c.multi));
    settings().singlePeriod()->setText(QString::fromLatin1(c.single));
    settings().confirm()->click();
    EXPECT_EQ(messages().empty(), c.saved) << c.multi << "/" << c.single;
    if (!c.saved) {
      EXPECT_EQ(messages().at(0), "Please check period setting!");
    }
    EXPECT_EQ(state().telemetry().table.multiPeriod, c.saved ? 120 : 1);
  }
  dialogs.messages.clear();
  QTest::keyClicks(settings().multiPeriod(), "x");
  QTest::keyClicks(page().autoQueryInterval(), "y");
  EXPECT_EQ(messages(), std::vector<std::string>({"Please input numeric!", "Please input numeric!"}));
  EXPECT_EQ(settings().multiPeriod()->text(), "120");
}

TEST_F(TelemetryWindowTest, ParallelPollNeedsTheOpenPortAndTheAnswerYes) {
  startWindow();
  toParallel();
  allQuery()->click();
  EXPECT_FALSE(allQuery()->isChecked());
  EXPECT_EQ(status()->text(), "    Please open port frist!");
  EXPECT_TRUE(dialogs.questions.empty());

  openPort();
  dialogs.answers = {false};
  allQuery()->click();
  EXPECT_FALSE(allQuery()->isChecked());
  EXPECT_EQ(find<QTabWidget>("PC_All")->currentWidget()->objectName(), "TS_PraSet");
  EXPECT_TRUE(button("TB_COMSwitch")->isEnabled());
}

TEST_F(TelemetryWindowTest, FirstUseOfParallelPollingSaysWhatToDoOnTheStatusLine) {
  const auto statusIs = [&](const link::Message& text) { return status()->text() == "    " + qs(text.text()); };
  startWindow();
  openPort();
  toParallel();

  // A saved selection without a session: the refused answers tell the user to log in.
  settings().box(2)->click();
  settings().confirm()->click();
  EXPECT_TRUE(statusIs(app::polling_hint::saved(1)));
  dialogs.answers = {true};
  allQuery()->click();
  ASSERT_TRUE(allQuery()->isChecked());
  EXPECT_TRUE(statusIs(app::polling_hint::kLogIn));
  ASSERT_TRUE(tickUntil([&] { return text("RE_Info").contains("Fail for logout"); }, 300));
  EXPECT_TRUE(statusIs(app::polling_hint::kLogIn)) << utf8(status()->text());
  EXPECT_EQ(statusBackground(), QColor(0xFF, 0x6A, 0x6A));
  allQuery()->click();

  // Automatic addressing ticks the boxes only: until Confirm there is nothing to poll.
  dialogs.answers = {true};
  settings().autoAddress()->click();
  ASSERT_TRUE(tickUntil([&] { return !state().telemetry().addressing.running(); }, 3000));
  EXPECT_TRUE(statusIs(app::polling_hint::kSaveFound)) << utf8(status()->text());
  dialogs.answers = {true};
  allQuery()->click();
  EXPECT_TRUE(statusIs(app::polling_hint::kNothingToPoll));
  allQuery()->click();

  settings().confirm()->click();
  EXPECT_TRUE(statusIs(app::polling_hint::saved(8)));
  dialogs.answers = {true};
  allQuery()->click();
  ASSERT_TRUE(tickUntil([&] { return poll().sent >= 2 && status()->text().contains("Succeed"); }, 400))
      << utf8(status()->text());
}

TEST_F(TelemetryWindowTest, CyclicQueryOfTheChosenModuleFillsTheTelemetryPage) {
  startWindow();
  toParallel();
  page().cycQuery()->click();
  EXPECT_FALSE(page().cycQuery()->isChecked());
  EXPECT_EQ(status()->text(), "    Please open port frist!");

  openPort();
  find<QComboBox>("TSBS_SeqNum")->setEditText("2");
  page().cycQuery()->click();
  EXPECT_TRUE(page().cycQuery()->isChecked());
  for (QWidget* w : {static_cast<QWidget*>(page().moduleNumber()), static_cast<QWidget*>(page().onceQuery()),
                     static_cast<QWidget*>(settings().singlePeriod()), static_cast<QWidget*>(button("TB_COMSwitch")),
                     static_cast<QWidget*>(button("TB_SingleConvert"))})
    EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
  ASSERT_TRUE(tickUntil([&] { return !telemetryCell(1, 0).isEmpty(); }, 400));
  EXPECT_EQ(telemetryCell(4, 18), "2026-12-13 09-05-07");
  EXPECT_EQ(state().linkState().selectedAddress, 2);

  page().cycQuery()->click();
  for (QWidget* w : {static_cast<QWidget*>(page().moduleNumber()), static_cast<QWidget*>(page().onceQuery()),
                     static_cast<QWidget*>(settings().singlePeriod()), static_cast<QWidget*>(button("TB_COMSwitch"))})
    EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
}

TEST_F(TelemetryWindowTest, AutomaticQueryNeedsTheSessionAndRunsOnTimer1) {
  startWindow();
  openPort();
  page().autoQuery()->click();
  EXPECT_FALSE(page().autoQuery()->isChecked());
  EXPECT_EQ(status()->text(), "    Please login frist!");
  EXPECT_FALSE(pages().timer1().isActive());

  find<QComboBox>("CB_ModuleAddr")->setCurrentIndex(1);
  button("TB_LOG")->click();
  ASSERT_TRUE(tickUntil([&] { return state().linkState().sessionOpen; }));
  page().autoQueryInterval()->setText("1");
  page().autoQuery()->click();
  EXPECT_TRUE(page().autoQuery()->isChecked());
  EXPECT_TRUE(pages().timer1().isActive());
  EXPECT_EQ(pages().timer1().interval(), 1000);
  for (const char* name : {"B_Query", "CB_AutoQueryInterval"}) EXPECT_FALSE(find<QWidget>(name)->isEnabled()) << name;
  for (const char* name : {"TB_COMSwitch", "TB_LOG", "TB_SingleConvert", "TB_Load", "TB_Save"})
    EXPECT_FALSE(button(name)->isEnabled()) << name;

  // Timer1 sends the query; the answer fills the page.
  ASSERT_TRUE(waitUntil([&] { return text("RE_CommData").count("01 00 04 01 03 55 AA") > 0; }))
      << text("RE_CommData").toStdString();
  ASSERT_TRUE(tickUntil([&] { return !telemetryCell(1, 0).isEmpty(); }));

  page().autoQuery()->click();
  EXPECT_FALSE(pages().timer1().isActive());
  for (const char* name : {"B_Query", "CB_AutoQueryInterval"}) EXPECT_TRUE(find<QWidget>(name)->isEnabled()) << name;
  EXPECT_TRUE(button("TB_COMSwitch")->isEnabled());
}

TEST_F(TelemetryWindowTest, QueryButtonSendsOneQueryInSingleMode) {
  startWindow();
  openSimAndLogIn();
  find<QTabWidget>("PC_All")->setCurrentWidget(find<QWidget>("TS_TSBS"));
  EXPECT_TRUE(onScreen<QPushButton>("B_Query"));
  EXPECT_FALSE(onScreen<QPushButton>("TSBS_OnceQuery"));
  page().queryButton()->click();
  ASSERT_TRUE(tickUntil([&] { return !telemetryCell(1, 0).isEmpty(); }));
  EXPECT_EQ(page().queryButton()->pos(), QPoint(96, 425));
}

} // namespace
} // namespace bms::ui::test

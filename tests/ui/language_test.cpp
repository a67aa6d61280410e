// The window in the three languages of the Language menu: every page of the engineering and the
// parallel view read in English has no Chinese text and in Chinese no English caption; switching
// back shows the tool's own texts exactly; the files written are the same in every language.

#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <map>

#include "device_records/alarm_history.h"
#include "link/file_read.h"
#include "link/result_code.h"
#include "recordlog/database_log.h"
#include "recordlog/log_row.h"
#include "serial/open_advice.h"
#include "telemetry/bus_overview.h"
#include "telemetry/link_statistics.h"
#include "ui/language_menu.h"
#include "ui/message_text.h"
#include "ui/qt_dialogs.h"
#include "ui/telemetry_window_fixture.h"
#include "ui/window_language.h"
#include "ui/window_texts.h"

namespace bms::ui::test {
namespace {

using app::Language;
using PageTexts = std::map<QString, std::vector<QString>>; // page -> texts of the whole window

// The rows of every table of a database file (its pages hold more than the rows), but the table
// that names the database with an id of its own, new for every database, and the time of each row
// that the database takes from its own clock as it inserts it.
std::string databaseRows(const std::filesystem::path& file) {
  std::string out;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("language_test"));
    db.setDatabaseName(qsPath(file));
    if (!db.open()) return "cannot open";
    QStringList tables = db.tables();
    tables.sort();
    tables.removeAll(QStringLiteral("Meta"));
    for (const QString& table : tables) {
      out += table.toStdString() + ":\n";
      QSqlQuery rows(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(table), db);
      while (rows.next()) {
        for (int i = 0; i < rows.record().count(); ++i)
          if (rows.record().fieldName(i) != qs(recordlog::log_column::kRecordTime)) // the database's own clock
            out += rows.value(i).toString().toStdString() + ",";
        out += "\n";
      }
    }
  }
  QSqlDatabase::removeDatabase(QStringLiteral("language_test"));
  return out;
}

std::vector<std::string> keysOf(const std::map<std::string, std::string>& files) {
  std::vector<std::string> out;
  for (const auto& [name, bytes] : files) out.push_back(name);
  return out;
}

bool hasChinese(const QString& text) {
  static const QRegularExpression han(QStringLiteral("\\p{Han}"));
  return text.contains(han);
}

// An English word in a Chinese window: three letters or more, other than abbreviations (three
// capitals, TSBS), units, file extensions and the maker's name.
bool hasEnglish(const QString& text) {
  static const QRegularExpression word(QStringLiteral("[A-Za-z]{3,}"));
  static const QStringList kept = {"TSBS", "Orvan", "txt", "csv", "capture", "png", "dat", "ini", "mAh"};
  for (auto it = word.globalMatch(text); it.hasNext();) {
    const QString w = it.next().captured();
    if ((w.size() == 3 && w == w.toUpper()) || kept.contains(w)) continue;
    return true;
  }
  return false;
}

class LanguageTest : public TelemetryWindowTest {
protected:
  void choose(Language language) {
    window->languageMenu().choose(language);
    QApplication::processEvents(); // the LanguageChange events are posted
  }
  void toEngineering() {
    dialogs.inputs = {std::string("qzkw")};
    action("M_ConvertEdition")->trigger();
  }
  // Logged in to module 1 in the engineering view, with some of every page filled: coefficients, a
  // voltage sample, the converter values, a record.
  void engineeringWork() {
    openSimAndLogIn();
    toEngineering();
    window->pageControl()->setCurrentIndex(static_cast<int>(app::Page::Adjust));
    click("B_ReadKB");
    click("B_SampleV");
    window->pageControl()->setCurrentIndex(static_cast<int>(app::Page::Tadc));
    click("B_ReadADC");
    window->pageControl()->setCurrentIndex(static_cast<int>(app::Page::Tsbs));
    click("B_Query");
  }
  void click(const char* name) {
    find<QPushButton>(name)->click();
    tickUntil([] { return false; }, 30);
  }
  // The texts of the window with each visible page on the screen, but `timedText` (a label that
  // reports a time measured as it happens).
  PageTexts everyPage(const QString& timedText = QString()) {
    PageTexts out;
    QTabWidget* tabs = window->pageControl();
    for (int i = 0; i < tabs->count(); ++i) {
      if (!tabs->isTabVisible(i)) continue;
      tabs->setCurrentIndex(i);
      tickUntil([] { return false; }, 60); // a page drawn on the tick is drawn
      QApplication::processEvents();
      auto& texts = out[tabs->widget(i)->objectName()];
      // The languages are named in their own script in every language.
      for (const ShownText& t : shownTexts(window.get()))
        if (t.where != timedText && !t.where.startsWith(QStringLiteral("M_Language_"))) texts.push_back(t.text);
    }
    return out;
  }
  // Each text shown differently, as "page: before -> after".
  static QStringList differences(const PageTexts& before, const PageTexts& after) {
    QStringList out;
    for (const auto& [page, texts] : before) {
      const auto found = after.find(page);
      const std::vector<QString> none;
      const std::vector<QString>& other = found == after.end() ? none : found->second;
      for (std::size_t i = 0; i < std::max(texts.size(), other.size()); ++i) {
        const QString a = i < texts.size() ? texts[i] : QString(), b = i < other.size() ? other[i] : QString();
        if (a != b) out << page + QStringLiteral(": ") + a + QStringLiteral(" -> ") + b;
      }
    }
    return out;
  }
  // Texts that `wrong` finds on any page, with their page.
  static QStringList offending(const PageTexts& pages, bool (*wrong)(const QString&)) {
    QStringList out;
    for (const auto& [page, texts] : pages)
      for (const QString& t : texts)
        if (wrong(t) && !out.contains(t)) out << t;
    return out;
  }
};

TEST_F(LanguageTest, EveryPageInOneLanguageAndBackExactly) {
  startWindow();
  engineeringWork();
  const QString timed = QStringLiteral("TrendsStatus");
  const PageTexts specified = everyPage(timed);
  ASSERT_FALSE(offending(specified, &hasChinese).isEmpty()); // the tool's own texts mix both

  choose(Language::English);
  EXPECT_EQ(offending(everyPage(), &hasChinese), QStringList());
  choose(Language::Chinese);
  EXPECT_EQ(offending(everyPage(), &hasEnglish), QStringList());
  choose(Language::AsSpecified);
  const PageTexts back = everyPage(timed);
  EXPECT_EQ(back, specified) << differences(specified, back).join(QStringLiteral("\n")).toStdString();
}

TEST_F(LanguageTest, ParallelViewPagesInOneLanguage) {
  startWindow();
  openPort();
  toParallel();
  addressAndSelect({1, 2});
  choose(Language::English);
  EXPECT_EQ(offending(everyPage(), &hasChinese), QStringList());
  choose(Language::Chinese);
  EXPECT_EQ(offending(everyPage(), &hasEnglish), QStringList());
  const QString hint = status()->text();
  EXPECT_TRUE(hasChinese(hint)) << hint.toStdString();

  // The program's name once, last, where the platform looks for it before adding it again; the way
  // back to English is named in English.
  const QString title = window->windowTitle();
  EXPECT_EQ(title.count(QStringLiteral("Orvan")), 1) << title.toStdString();
  EXPECT_TRUE(title.endsWith(QGuiApplication::applicationDisplayName())) << title.toStdString();
  EXPECT_TRUE(hasChinese(title));
  EXPECT_EQ(action("M_Language_English")->text(), QStringLiteral("English"));
  EXPECT_EQ(action("M_Language_Chinese")->text(), QStringLiteral("中文"));
  // The bus overview's states built from parts.
  const link::Message states[] = {link::Message("%1 Prot/Fail", link::Message("Discharge")),
                                  link::Message("%1 Alarm", link::Message("Charge")),
                                  link::Message("%1 Alarm", link::Message("State %1", 3)),
                                  telemetry::BusOverview::ageText(42'000), telemetry::BusOverview::ageText(300'000),
                                  telemetry::BusOverview::ageText(7'200'000)};
  for (const link::Message& state : states)
    EXPECT_TRUE(hasChinese(shown(state)) && !hasEnglish(shown(state))) << shown(state).toStdString();
}

TEST_F(LanguageTest, DialogsInOneLanguage) {
  startWindow();
  openPort();
  auto dialogTexts = [this] {
    PageTexts out;
    for (QDialog* dialog : window->findChildren<QDialog*>()) {
      dialog->show();
      QApplication::processEvents();
      for (const ShownText& t : shownTexts(dialog)) out[dialog->objectName()].push_back(t.text);
      dialog->hide();
    }
    return out;
  };
  const PageTexts specified = dialogTexts();
  ASSERT_GE(specified.size(), 4u); // About, port settings, module detail, recent records
  choose(Language::English);
  EXPECT_EQ(offending(dialogTexts(), &hasChinese), QStringList());
  choose(Language::Chinese);
  EXPECT_EQ(offending(dialogTexts(), &hasEnglish), QStringList());
  choose(Language::AsSpecified);
  EXPECT_EQ(dialogTexts(), specified);
}

// Messages, questions and the status line are translated as they are shown: a fixed text as it is,
// one built from parts as its template with the parts put in, those that are messages translated in
// turn and values (file names, numbers, what the system or a module says) as they are.
TEST_F(LanguageTest, MessagesAndTheirPartsFollowTheLanguage) {
  startWindow();
  using link::Message;
  using S = std::string;
  serial::AccessFacts notInGroup;
  notInGroup.group = "dialout";
  notInGroup.groupMayOpen = true;
  const Message busy = serial::takeoverAdvice(
      Message(serial::port_advice::kInUse, Message::value("Device or resource busy."), S("ModemManager (pid 612)")), true,
      false);
  struct Case {
    Language language;
    Message message;
    const char* shown;
  };
  const Case cases[] = {
      {Language::AsSpecified, BMS_TR("导入KB参数成功!"), "导入KB参数成功!"},
      {Language::English, BMS_TR("导入KB参数成功!"), "KB parameters imported!"},
      {Language::English, BMS_TR("Please login frist!"), "Please login frist!"},
      {Language::Chinese, BMS_TR("Please login frist!"), "请先登录！"},
      {Language::Chinese, link::resultMessage(link::result::kSuccess, BMS_TR("Query KB")), "查询 KB...  成功！"},
      {Language::Chinese, link::resultMessage(link::result::kCommandCode, BMS_TR("Query version")), "查询版本失败：命令码错误"},
      {Language::Chinese, BMS_TR("保存并清空    "), "保存并清空    "},
      {Language::English, BMS_TR("保存并清空    "), "Save and Clear    "},
      // parts inside parts; a file name stays as it is
      {Language::Chinese,
       Message(BMS_TR("%1: the defaults are used and nothing is saved to it."),
               link::unusableFileText("/tmp/app/ParaSeting.ini", BMS_TR("it is a folder"))),
       "ParaSeting.ini 无法使用（它是一个文件夹）：使用默认值，且不会保存到该文件。"},
      {Language::Chinese, Message(BMS_TR("Reconnecting to %1... %2 s"), S("/dev/ttyUSB0"), 3), "正在重连 /dev/ttyUSB0... 3 秒"},
      {Language::Chinese,
       Message(BMS_TR("Spread %1 mV  (highest cell %2: %3 mV, lowest cell %4: %5 mV%6)"), 12, 3, 3310, 9, 3298,
               Message(BMS_TR("; missing cell %1"), S("4"))),
       "压差 12 毫伏（最高单体 3：3310 毫伏，最低单体 9：3298 毫伏；缺失单体 4）"},
      // record logs in trouble and back; what SQLite says stays as it is
      {Language::Chinese, recordlog::DatabaseLog::failureMessage("database is locked!"),
       "写入数据库 Data.db 失败：database is locked!"},
      {Language::Chinese,
       Message(BMS_TR("Database %1 is written again: %2 rows kept meanwhile were written late, %3 dropped."),
               S("/tmp/d/Data.db"), 12, 0),
       "数据库 /tmp/d/Data.db 已恢复写入：期间保留的 12 行已补写，丢弃 0 行。"},
      {Language::Chinese, Message(BMS_TR("Database server %1 is reachable again."), S("db.example:5432")),
       "数据库服务器 db.example:5432 已恢复连接。"},
      {Language::Chinese, BMS_TR("Fail to open record file!"), "打开记录文件失败！"},
      {Language::Chinese, Message::value("something a module sent"), "something a module sent"},
      // a port that does not open: the way out, one sentence after another; what the system says stays
      {Language::Chinese,
       Message(BMS_TR("Error opening serial port %1: %2"), S("/dev/ttyUSB0"),
               serial::accessAdvice(Message::value("Permission denied"), notInGroup)),
       "打开串口 /dev/ttyUSB0 出错：Permission denied. 只有 dialout 组的成员可以打开它：请运行 sudo usermod -aG dialout "
       "$USER，然后注销并重新登录。"},
      {Language::Chinese, Message(BMS_TR("Error opening serial port %1: %2"), S("/dev/ttyUSB0"), busy),
       "打开串口 /dev/ttyUSB0 出错：Device or resource busy. 它正被 ModemManager (pid 612) 占用。 ModemManager "
       "会在串口适配器插入后的几秒内探测它：请稍候再试，并安装让 ModemManager 不再处理这些适配器的 udev 规则（见 README）。"},
      {Language::Chinese,
       Message(telemetry::kPlainAnswersNote,
               Message(BMS_TR("requests %1, answers %2, timeouts %3, bad frames %4, last %5"), 4, 0, 0, 0,
                       Message::value("-")),
               4),
       "请求 4，应答 0，超时 0，错误报文 0，最近 -；无序列号的应答（0x83）4 次：多模块轮询只保存带序列号的应答（0x92）"},
  };
  for (const Case& c : cases) {
    choose(c.language);
    EXPECT_EQ(shown(c.message).toStdString(), c.shown) << c.message.text();
    if (c.language == Language::AsSpecified) {
      EXPECT_EQ(shown(c.message).toStdString(), c.message.text());
    }
  }
  // A fixed text looked up as it is.
  choose(Language::Chinese);
  EXPECT_EQ(tx(QStringLiteral("Please login frist!")), QStringLiteral("请先登录！"));
  EXPECT_EQ(tx(QStringLiteral("something a module sent")), QStringLiteral("something a module sent"));
  // A file dialog's filter: the description translated, the pattern kept; the buttons of a box.
  choose(Language::Chinese);
  QMessageBox box(QMessageBox::Question, QString(), QString(), QMessageBox::Yes | QMessageBox::No);
  EXPECT_EQ(box.button(QMessageBox::Yes)->text(), QStringLiteral("是(&Y)"));
  EXPECT_EQ(QtDialogs::fileFilter(device_records::alarm_text::kSaveFilter), QStringLiteral("告警记录(*.csv)"));
  EXPECT_EQ(QtDialogs::fileFilter(BMS_TR("Frame capture|*.capture")), QStringLiteral("报文记录 (*.capture)"));
  choose(Language::AsSpecified);
  EXPECT_EQ(QtDialogs::fileFilter(device_records::alarm_text::kSaveFilter), QStringLiteral("Alarm Records(*.csv)"));
}

// Files hold the tool's own texts whatever the window shows: the same work in each language leaves
// the same logs and records, byte for byte (the language's own line of ParaSeting.ini aside).
TEST_F(LanguageTest, FilesAreTheSameInEveryLanguage) {
  std::map<Language, std::map<std::string, std::string>> written;
  for (Language language : app::kLanguages) {
    const std::string name(app::languageValue(language));
    clock = bms::test::FixedClock{};
    startWindow("SIM", 0, name);
    choose(language);
    engineeringWork();
    button("TB_LOG")->click(); // log out
    tickUntil([] { return false; }, 30);
    window->close(); // the logs are written
    window.reset();
    auto& files = written[language];
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path() / name)) {
      if (!entry.is_regular_file()) continue;
      std::string bytes = entry.path().extension() == ".db" ? databaseRows(entry.path()) : app::test::readAll(entry.path());
      if (entry.path().filename() == "ParaSeting.ini") bytes = QString::fromStdString(bytes).remove(QRegularExpression(QStringLiteral("Language=\\w+\r?\n"))).toStdString();
      files[std::filesystem::relative(entry.path(), dir.path() / name).generic_string()] = bytes;
    }
  }
  const auto& specified = written[Language::AsSpecified];
  ASSERT_TRUE(specified.contains("app/ParaSeting.ini"));
  EXPECT_GE(specified.size(), 4u);
  for (Language language : {Language::English, Language::Chinese}) {
    const auto& other = written[language];
    EXPECT_EQ(keysOf(other), keysOf(specified)) << app::languageValue(language);
    for (const auto& [file, bytes] : specified)
      EXPECT_EQ(other.contains(file) ? other.at(file) : "", bytes) << file << " in " << app::languageValue(language);
  }
}

// The choice is kept in ParaSeting.ini and taken again at the next start.
TEST_F(LanguageTest, TheChoiceIsKeptForTheNextStart) {
  startWindow();
  find<QAction>("M_Language_Chinese")->trigger();
  QApplication::processEvents();
  EXPECT_TRUE(find<QAction>("M_Language_Chinese")->isChecked());
  EXPECT_EQ(link::PrivateProfile(appDir / "ParaSeting.ini").value("Window", "Language"), "Chinese");
  window.reset();
  window = std::make_unique<MainForm>(app::AppFolders(appDir, workDir), clock, &dialogs);
  window->start();
  QApplication::processEvents();
  EXPECT_EQ(window->languageMenu().language(), Language::Chinese);
  EXPECT_TRUE(find<QAction>("M_Language_Chinese")->isChecked());
  EXPECT_EQ(button("TB_Load")->text(), QStringLiteral("载入数据"));
  choose(Language::AsSpecified);
  EXPECT_EQ(button("TB_Load")->text(), QStringLiteral("Load Data"));
}

} // namespace
} // namespace bms::ui::test

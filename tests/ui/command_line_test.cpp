// bmsmon's command line and the file-dialog filters.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QTimer>

#include "ui/command_line.h"
#include "ui/qt_dialogs.h"
#include "ui/qt_text.h"

namespace bms::ui::test {
namespace {

// Checks how bmsmon's command line is parsed, its help text, how "name|pattern" filter strings
// become Qt file-dialog filters and default suffixes, and two modal dialogs of QtDialogs. The
// table tests pass each case through parseCommandLine, or through fileFilter and defaultSuffix,
// and compare the results field by field. The dialog tests queue a zero-delay timer before the
// blocking call. Its lambda then runs inside the dialog's own event loop, finds the active modal
// widget, checks it and accepts it, so the call returns the value that was set.
TEST(CommandLine, DataDirScreenshotHelpAndErrors) {
  struct Case {
    QStringList args;
    std::string dataDir;
    std::string screenshot; // empty: none
    bool help;
    bool error;
  };
  const Case cases[] = {
      {{"bmsmon"}, "", "", false, false},
      {{"bmsmon", "--data-dir", "/tmp/station 2"}, "/tmp/station 2", "", false, false},
      {{"bmsmon", "--data-dir=rel/dir"}, "rel/dir", "", false, false},
      {{"bmsmon", "--screenshot", "w.png"}, "", "w.png", false, false},
      {{"bmsmon", "--help"}, "", "", true, false},
      {{"bmsmon", "-h"}, "", "", true, false},
      {{"bmsmon", "--data-dir"}, "", "", false, true},
      {{"bmsmon", "--data-dir", ""}, "", "", false, true},
      {{"bmsmon", "--port", "SIM"}, "", "", false, true},
      {{"bmsmon", "extra"}, "", "", false, true},
  };
  for (const Case& c : cases) {
    const CommandLine got = parseCommandLine(c.args);
    const std::string what = c.args.join(' ').toStdString();
    EXPECT_EQ(got.error.isEmpty(), !c.error) << what << ": " << got.error.toStdString();
    // For error cases only the error flag is specified, so their other fields are not compared.
    if (c.error) continue;
    // value_or with an empty path makes an option that was not given equal to "" in the table.
    EXPECT_EQ(got.dataDir.value_or(std::filesystem::path()), std::filesystem::path(c.dataDir)) << what;
    EXPECT_EQ(got.screenshot.value_or(std::filesystem::path()), std::filesystem::path(c.screenshot)) << what;
    EXPECT_EQ(got.help, c.help) << what;
  }
}

TEST(CommandLine, HelpNamesTheOptionsAndTheDefaultFolder) {
  const QString help = commandLineHelp();
  EXPECT_TRUE(help.contains("--data-dir <DIR>"));
  EXPECT_TRUE(help.contains("folder of the") && help.contains("data folder"));
  EXPECT_TRUE(help.contains("--screenshot <FILE>"));
  EXPECT_TRUE(help.contains("--help"));
}

TEST(FileFilter, PairsBecomeDialogFiltersAndTheFirstPatternNamesTheExtension) {
  struct Case {
    std::string filter;
    QString dialogFilter;
    QString suffix;
  };
  // The suffix comes from the first pattern, so "*.txt;*.log" gives "txt" and the semicolon
  // becomes a space in the dialog filter; "*.*" gives no suffix.
  const Case cases[] = {
      {"Coefficient files|*.kb", "Coefficient files (*.kb)", "kb"},
      {"CSV|*.csv|All files|*.*", "CSV (*.csv);;All files (*.*)", "csv"},
      {"Text|*.txt;*.log", "Text (*.txt *.log)", "txt"},
      // a name that already shows its pattern does not show it twice
      {"Alarm Records(*.csv)|*.csv", "Alarm Records(*.csv)", "csv"},
      {"Logs (*.txt *.log)|*.txt;*.log", "Logs (*.txt *.log)", "txt"},
      {"Old (*.txt)|*.log", "Old (*.txt) (*.log)", "log"},
      {"All files|*.*", "All files (*.*)", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    // fileFilter takes a link::Message, while defaultSuffix takes the raw string.
    EXPECT_EQ(QtDialogs::fileFilter(link::Message::value(c.filter)), c.dialogFilter) << c.filter;
    EXPECT_EQ(QtDialogs::defaultSuffix(c.filter), c.suffix) << c.filter;
  }
}

// A name typed without extension is saved with the filter's: the dialog's question about
// replacing a file is then about the file really written.
TEST(FileFilter, SaveDialogAddsTheExtensionToATypedName) {
  const QString folder = QDir::tempPath();
  QtDialogs dialogs(nullptr);
  // The timer fires only once an event loop runs, which is the modal loop inside chooseSaveFile.
  QTimer::singleShot(0, [] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    dialog->selectFile(QStringLiteral("module7"));
    QMetaObject::invokeMethod(dialog, "accept");
  });
  const auto path = dialogs.chooseSaveFile("Save", "Coefficient files|*.kb", toPath(folder));
  ASSERT_TRUE(path.has_value());
  // "module7" was typed without an extension, so the ".kb" here comes from the filter's first
  // pattern.
  EXPECT_EQ(path->filename(), "module7.kb");
}

// The password box hides what is typed and is wide enough for its whole title.
TEST(SecretInput, HidesTheTypedTextAndShowsTheWholeTitle) {
  QtDialogs dialogs(nullptr);
  const QString title = QStringLiteral("Convertion:");
  // Capturing title by reference works because inputSecret does not return before this lambda has
  // accepted the dialog.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), title);
    EXPECT_EQ(dialog->textEchoMode(), QLineEdit::Password);
    auto* edit = dialog->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    // The dialog must be at least 100 pixels wider than the title's rendered width.
    EXPECT_GE(dialog->width(), dialog->fontMetrics().horizontalAdvance(title) + 100);
    dialog->setTextValue(QStringLiteral("qzkw"));
    QMetaObject::invokeMethod(dialog, "accept");
  });
  // The title goes in as the Message and the prompt second; the result is the text the lambda set.
  EXPECT_EQ(dialogs.inputSecret(link::Message::value(utf8(title)), "Input Password:"), "qzkw");
}

} // namespace
} // namespace bms::ui::test

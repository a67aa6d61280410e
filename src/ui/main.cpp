// bmsmon: the window.

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTimer>
#include <cstdio>
#include <filesystem>

#include "app/app_folders.h"
#include "link/colour.h"
#include "link/system_clock.h"
#include "ui/application.h"
#include "ui/command_line.h"
#include "ui/main_form.h"
#include "ui/qt_text.h"

int main(int argc, char** argv) {
  // The arguments first, without a display: --help works on a machine without one.
  bms::ui::CommandLine options;
  {
    // A QCoreApplication needs no display, so help and argument errors end here before the GUI
    // application exists. It is destroyed at the end of the block, because only one application
    // object may exist at a time.
    QCoreApplication probe(argc, argv);
    options = bms::ui::parseCommandLine(probe.arguments());
    if (options.help) {
      std::fputs(bms::ui::commandLineHelp().toLocal8Bit().constData(), stdout);
      return 0;
    }
    if (!options.error.isEmpty()) {
      std::fprintf(stderr, "bmsmon: %s\nTry 'bmsmon --help'.\n", options.error.toLocal8Bit().constData());
      // Exit status 2 means the arguments could not be used; help exits with 0.
      return 2;
    }
  }

  bms::ui::Application application(argc, argv);
  std::error_code ec;
  // The error_code overloads do not throw, and on failure they return an empty path.
  const std::filesystem::path working = std::filesystem::current_path(ec);
  std::optional<std::filesystem::path> dataDir;
  // Made absolute, so a relative --data-dir is resolved against the folder the program started in.
  if (options.dataDir) dataDir = std::filesystem::absolute(*options.dataDir, ec);
  const bms::app::FolderChoice folders = bms::app::chooseFolders(
      dataDir, bms::ui::toPath(QCoreApplication::applicationDirPath()), working,
      bms::ui::toPath(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)), bms::app::folderWritable);
  bms::link::SystemClock clock;
  bms::ui::MainForm window(folders.folders, clock);
  // Unhandled errors go to the window's information log in the failure colour.
  application.logError = [&window](const std::string& message) {
    window.state().infoLog().note("Unhandled error: " + message, bms::link::colour::kFailure);
  };
  window.start();
  window.state().infoLog().note(folders.note, bms::link::colour::kGreen);
  window.showPlaced();

  if (options.screenshot) {
    // Waits 1.5 seconds so the window is laid out and painted. With the window as context, the
    // call is dropped if the window goes first.
    QTimer::singleShot(1500, &window, [&window, file = bms::ui::qsPath(*options.screenshot)] {
      // A failed save is reported on stderr, and the window still closes.
      if (!window.grab().save(file, "PNG")) std::fprintf(stderr, "bmsmon: cannot write %s\n", file.toLocal8Bit().constData());
      window.close();
    });
  }
  const int status = application.exec();
  application.logError = nullptr; // the window goes first
  return status;
}

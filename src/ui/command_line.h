#pragma once
// bmsmon's command line: --data-dir DIR (the application folder; without it app::chooseFolders
// picks one), --screenshot FILE (save a picture of the window shortly after start and quit), --help.

#include <QString>
#include <QStringList>
#include <filesystem>
#include <optional>

namespace bms::ui {

struct CommandLine {
  std::optional<std::filesystem::path> dataDir;   // settings, logs and records, when given
  std::optional<std::filesystem::path> screenshot; // picture of the window, then quit
  bool help = false;
  QString error; // not empty when the arguments could not be used
};

// `arguments` as QCoreApplication::arguments() gives them (the program first).
CommandLine parseCommandLine(const QStringList& arguments);

QString commandLineHelp();

} // namespace bms::ui

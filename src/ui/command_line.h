#pragma once
// bmsmon's command line: --data-dir DIR (the application folder, the executable's folder by
// default), --screenshot FILE (save a picture of the window shortly after start and quit), --help.

#include <QString>
#include <QStringList>
#include <filesystem>
#include <optional>

namespace bms::ui {

struct CommandLine {
  std::filesystem::path dataDir;                  // settings, logs and records
  std::optional<std::filesystem::path> screenshot; // picture of the window, then quit
  bool help = false;
  QString error; // not empty when the arguments could not be used
};

// `arguments` as QCoreApplication::arguments() gives them (the program first).
CommandLine parseCommandLine(const QStringList& arguments, const QString& executableFolder);

QString commandLineHelp();

} // namespace bms::ui

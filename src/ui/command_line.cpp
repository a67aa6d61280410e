/*
 * Turns the program's arguments into a CommandLine and produces the help text, and both use the
 * same Parser so they always list the same options. Parsing stops at the first problem: the result
 * then carries only that problem's text in error, and any field not reached yet keeps its default.
 */
#include "ui/command_line.h"

#include <QCommandLineParser>

#include "ui/qt_text.h"

namespace bms::ui {

namespace {

// Keeps the parser together with its option objects, because isSet and value are later asked about
// these same objects.
struct Parser {
  QCommandLineParser parser;
  QCommandLineOption dataDir{QStringList{QStringLiteral("data-dir")},
                             QStringLiteral("Folder for ParaSeting.ini, BMSAdjust.ini and the folders of logs and "
                                            "records (Data, Info, DataAccess, ...). Default: the folder of the "
                                            "executable when it is writable, else the user's data folder "
                                            "(~/.local/share/bmsmon). Version.dat and ParaRecord.dat are read from "
                                            "the current directory, or from that folder when the current directory "
                                            "is not writable. The information log says where the files are."),
                             QStringLiteral("DIR")};
  QCommandLineOption screenshot{QStringList{QStringLiteral("screenshot")},
                                QStringLiteral("Save a PNG picture of the window shortly after start, then close."),
                                QStringLiteral("FILE")};
  // A plain option: parsing only records that it was given, and the caller decides to print
  // commandLineHelp() and exit.
  QCommandLineOption help{QStringList{QStringLiteral("h"), QStringLiteral("help")},
                          QStringLiteral("Show this help and exit.")};

  Parser() {
    parser.setApplicationDescription(
        QStringLiteral("Maintenance and monitoring of battery modules on a serial line. The port \"SIM\" is a "
                       "built-in simulated bus of modules 1..8."));
    parser.addOption(dataDir);
    parser.addOption(screenshot);
    parser.addOption(help);
  }
};

} // namespace

CommandLine parseCommandLine(const QStringList& arguments) {
  Parser p;
  CommandLine out;
  // parse fails on an unknown option or on an option without its value, for example a bare
  // trailing "--data-dir", and errorText is passed on unchanged.
  if (!p.parser.parse(arguments)) {
    out.error = p.parser.errorText();
    return out;
  }
  // The program name is not among the positional arguments, so "bmsmon foo" is refused with an
  // error that names "foo".
  if (!p.parser.positionalArguments().isEmpty()) {
    out.error = QStringLiteral("Unexpected argument: ") + p.parser.positionalArguments().first();
    return out;
  }
  out.help = p.parser.isSet(p.help);
  if (p.parser.isSet(p.dataDir)) {
    const QString dir = p.parser.value(p.dataDir);
    // "--data-dir=" gets past the parser with an empty value, so it is refused here.
    if (dir.isEmpty()) {
      out.error = QStringLiteral("--data-dir needs a folder");
      return out;
    }
    out.dataDir = toPath(dir);
  }
  if (p.parser.isSet(p.screenshot)) out.screenshot = toPath(p.parser.value(p.screenshot));
  return out;
}

// Builds a parser only to format the help, so the description and all three options appear.
QString commandLineHelp() {
  Parser p;
  return p.parser.helpText();
}

} // namespace bms::ui

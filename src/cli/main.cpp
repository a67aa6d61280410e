#include <QCoreApplication>
#include <iostream>

#include "cli/commands.h"

int main(int argc, char** argv) {
  // The serial port needs an application object for its event dispatcher.
  QCoreApplication app(argc, argv);
  std::vector<std::string> words(argv + 1, argv + argc);
  return bms::cli::run(words, std::cout, std::cerr);
}

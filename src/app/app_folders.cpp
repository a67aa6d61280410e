#include "app/app_folders.h"

#include <system_error>

namespace bms::app {

std::vector<std::string> AppFolders::create() const {
  std::vector<std::string> missing;
  for (const std::string_view name : folder::kAll) {
    const std::filesystem::path path = sub(name);
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (!std::filesystem::is_directory(path, ec)) missing.emplace_back(name);
  }
  return missing;
}

} // namespace bms::app

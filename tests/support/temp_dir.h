/*
 * Creates a randomly named folder under the system temp folder when constructed and deletes it
 * with all its contents when destroyed. Copying is disabled, so only one object ever removes a
 * given folder.
 */
#pragma once
// A fresh folder under the system temp folder, removed with the test.

#include <filesystem>
#include <random>
#include <string>

namespace bms::test {

class TempDir {
public:
  TempDir() {
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() / ("bms-test-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    // Owner permissions are added back before removal so that a test which made the folder
    // read-only does not stop remove_all; failures of both calls are swallowed through ec.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

private:
  std::filesystem::path path_;
};

} // namespace bms::test

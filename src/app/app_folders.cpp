/*
 * Decides where the tool's files live and makes the sub-folders it needs. chooseFolders() picks
 * the application folder from the --data-dir value, else the executable's folder, else the user's
 * data folder. It picks the working folder as the current folder or the application folder.
 * Whether a folder counts as writable is left to the `writable` callback it is given.
 * folderWritable() is a test that fits that callback. create() makes each folder of folder::kAll
 * under the chosen application folder.
 */
#include "app/app_folders.h"

#include <atomic>
#include <fstream>
#include <system_error>

namespace bms::app {

// Errors from create_directories are ignored and is_directory alone decides the result. A folder
// that already existed counts as present, and one that could not be made is returned by name.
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

FolderChoice chooseFolders(const std::optional<std::filesystem::path>& dataDir,
                           const std::filesystem::path& executableFolder, const std::filesystem::path& currentFolder,
                           const std::filesystem::path& userDataFolder,
                           const std::function<bool(const std::filesystem::path&)>& writable) {
  std::filesystem::path application;
  std::string why;
  if (dataDir) {
    application = *dataDir;
    why = "--data-dir";
  } else if (writable(executableFolder)) {
    application = executableFolder;
    why = "the executable's folder";
  } else {
    application = userDataFolder;
    why = "the user's data folder: the executable's folder " + executableFolder.string() + " is not writable";
  }
  // Only the working folder depends on the current folder. If the current folder is `/` and cannot
  // be written, Version.dat and ParaRecord.dat go into the application folder, and the note says
  // why.
  const bool currentWritable = writable(currentFolder);
  const std::filesystem::path working = currentWritable ? currentFolder : application;
  std::string note = "Files in " + application.string() + " (" + why + "); " + std::string(file::kVersion) + " and " +
                     std::string(file::kPollRecord) + " in " + working.string();
  if (!currentWritable) note += " (the current folder " + currentFolder.string() + " is not writable)";
  return {AppFolders(application, working), note};
}

bool folderWritable(const std::filesystem::path& folder) {
  static std::atomic<unsigned> counter{0};
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) return false;
  // The process-wide counter gives each probe a new name, so repeated checks never collide on one
  // file. The probe is removed whether or not it opened, and only the success of the open is
  // returned.
  const std::filesystem::path probe = folder / (".bmsmon-probe-" + std::to_string(counter++));
  const bool made = std::ofstream(probe, std::ios::binary).is_open();
  std::filesystem::remove(probe, ec);
  return made;
}

} // namespace bms::app

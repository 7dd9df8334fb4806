/*
 * Decides where the home folder lies and fills it with the data the program ships. ChooseHome
 * settles the path, going through DefaultHome and the user's data folder when nobody names one;
 * InstallationSource finds the shipped data. The presence of the web root steers the rest:
 * NeedsInstallation tests for it, InstallHome puts it in last, and AddNewWebRootFiles later tops
 * up a home that already has one. The functions share no state beyond the constants, and what was
 * done before is read back from the disk.
 */
#include "app/HomeSetup.h"

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <system_error>
#include <unistd.h>

#include "platform/FullPath.h"

namespace velto {

namespace fs = std::filesystem;

namespace {

// Each item is copied under a temporary name and renamed into place only
// when whole, so a first run killed half way leaves no truncated file: the
// next start copies again what is missing. The web root is what marks a
// home as installed, so it comes last.
const char* const kInstallationData[] = {"sample1", "sample2", "music", "welcome.htm", "help"};
constexpr const char* kWebRoot = "templates";
constexpr const char* kBeingCopied = ".installing";

// An empty folder is turned down first, as ExecutableFolder returns one when it fails. Errors from
// is_directory count as "no".
bool HoldsWebRoot(const std::string& folder) {
  std::error_code ec;
  return !folder.empty() && fs::is_directory(JoinPath(folder, kWebRoot), ec);
}

std::string UserDataFolder() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // The base directory rules ignore a relative value.
  if (xdg && xdg[0] == '/') return xdg;
  std::string user;
  // An empty HOME counts as unset, and the password database is asked instead.
  if (const char* home = std::getenv("HOME"); home && *home) {
    user = home;
  } else if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) {
    user = entry->pw_dir;
  }
  return user.empty() ? std::string() : JoinPath(user, ".local/share");
}

// Compares the folders on disk, not their spelling, so a path through a symbolic link still
// matches. A path that does not exist gives false.
bool SameFolder(const std::string& a, const std::string& b) {
  std::error_code ec;
  return fs::equivalent(a, b, ec) && !ec;
}

// Copies source/name to home/name unless it is there already.
bool InstallItem(const std::string& source, const std::string& home, const std::string& name, std::string& error) {
  std::error_code ec;
  fs::path from = JoinPath(source, name);
  fs::path to = JoinPath(home, name);
  // An item the source lacks is skipped and counts as success, as does one already in place.
  if (fs::exists(to, ec) || !fs::exists(from, ec)) return true;
  // The suffix goes on the full target name, "music" becoming "music.installing" in the same
  // folder, so the rename stays within one directory.
  fs::path partial = to.string() + kBeingCopied;
  fs::remove_all(partial, ec);  // left by an interrupted first run
  fs::copy(from, partial, fs::copy_options::recursive, ec);
  if (!ec) fs::rename(partial, to, ec);
  if (ec) {
    error = "cannot copy " + from.string() + " into " + home + ": " + ec.message();
    return false;
  }
  return true;
}

}  // namespace

std::string ExecutableFolder() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return exe.parent_path().string();
}

std::string InstallationSource(const std::string& executableFolder) {
  if (HoldsWebRoot(executableFolder)) return executableFolder;
  // The folder name is cut off before share/velto is added: /opt/v/bin gives /opt/v/share/velto.
  std::string shared = (fs::path(executableFolder).parent_path() / "share/velto").string();
  return HoldsWebRoot(shared) ? shared : executableFolder;
}

std::string DefaultHome(const std::string& executableFolder) {
  // A program folder with the web root but no write permission, such as a system-wide copy run by
  // a normal user, falls through to the user's data folder.
  if (HoldsWebRoot(executableFolder) && access(executableFolder.c_str(), W_OK) == 0) return executableFolder;
  std::string data = UserDataFolder();
  return data.empty() ? std::string() : JoinPath(data, "velto");
}

std::string ChooseHome(const std::string& option) {
  std::string home = option;
  if (home.empty()) {
    const char* env = std::getenv("VELTO_HOME");
    if (env && *env) home = env;
  }
  if (home.empty()) home = DefaultHome(ExecutableFolder());
  // Stays empty when no user folder is known, so the caller can tell that there is no home.
  if (home.empty()) return home;
  auto full = FullPath(home);
  return full ? *full : home;
}

bool NeedsInstallation(const std::string& home) {
  std::error_code ec;
  return !fs::is_directory(JoinPath(home, "templates"), ec);
}

bool InstallHome(const std::string& source, const std::string& home, std::string& error) {
  std::error_code ec;
  fs::create_directories(home, ec);
  if (ec) {
    error = "cannot create " + home + ": " + ec.message();
    return false;
  }
  // Has to come after the folder is made, since a missing one never compares equal. Without this
  // check every InstallItem would find source and target to be the same path and report success,
  // and the home would still have no web root.
  if (SameFolder(source, home)) {
    error = home + " is the program folder but holds no templates/";
    return false;
  }
  for (const char* name : kInstallationData) {
    if (!InstallItem(source, home, name, error)) return false;
  }
  fs::create_directories(JoinPath(home, "Log"), ec);
  if (ec) {
    error = "cannot create " + JoinPath(home, "Log") + ": " + ec.message();
    return false;
  }
  // Each failure above returns before this step, so NeedsInstallation stays true and the next
  // start carries on with the items not yet in place.
  return InstallItem(source, home, kWebRoot, error);
}

bool AddNewWebRootFiles(const std::string& source, const std::string& home, std::string& error) {
  std::error_code ec;
  const fs::path from = JoinPath(source, kWebRoot);
  const fs::path to = JoinPath(home, kWebRoot);
  // Having nothing to compare is success, not an error; this includes a home that is itself the
  // source.
  if (source.empty() || !fs::is_directory(from, ec) || !fs::is_directory(to, ec) || SameFolder(from, to)) return true;
  for (auto it = fs::recursive_directory_iterator(from, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    // Folders are passed over here and made only as parents of a file, so an empty source folder
    // is not carried over.
    if (!it->is_regular_file(ec)) continue;
    // The path below the source's web root is kept: js/a.js there becomes js/a.js under the home's
    // web root.
    const fs::path target = to / it->path().lexically_relative(from);
    // Whatever stands at the name, the owner's own file or a link, stays.
    if (fs::symlink_status(target, ec).type() != fs::file_type::not_found) continue;
    fs::create_directories(target.parent_path(), ec);
    const fs::path partial = target.string() + kBeingCopied;
    if (!ec) fs::copy_file(it->path(), partial, fs::copy_options::overwrite_existing, ec);
    if (!ec) fs::rename(partial, target, ec);
    if (ec) {
      // This call overwrites ec, so the failure is returned directly instead of through the check
      // after the loop.
      fs::remove(partial, ec);
      error = "cannot copy " + it->path().string() + " to " + target.string();
      return false;
    }
  }
  // Reached with ec set when the walk could not be opened or could not go on.
  if (ec) error = "cannot read " + from.string() + ": " + ec.message();
  return !ec;
}

}  // namespace velto

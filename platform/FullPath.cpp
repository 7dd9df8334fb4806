#include "platform/FullPath.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>

#include <vector>

namespace velto {

namespace {

// Empty when the current folder is gone or too long to name: a relative
// path must then fail rather than quietly resolve below "/".
std::string CurrentFolder() {
  std::vector<char> buffer(4096);
  if (getcwd(buffer.data(), buffer.size()) == nullptr) return {};
  return buffer.data();
}

}  // namespace

std::optional<std::string> FullPath(const std::string& path, std::size_t maxLength) {
  if (path.empty()) return std::nullopt;
  std::string absolute = path;
  if (path[0] != '/') {
    std::string current = CurrentFolder();
    if (current.empty()) return std::nullopt;
    absolute = current + "/" + path;
  }

  std::vector<std::string> steps;
  std::size_t start = 0;
  while (start <= absolute.size()) {
    std::size_t end = absolute.find('/', start);
    if (end == std::string::npos) end = absolute.size();
    std::string step = absolute.substr(start, end - start);
    if (step == "..") {
      if (!steps.empty()) steps.pop_back();
    } else if (!step.empty() && step != ".") {
      steps.push_back(std::move(step));
    }
    start = end + 1;
  }

  std::string result;
  for (const std::string& step : steps) result += "/" + step;
  if (result.empty()) result = "/";
  if (result.size() > maxLength) return std::nullopt;
  return result;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (name.empty()) return folder;
  bool folderSlash = folder.back() == '/';
  bool nameSlash = name.front() == '/';
  if (folderSlash && nameSlash) return folder + name.substr(1);
  if (folderSlash || nameSlash) return folder + name;
  return folder + "/" + name;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string FileNameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string RealPath(const std::string& path) {
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

}  // namespace velto

#include "platform/FullPath.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string_view>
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

// Each step is appended to the result as "/step" and ".." takes the last
// one back off, so a request's path costs no vector of steps.
void AppendSteps(std::string_view text, std::string& result) {
  while (!text.empty()) {
    const std::size_t end = text.find('/');
    const std::string_view step = text.substr(0, end);
    if (step == "..") {
      const std::size_t last = result.rfind('/');
      result.erase(last == std::string::npos ? 0 : last);
    } else if (!step.empty() && step != ".") {
      result += '/';
      result += step;
    }
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

}  // namespace

std::optional<std::string> FullPath(const std::string& path, std::size_t maxLength) {
  if (path.empty()) return std::nullopt;
  std::string current;
  if (path[0] != '/') {
    current = CurrentFolder();
    if (current.empty()) return std::nullopt;
  }
  std::string result;
  result.reserve(current.size() + path.size() + 1);
  AppendSteps(current, result);
  AppendSteps(path, result);
  if (result.empty()) result = "/";
  if (result.size() > maxLength) return std::nullopt;
  return result;
}

bool IsFullPath(std::string_view path, std::size_t maxLength) {
  if (path.empty() || path[0] != '/' || path.size() > maxLength) return false;
  if (path == "/") return true;
  std::string_view rest = path.substr(1);
  while (true) {
    const std::size_t end = rest.find('/');
    const std::string_view step = rest.substr(0, end);
    // An empty step is a repeated or trailing "/".
    if (step.empty() || step == "." || step == "..") return false;
    if (end == std::string_view::npos) return true;
    rest.remove_prefix(end + 1);
  }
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

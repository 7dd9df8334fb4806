/*
 * Makes the folder in the constructor, resolves each name through Path so that files land inside
 * it, and deletes the whole tree in the destructor.
 */
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <cstdio>

namespace velto::test {

namespace fs = std::filesystem;

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/velto-test-XXXXXX";
  // mkdtemp replaces the six X's in place, so pattern holds the real folder name afterwards.
  if (!mkdtemp(pattern.data())) {
    std::perror(pattern.c_str());
    std::abort();  // nothing a test could do without its folder
  }
  m_path = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The error_code overload reports failure without throwing, which a destructor must not do.
  fs::remove_all(m_path, ignored);
}

std::string TempDir::Path(std::string_view name) const {
  // An absolute name passes unchanged; "a/b.txt" becomes the folder plus "/a/b.txt".
  if (!name.empty() && name.front() == '/') return std::string(name);
  return m_path + "/" + std::string(name);
}

std::string TempDir::MakeDir(std::string_view name) const {
  std::string path = Path(name);
  fs::create_directories(path);
  return path;
}

std::string TempDir::WriteFile(std::string_view name, std::string_view content) const {
  std::string path = Path(name);
  fs::path parent = fs::path(path).parent_path();
  if (!parent.empty()) fs::create_directories(parent);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  return path;
}

std::string TempDir::ReadFile(std::string_view name) const {
  std::ifstream in(Path(name), std::ios::binary);
  if (!in) return {};
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace velto::test

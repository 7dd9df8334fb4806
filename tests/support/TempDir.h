#pragma once
// A unique temporary folder under $TMPDIR (or /tmp), removed with all it
// holds when the object goes. For tests that need real files.
//
//   velto::test::TempDir dir;
//   dir.WriteFile("a/b.txt", "hello");      // makes "a" as needed
//   std::string p = dir.Path("a/b.txt");     // dir + "/a/b.txt"

#include <string>
#include <string_view>

namespace velto::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return m_path; }
  // The folder joined with a relative name.
  std::string Path(std::string_view name) const;
  // Creates the sub-folder (and its parents); returns its path.
  std::string MakeDir(std::string_view name) const;
  // Writes content to the file, creating parent folders; returns its path.
  std::string WriteFile(std::string_view name, std::string_view content) const;
  // The whole content of a file inside (or anywhere, for an absolute name);
  // empty when it cannot be read.
  std::string ReadFile(std::string_view name) const;

 private:
  std::string m_path;
};

}  // namespace velto::test

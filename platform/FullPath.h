#pragma once
// The lexical full path: made absolute against the current folder, "." and
// ".." resolved, repeated "/" collapsed, no link followed, no file system
// access beyond reading the current folder.

#include <optional>
#include <string>
#include <string_view>

namespace velto {

// Returns nothing when the result would exceed maxLength characters.
std::optional<std::string> FullPath(const std::string& path, std::size_t maxLength = 4095);
// True when FullPath(path, maxLength) is path itself, judged without making
// it: a folder kept in full form costs no second copy on every request.
bool IsFullPath(std::string_view path, std::size_t maxLength = 4095);

// Joins two path pieces with exactly one "/".
std::string JoinPath(const std::string& folder, const std::string& name);

// The folder a path names its file in: "." for a bare name, "/" at the root.
std::string FolderOf(const std::string& path);
// The last piece of a path, the whole of it when it has no "/".
std::string FileNameOf(const std::string& path);

// Unlike FullPath, the path as the file system resolves it, every link
// followed; empty when it names nothing.
std::string RealPath(const std::string& path);

}  // namespace velto

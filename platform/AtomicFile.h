#pragma once
// Whole-file reads and replacements that other readers never see half done.

#include <string>

namespace velto {

// Reads the whole file. False (errno set) when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& content);

// Replaces the file's content: a temporary file in the same folder is written
// whole and flushed to disk, then renamed over the old file (keeping its
// mode), and the folder is flushed so the rename survives a crash. A reader
// sees the old content or the new one, never a torn, empty or missing file.
bool ReplaceFileAtomically(const std::string& path, const std::string& content);

}  // namespace velto

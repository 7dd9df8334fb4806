#pragma once
// Whole-file reads and replacements that other readers never see half done.

#include <string>
#include <string_view>

namespace velto {

// Reads the whole file. False (errno set) when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& content);

// Replaces the file's content: a temporary file in the same folder is written
// whole and flushed to disk, then renamed over the old file (keeping its
// mode), and the folder is flushed so the rename survives a crash. A reader
// sees the old content or the new one, never a torn, empty or missing file.
bool ReplaceFileAtomically(const std::string& path, const std::string& content);

// The mode that never replaces: a new file is put together under a temporary
// name beside it and renamed into place only while no file has that name, so
// a half-written file is never taken for a finished one and the first
// writer's file stays. The temporary's name is the target's, a dot, six
// letters or digits that make it unique, and ".part" ("x.jpg.Ab12Cd.part"),
// the one form a sweep of such files looks for. Not flushed to disk: what
// these writers lose in a crash is made again.

// Creates a new, empty temporary of the target; false when none could be.
bool ReserveNewFileTemporary(const std::string& targetPath, std::string& temporary);

// The target's name within a temporary's; empty when name is of no
// temporary of that form.
std::string_view TargetOfNewFileTemporary(std::string_view name);

// Renames a written temporary to its target, unless a target is there
// already. False, with the temporary still there, when it was not moved.
bool MoveNewFileIntoPlace(const std::string& temporary, const std::string& targetPath);

// The bytes written whole under a temporary, then moved into place; the
// temporary is gone either way. True when the target is there now, with
// these bytes or another writer's.
bool WriteNewFile(const std::string& targetPath, std::string_view bytes);

}  // namespace velto

#pragma once
// Finding the home and laying out a new one. The home defaults to the folder
// of the executable, which the build lays out like an installed copy. An
// installed copy (bin/ beside share/velto/) cannot keep its data beside the
// program, so its home is $XDG_DATA_HOME/velto. A home without the
// installation data gets it copied on its first run.

#include <string>

namespace velto {

// The folder that holds the running executable (from /proc/self/exe);
// empty when it cannot be read.
std::string ExecutableFolder();

// Where the installation data comes from: the executable's folder when it
// holds templates/, else ../share/velto beside it when that does.
std::string InstallationSource(const std::string& executableFolder);

// The home when neither --home nor VELTO_HOME names one: the executable's
// folder when it holds the installation data and may be written, else
// $XDG_DATA_HOME/velto (XDG_DATA_HOME defaulting to ~/.local/share); empty
// when no user folder is known.
std::string DefaultHome(const std::string& executableFolder);

// The home: the option's value, else VELTO_HOME, else DefaultHome; made
// absolute.
std::string ChooseHome(const std::string& option);

// True when home has no templates/ yet.
bool NeedsInstallation(const std::string& home);

// Copies templates/, sample1/, sample2/, music/, welcome.htm and help/ from
// source into home (created when missing) and makes an empty Log/. Each is
// copied whole under a temporary name and renamed into place; one already
// in place is kept. False with error text when something could not be copied.
bool InstallHome(const std::string& source, const std::string& home, std::string& error);

// Copies the files of source's web root that home's lacks (those a newer
// program ships, such as the map's scripts), each whole under a temporary
// name; every file already in home's web root is kept as it is. False with
// error text when one could not be copied.
bool AddNewWebRootFiles(const std::string& source, const std::string& home, std::string& error);

}  // namespace velto

#pragma once
// Finding the home and laying out a new one. The home defaults to the folder
// of the executable, which the build lays out like an installed copy; a home
// chosen elsewhere gets the installation data copied on its first run.

#include <string>

namespace velto {

// The folder that holds the running executable (from /proc/self/exe);
// empty when it cannot be read.
std::string ExecutableFolder();

// The home: the option's value, else VELTO_HOME, else the executable's
// folder; made absolute.
std::string ChooseHome(const std::string& option);

// True when home has no templates/ yet.
bool NeedsInstallation(const std::string& home);

// Copies templates/, sample1/, sample2/, music/, welcome.htm and help/ from
// source into home (created when missing) and makes an empty Log/. Each is
// copied whole under a temporary name and renamed into place; one already
// in place is kept. False with error text when something could not be copied.
bool InstallHome(const std::string& source, const std::string& home, std::string& error);

}  // namespace velto

#pragma once
// The program folder ("home") and the paths derived from it. Set once by
// start-up before any server thread exists, read-only afterwards.

#include <string>

namespace velto {

extern std::string g_strProgramDir;  // the home folder
extern std::string g_szWebRoot;      // home + "/templates"
extern std::string g_strLogDir;       // home + "/Log"

// Sets the three globals for a home folder.
void SetProgramDir(const std::string& dir);
// home + "/" + name
std::string ProgramPath(const std::string& name);

}  // namespace velto

#include "platform/Home.h"

#include "platform/FullPath.h"

namespace velto {

std::string g_strProgramDir;
std::string g_szWebRoot;
std::string g_strLogDir;

void SetProgramDir(const std::string& dir) {
  g_strProgramDir = dir;
  g_szWebRoot = JoinPath(dir, "templates");
  g_strLogDir = JoinPath(dir, "Log");
}

std::string ProgramPath(const std::string& name) { return JoinPath(g_strProgramDir, name); }

}  // namespace velto

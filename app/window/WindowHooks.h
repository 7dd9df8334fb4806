#pragma once
// What a build of the desktop program may add around its main window. The
// shipped velto adds nothing; the test build (velto-test) puts a test
// control here, so no test command interpreter ships in the product.

#include <memory>
#include <string>

namespace velto {

class CMainFrame;

class CWindowHooks {
 public:
  virtual ~CWindowHooks() = default;
  // The main window exists; it lives until the hooks are released.
  virtual void SetFrame(CMainFrame* /*frame*/) {}
  // Where the installation data and the helpers are: the executable's own
  // folder, unless a build keeps its program elsewhere.
  virtual std::string ProgramFolder(const std::string& executableFolder) const { return executableFolder; }
};

// Made before start-up, so the hooks see its message boxes too. Each
// program links exactly one definition.
std::unique_ptr<CWindowHooks> MakeWindowHooks();

}  // namespace velto

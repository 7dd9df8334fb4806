// velto-test's hooks: the test control, when VELTO_TEST_CONTROL=1 asks for it.

#include "app/window/WindowHooks.h"
#include "tests/window/TestControl.h"

namespace velto {

std::unique_ptr<CWindowHooks> MakeWindowHooks() {
  if (CTestControl::Enabled()) return std::make_unique<CTestControl>();
  return std::make_unique<CWindowHooks>();
}

}  // namespace velto

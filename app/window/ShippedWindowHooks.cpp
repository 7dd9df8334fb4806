// The shipped program's hooks: none.

#include "app/window/WindowHooks.h"

namespace velto {

std::unique_ptr<CWindowHooks> MakeWindowHooks() { return std::make_unique<CWindowHooks>(); }

}  // namespace velto

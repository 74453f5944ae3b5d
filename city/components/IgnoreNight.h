#pragma once
// A marker: objects that keep their day look at night. No behaviour; Lua adds it and looks for it.
#include "platform/engine/Component.h"

namespace Halvorn::City {

class IgnoreNight : public Engine::Component {};

}  // namespace Halvorn::City

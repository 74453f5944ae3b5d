#pragma once
#include "core/Log.h"

namespace Halvorn {

// Log under another name; it adds nothing (Log's state is static and always initialised).
class Logger : public Log {};

}  // namespace Halvorn

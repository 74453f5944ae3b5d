#include "app/Main.h"
namespace Halvorn { void Main::executeRestart() {} void Main::doStartGame() {} }

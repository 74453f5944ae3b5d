#include "net/NetworkManager.h"

namespace Halvorn {

void NetworkManager::DisposeLuaTable() { luaTable_.reset(); }

}  // namespace Halvorn

#include "hotupdate/GameVersion.h"

#include "app/AppEntry.h"
#include "hotupdate/HULoading.h"

namespace Halvorn {

void GameVersion::CheckUpdate() {
  ++checkCount_;
  HULoading::Open();
  IsFirstCheck = false;
  if (auto* app = AppEntry::Current()) app->GotoGame();
}

}  // namespace Halvorn

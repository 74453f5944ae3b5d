// Lua surface of the small city components: position converters, animator clip queries, the
// puzzle role's materials and the night marker.
#include "city/components/ComponentsLua.h"
#include "city/components/CityPositionManager.h"
#include "city/components/ExtractAnimationClipInfo.h"
#include "city/components/IgnoreNight.h"
#include "city/components/PuzzleRole.h"
#include "platform/engine/GameObject.h"
#include "platform/lua/Class.h"

namespace Halvorn::City {

void RegisterCityComponentsLua() {
  Lua::Class<CityPositionManager>("Halvorn.City.CityPositionManager")
      .Base<Engine::Component>()
      .StaticProperty("Instance", [] { return CityPositionManager::Instance.Get(); })
      .Field("world2LogicHandler", &CityPositionManager::world2LogicHandler)
      .Field("logic2WorldHandler", &CityPositionManager::logic2WorldHandler);

  // The clip queries read as methods of the animator itself.
  Lua::Class<Engine::Animator>("Engine.Animator")
      .Base<Engine::Component>()
      .Method("SetTrigger", &Engine::Animator::SetTrigger)
      .Method("GetFirstAnimatorClipName", &ExtractAnimationClipInfo::GetFirstAnimatorClipName)
      .Method("GetFirstAnimatorClipTime", &ExtractAnimationClipInfo::GetFirstAnimatorClipTime)
      .Method("IsThisArrayExist", &ExtractAnimationClipInfo::IsThisArrayExist);

  Lua::Class<PuzzleRole>("Halvorn.PuzzleRole")
      .Base<Engine::Component>()
      .Method("GetMaterialList", &PuzzleRole::GetMaterialList)
      .Method("GetMaterial", &PuzzleRole::GetMaterial)
      .Field("targeGameList", &PuzzleRole::targeGameList);

  Lua::Class<IgnoreNight>("Halvorn.City.IgnoreNight").Base<Engine::Component>();
}

}  // namespace Halvorn::City

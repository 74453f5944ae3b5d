// Lua surface of the small city components: position converters, animator clip queries, the
// puzzle role's materials, the distortion camera switch, the shadow camera's target and matrices,
// and the night marker.
#include "city/components/ComponentsLua.h"
#include "city/components/CityPositionManager.h"
#include "city/passes/ComputeHieghtOffset.h"
#include "city/components/ExtractAnimationClipInfo.h"
#include "city/components/IgnoreNight.h"
#include "city/passes/PostDisortParams.h"
#include "city/components/PuzzleRole.h"
#include "city/passes/ShadowRT.h"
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

  Lua::Class<PostDisortParams>("PostDisortParams")
      .Base<Engine::Component>()
      .StaticField("dis_ref", &PostDisortParams::dis_ref)
      .StaticField("dis_cam", &PostDisortParams::dis_cam);
  Lua::Class<ShadowRT>("ShadowRT").Base<Engine::Component>();
  Lua::Class<ComputeHieghtOffset>("ComputeHieghtOffset")
      .Base<Engine::Component>()
      .Field("depth_camera", &ComputeHieghtOffset::depth_camera);
  Lua::Class<IgnoreNight>("Halvorn.City.IgnoreNight").Base<Engine::Component>();
}

}  // namespace Halvorn::City

/*
 * Ties the city folder to the engine and to Lua. One function enters component types, asset types
 * and a sorting layer in the engine's registries; the other calls the Lua registration functions
 * of the folder's parts and then runs the first. The registries are shared by the process, so the
 * strings used here are the names under which other code finds these types.
 */
#include "city/CityLua.h"
#include "platform/render/CameraRenderData.h"
#include "city/masks/MapTextureHelper.h"
#include "city/masks/AllianceTextureGenerate.h"
#include "city/masks/FogCameraParams.h"
#include "city/masks/FogQuadEventObject.h"
#include "city/masks/GenFogMask.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"

#include "city/components/ComponentsLua.h"
#include "city/grid/GridLua.h"
#include "city/masks/MasksLua.h"
#include "city/passes/PassesLua.h"
#include "city/components/AnimatorRandomLoopTrigger.h"
#include "city/components/Bubble.h"
#include "city/passes/ComputeHieghtOffset.h"
#include "city/components/IgnoreNight.h"
#include "city/passes/PostDisortParams.h"
#include "city/passes/ShadowRT.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "city/components/CityPositionHelper.h"
#include "city/components/CityPositionManager.h"
#include "city/components/DecorateResConfig.h"
#include "city/components/PositionRecorder.h"
#include "city/components/PuzzleRole.h"
#include "city/components/ResourceFlyAnimConfig.h"
#include "city/grid/DepthForCamera.h"
#include "city/grid/PolygonSplit.h"
#include "city/grid/Wall.h"
#include "platform/engine/Animator.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/DataAsset.h"
#include "platform/engine/SortingLayer.h"

namespace Halvorn {

namespace City {

// Can be called without RegisterCityLua, since it calls none of the Lua registration functions;
// the component types are then known by name, but their Lua surface is not installed by this call.
void RegisterCityComponents() {
  // The layer name is taken from DepthForCamera's own constant, so the class and the registry
  // can't drift apart.
  Engine::SortingLayer::Add(DepthForCamera::kSortingLayer);
  Engine::ComponentRegistry::Register<DepthForCamera>("Halvorn.City.DepthForCamera");
  Engine::ComponentRegistry::Register<DepthOffset>("Halvorn.City.DepthOffset");
  Engine::ComponentRegistry::Register<SeparateDepth>("Halvorn.City.SeparateDepth");
  Engine::ComponentRegistry::Register<Wall>("Halvorn.City.Wall");
  Engine::ComponentRegistry::Register<WallPart>("Halvorn.City.WallPart");
  Engine::ComponentRegistry::Register<WallInfo>("Halvorn.City.WallInfo");
  Engine::ComponentRegistry::Register<PolygonSplit>("Halvorn.City.PolygonSplit");
  Engine::ComponentRegistry::Register<AnimatorRandomLoopTrigger>("Halvorn.City.AnimatorRandomLoopTrigger");
  Engine::ComponentRegistry::Register<Bubble>("Halvorn.City.Bubble");
  Engine::ComponentRegistry::Register<CityPositionManager>("Halvorn.City.CityPositionManager");
  Engine::ComponentRegistry::Register<CityPositionHelper>("Halvorn.City.CityPositionHelper");
  Engine::ComponentRegistry::Register<PositionRecorder>("Halvorn.City.PositionRecorder");
  // The prefix follows no single rule: this name leaves out City although its neighbours have it.
  // Copy the string from here, don't derive it from the C++ namespace.
  Engine::ComponentRegistry::Register<PuzzleRole>("Halvorn.PuzzleRole");
  Engine::ComponentRegistry::Register<GenFogMask>("Halvorn.City.GenFogMask");
  Engine::ComponentRegistry::Register<MapTextureHelper>("Halvorn.City.MapTextureHelper");
  Engine::ComponentRegistry::Register<Engine::CameraRenderData>("Engine.CameraRenderData");
  Engine::ComponentRegistry::Register<AllianceTextureGenerate>("Halvorn.City.AllianceTextureGenerate");
  Engine::ComponentRegistry::Register<FogCameraParams>("Halvorn.City.FogCameraParams");
  Engine::ComponentRegistry::Register<FogQuadEventObject>("Halvorn.City.FogQuadEventObject");
  // These three names carry no namespace at all. The string is the lookup key, so it must stay
  // letter for letter as it is, even if the C++ class is renamed.
  Engine::ComponentRegistry::Register<PostDisortParams>("PostDisortParams");
  Engine::ComponentRegistry::Register<ShadowRT>("ShadowRT");
  Engine::ComponentRegistry::Register<ComputeHieghtOffset>("ComputeHieghtOffset");
  Engine::ComponentRegistry::Register<IgnoreNight>("Halvorn.City.IgnoreNight");
  // The four engine types from here on have general names that other code may have registered
  // earlier. Find is asked first, so an existing entry stays in place and is not registered a
  // second time. The check goes by name only: whatever type already holds the name is kept.
  if (!Engine::ComponentRegistry::Find("SkinnedMeshRenderer"))
    Engine::ComponentRegistry::Register<Engine::SkinnedMeshRenderer>("SkinnedMeshRenderer");
  if (!Engine::ComponentRegistry::Find("MeshFilter")) Engine::ComponentRegistry::Register<Engine::MeshFilter>("MeshFilter");
  if (!Engine::ComponentRegistry::Find("MeshRenderer")) Engine::ComponentRegistry::Register<Engine::MeshRenderer>("MeshRenderer");
  if (!Engine::ComponentRegistry::Find("Animator")) Engine::ComponentRegistry::Register<Engine::Animator>("Animator");
  // Asset types go into a separate registry from the components, and no name is passed for them
  // here.
  Engine::DataAsset::RegisterType<DecorateResConfig>();
  Engine::DataAsset::RegisterType<ResourceFlyAnimConfig>();
}

}  // namespace City

// A new Lua surface in this folder has to be added to this list by hand, as nothing registers
// itself. The calls without the City prefix are functions of the outer Halvorn namespace.
void RegisterCityLua() {
  RegisterAStarLua();
  RegisterCityDataManagerLua();
  City::RegisterPolygonSplitLua();
  City::RegisterDepthForCameraLua();
  City::RegisterWallLua();
  City::RegisterCityComponentsLua();
  City::RegisterDecorateResConfigLua();
  City::RegisterWarFogHelperLua();
  City::RegisterGenFogMaskLua();
  City::RegisterAllianceTextureGenerateLua();
  City::RegisterMapTextureHelperLua();
  City::RegisterRenderPipelineLua();
  City::RegisterPassComponentsLua();
  RegisterResourceFlyAnimConfigLua();
  // Comes last, so the engine registries are filled after the Lua classes of the folder have been
  // declared.
  City::RegisterCityComponents();
}

}  // namespace Halvorn

#include "city/CityLua.h"

#include "city/AStarLua.h"
#include "city/DepthForCamera.h"
#include "city/PolygonSplit.h"
#include "city/Wall.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/SortingLayer.h"

namespace Halvorn {

namespace City {

void RegisterCityComponents() {
  Engine::SortingLayer::Add(DepthForCamera::kSortingLayer);
  Engine::ComponentRegistry::Register<DepthForCamera>("Halvorn.City.DepthForCamera");
  Engine::ComponentRegistry::Register<DepthOffset>("Halvorn.City.DepthOffset");
  Engine::ComponentRegistry::Register<SeparateDepth>("Halvorn.City.SeparateDepth");
  Engine::ComponentRegistry::Register<Wall>("Halvorn.City.Wall");
  Engine::ComponentRegistry::Register<WallPart>("Halvorn.City.WallPart");
  Engine::ComponentRegistry::Register<WallInfo>("Halvorn.City.WallInfo");
  Engine::ComponentRegistry::Register<PolygonSplit>("Halvorn.City.PolygonSplit");
}

}  // namespace City

void RegisterCityLua() {
  RegisterAStarLua();
  RegisterCityDataManagerLua();
  City::RegisterPolygonSplitLua();
  City::RegisterDepthForCameraLua();
  City::RegisterWallLua();
  City::RegisterCityComponents();
}

}  // namespace Halvorn

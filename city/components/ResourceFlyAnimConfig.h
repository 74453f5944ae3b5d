#pragma once
// Resource fly-to animations for Lua: each line a burst stage, a pause, then a flight along a
// Bezier curve. Stored as {"lines": [{"explode": {...}, "waitTime": s, "path": {...}}]} with the
// field names below; times and speeds are brought into the ranges the editor allows on load.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/DataAsset.h"
#include "platform/engine/Vector3.h"

namespace Halvorn {

// A control point: its share of the way from start to end and its distance from that line.
struct BesselPoint {
  float ratio = 0.f;
  float distance = 0.f;
  // start + (end - start) * ratio + (the unit direction turned -90 degrees about axis) * distance.
  Engine::Vector3 GetPoint(Engine::Vector3 start, Engine::Vector3 end, Engine::Vector3 axis) const;
};

struct ExplodeConfig {
  float angle = 0.f;
  float distance = 0.f;  // pixels
  float time = 0.f;      // seconds, 0 to 10
  std::vector<BesselPoint> points;
  int32_t ease = 0;      // the UI package's easing type
  float scale = 1.f;
};

struct PathConfig {
  std::vector<BesselPoint> points;
  float speed = 1.f;     // pixels per second, 0.01 to 100000
  int32_t ease = 0;      // the UI package's easing type
  float scale = 1.f;
};

struct LineConfig {
  ExplodeConfig explode;
  float waitTime = 0.f;  // seconds, 0 to 10
  PathConfig path;
};

class ResourceFlyAnimConfig : public Engine::DataAsset {
  HALVORN_ASSET_TYPE(ResourceFlyAnimConfig, Engine::DataAsset)

 public:
  std::vector<LineConfig> lines;

  bool FromJson(const nlohmann::json& data, std::string& error) override;
};

}  // namespace Halvorn

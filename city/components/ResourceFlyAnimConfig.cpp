/*
 * Loads the fly-to animation lines from JSON and computes the control points of their curves.
 * Missing keys take defaults, while a value of the wrong type ends the load with false and an
 * error text, keeping the lines read so far.
 */
#include "city/components/ResourceFlyAnimConfig.h"

#include <algorithm>

#include "platform/engine/Quaternion.h"

namespace Halvorn {

// The ratio scales with the distance from start to end, but the sideways offset does not, because
// the direction is normalized first. For a line of length 10, ratio 0.5 and distance 2 give a
// point 5 along it and, with a perpendicular axis, 2 to the side.
Engine::Vector3 BesselPoint::GetPoint(Engine::Vector3 start, Engine::Vector3 end, Engine::Vector3 axis) const {
  const Engine::Vector3 v = end - start;
  const Engine::Vector3 p = Engine::Quaternion::AngleAxis(-90.f, axis) * v.normalized();
  return start + v * ratio + p * distance;
}

namespace {

// Serves both the explode and the path object; without a "points" key the list is empty.
std::vector<BesselPoint> PointsFrom(const nlohmann::json& j) {
  std::vector<BesselPoint> points;
  for (const auto& p : j.value("points", nlohmann::json::array()))
    points.push_back({p.value("ratio", 0.f), p.value("distance", 0.f)});
  return points;
}

}  // namespace

bool ResourceFlyAnimConfig::FromJson(const nlohmann::json& data, std::string& error) {
  try {
    lines.clear();
    for (const auto& l : data.value("lines", nlohmann::json::array())) {
      LineConfig line;
      const auto explode = l.value("explode", nlohmann::json::object());
      line.explode.angle = explode.value("angle", 0.f);
      line.explode.distance = explode.value("distance", 0.f);
      // A stored 12 becomes 10 and a negative time becomes 0.
      line.explode.time = std::clamp(explode.value("time", 0.f), 0.f, 10.f);
      line.explode.points = PointsFrom(explode);
      line.explode.ease = explode.value("ease", 0);
      line.explode.scale = explode.value("scale", 1.f);
      line.waitTime = std::clamp(l.value("waitTime", 0.f), 0.f, 10.f);
      const auto path = l.value("path", nlohmann::json::object());
      line.path.points = PointsFrom(path);
      // The lower bound keeps the speed above zero: a stored 0 becomes 0.01.
      line.path.speed = std::clamp(path.value("speed", 1.f), 0.01f, 100000.f);
      line.path.ease = path.value("ease", 0);
      line.path.scale = path.value("scale", 1.f);
      lines.push_back(std::move(line));
    }
    return true;
  } catch (const nlohmann::json::exception& e) {
    error = std::string("ResourceFlyAnimConfig: ") + e.what();
    return false;
  }
}

}  // namespace Halvorn

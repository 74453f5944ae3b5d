/*
 * Reads scene values out of a JSON object with one overload per target type. Each looks its key up
 * through Find, checks the shape, and assigns `out` only once the value has passed, so a refused
 * field leaves the old value in place. Failures go through Refuse, which throws.
 */
#include "city/camera/CameraFields.h"

#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

namespace Halvorn::City {

namespace {

[[noreturn]] void Refuse(const char* name, const char* shape) {
  throw std::invalid_argument(std::string("field ") + name + " must be " + shape);
}

const nlohmann::json* Find(const nlohmann::json& fields, const char* name) {
  // Thrown explicitly because find on a non-object just reports "not found", which would pass for
  // a missing field.
  if (!fields.is_object()) throw std::invalid_argument("fields must be an object");
  auto it = fields.find(name);
  // The pointer refers into `fields` and is valid only as long as that object is. A key holding
  // null is still found, and the shape checks then refuse it.
  return it == fields.end() ? nullptr : &*it;
}

bool Numbers(const nlohmann::json& v, float* out, size_t n) {
  // The length must match exactly: [1, 2] is no Vector3. A failure midway leaves `out` partly
  // filled, so callers pass a scratch array.
  if (!v.is_array() || v.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (!v[i].is_number()) return false;
    out[i] = v[i].get<float>();
  }
  return true;
}

Engine::Vector3 Vector3Of(const nlohmann::json& v, const char* name) {
  float c[3];
  if (!Numbers(v, c, 3)) Refuse(name, "[x, y, z]");
  return {c[0], c[1], c[2]};
}

}  // namespace

void ReadField(const nlohmann::json& fields, const char* name, float& out) {
  if (const auto* v = Find(fields, name)) {
    if (!v->is_number()) Refuse(name, "a number");
    out = v->get<float>();
  }
}

void ReadField(const nlohmann::json& fields, const char* name, bool& out) {
  if (const auto* v = Find(fields, name)) {
    if (!v->is_boolean()) Refuse(name, "true or false");
    out = v->get<bool>();
  }
}

void ReadField(const nlohmann::json& fields, const char* name, int& out) {
  if (const auto* v = Find(fields, name)) {
    // A value written as 3.0 is refused here, while the float overload accepts both 3 and 3.0.
    if (!v->is_number_integer()) Refuse(name, "an integer");
    out = v->get<int>();
  }
}

void ReadField(const nlohmann::json& fields, const char* name, Engine::Vector2& out) {
  if (const auto* v = Find(fields, name)) {
    float c[2];
    if (!Numbers(*v, c, 2)) Refuse(name, "[x, y]");
    out = {c[0], c[1]};
  }
}

void ReadField(const nlohmann::json& fields, const char* name, Engine::Vector3& out) {
  if (const auto* v = Find(fields, name)) out = Vector3Of(*v, name);
}

void ReadField(const nlohmann::json& fields, const char* name, std::vector<Engine::Vector3>& out) {
  if (const auto* v = Find(fields, name)) {
    if (!v->is_array()) Refuse(name, "an array of [x, y, z]");
    // Collected aside, so one bad entry keeps the old list whole. An empty array is valid and
    // empties the list.
    std::vector<Engine::Vector3> points;
    for (const auto& p : *v) points.push_back(Vector3Of(p, name));
    out = std::move(points);
  }
}

}  // namespace Halvorn::City

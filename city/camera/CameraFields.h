#pragma once
// Reading the values a scene sets on the camera components (template fields): each reads the
// field `name` when it is present and leaves `out` alone when it is not; a field of the wrong
// shape throws std::invalid_argument naming it. Vectors are [x, y] and [x, y, z] arrays.
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"

namespace Halvorn::City {

void ReadField(const nlohmann::json& fields, const char* name, float& out);
void ReadField(const nlohmann::json& fields, const char* name, bool& out);
void ReadField(const nlohmann::json& fields, const char* name, int& out);
void ReadField(const nlohmann::json& fields, const char* name, Engine::Vector2& out);
void ReadField(const nlohmann::json& fields, const char* name, Engine::Vector3& out);
void ReadField(const nlohmann::json& fields, const char* name, std::vector<Engine::Vector3>& out);

}  // namespace Halvorn::City

/*
 * Drives a material's "_Offset" from summed frame times; Update uses the material Start fetched.
 */
#include "ui/TerrainRollUVOffset.h"

#include <stdexcept>

#include "platform/engine/SpriteRenderer.h"
#include "platform/engine/Time.h"

void TerrainRollUVOffset::Start() {
  auto* r = GetComponent<Engine::SpriteRenderer>();
  if (!r) throw std::logic_error("TerrainRollUVOffset: " + gameObject()->name + " has no sprite renderer");
  TerrainRollMaterial = r->material();
  timeNow = 0.f;
}

void TerrainRollUVOffset::Update() {
  timeNow += Engine::Time::deltaTime;
  // The last total within delayTime leaves the resting value, so frame length shifts it slightly.
  if (timeNow <= delayTime && TerrainRollMaterial) TerrainRollMaterial->SetFloat("_Offset", timeNow * rollSpeed);
}

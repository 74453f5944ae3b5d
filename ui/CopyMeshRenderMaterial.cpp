/*
 * Replaces the material reference of each renderer it finds with a clone, once, at Awake.
 */
#include "ui/CopyMeshRenderMaterial.h"

#include "platform/engine/MeshRenderer.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/engine/ParticleSystemRenderer.h"

namespace {
void CopyMaterials(Engine::Renderer& r) {
  if (r.sharedMaterial) r.sharedMaterial = r.sharedMaterial->Clone();
}
}  // namespace

void CopyMeshRenderMaterial::Awake() {
  if (auto* mesh = GetComponent<Engine::MeshRenderer>()) CopyMaterials(*mesh);
  // The particle renderer is looked up only when a particle system sits on the same object.
  if (GetComponent<Engine::ParticleSystem>())
    if (auto* particles = GetComponent<Engine::ParticleSystemRenderer>()) CopyMaterials(*particles);
}

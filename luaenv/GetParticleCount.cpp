/*
 * Enabling the component takes a snapshot of the scene's particle systems, Update sums over that
 * snapshot, and OnGUI draws the sum.
 */
#include "luaenv/GetParticleCount.h"

#include "core/CompositeFormat.h"
#include "platform/engine/GUI.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/SceneManager.h"

void GetParticleCount::GetAllParticleInGame() {
  particleSystems.clear();
  // Systems created after this walk are not counted until it runs again.
  for (Engine::GameObject* root : Engine::SceneManager::GetActiveScene().GetRootGameObjects())
    for (Engine::ParticleSystem* ps : root->GetComponentsInChildren<Engine::ParticleSystem>(true))
      particleSystems.emplace_back(ps);
}

void GetParticleCount::OnEnable() {
  GetAllParticleInGame();
  instance = this;
}

void GetParticleCount::Update() {
  totalCount = 0;
  // Only the root's own switch is tested; a system under an inactive child still adds its count.
  for (const auto& ps : particleSystems)
    if (ps && ps->transform()->root()->gameObject()->activeSelf()) totalCount += ps->particleCount();
}

void GetParticleCount::OnGUI() {
  Engine::GUIStyle style;
  style.fontSize = 60;
  style.normal.textColor = Engine::Color::red;
  Engine::GUI::DrawLabel({0.f, 160.f, 400.f, 800.f}, Halvorn::CompositeFormat::Format("Count:{0}", totalCount), style);
}

void GetParticleCount::OnDisable() { particleSystems.clear(); }

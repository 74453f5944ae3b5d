/*
 * Gathers the target renderers' materials into one flat list in Awake, which GetMaterial then
 * serves by index with a bounds check.
 */
#include "city/components/PuzzleRole.h"

#include <stdexcept>
#include <string>

#include "platform/engine/GameObject.h"
#include "platform/engine/Renderer.h"

namespace Halvorn {

void PuzzleRole::Awake() {
  nowMaterialList.clear();
  for (const auto& target : targeGameList) {
    // Empty targets and those without a renderer take no index: if the first target gives 2
    // materials, index 2 belongs to the next one that has any.
    if (!target) continue;
    if (auto* renderer = target->GetComponent<Engine::Renderer>())
      for (auto& m : renderer->materials()) nowMaterialList.push_back(m);
  }
}

std::shared_ptr<Engine::Material> PuzzleRole::GetMaterial(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= nowMaterialList.size())
    throw std::out_of_range("material index " + std::to_string(index) + " outside the " +
                            std::to_string(nowMaterialList.size()) + " collected");
  return nowMaterialList[static_cast<size_t>(index)];
}

}  // namespace Halvorn

#pragma once
// Collects, at creation, the materials of its target objects' renderers as those renderers' own
// instances, so Lua can change them without touching shared materials.
#include <memory>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Material.h"

namespace Halvorn {

class PuzzleRole : public Engine::Component {
 public:
  std::vector<Engine::Ref<Engine::GameObject>> targeGameList;
  std::vector<std::shared_ptr<Engine::Material>> nowMaterialList;

  const std::vector<std::shared_ptr<Engine::Material>>& GetMaterialList() const { return nowMaterialList; }
  // std::out_of_range outside the list.
  std::shared_ptr<Engine::Material> GetMaterial(int index) const;

 protected:
  void Awake() override;
};

}  // namespace Halvorn

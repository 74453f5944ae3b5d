#pragma once
// The resource path an engine UI widget shows, bound through a ResourceLoadHelper made on first
// use with the built-in asset "Empty" as the placeholder.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/engine/Resources.h"
#include "resources/ResourceLoadHelper.h"

namespace Halvorn::UI {

template <class T>
class ResourceIcon {
 public:
  using Helper = Framework::ResAssets::LoadHelper::ResourceLoadHelper<T>;

  // None while no path was ever set.
  std::optional<std::string> Get() const { return _resourceLoadHelper ? _resourceLoadHelper->Asset() : std::nullopt; }
  void Set(const std::optional<std::string>& path, std::function<void(std::shared_ptr<T>)> show) {
    if (!_resourceLoadHelper) _resourceLoadHelper = std::make_unique<Helper>(std::move(show), Engine::Resources::Load<T>("Empty"));
    _resourceLoadHelper->Asset(path);
  }
  // Gives the bound asset back.
  void Dispose() {
    if (_resourceLoadHelper) _resourceLoadHelper->Dispose();
    _resourceLoadHelper.reset();
  }

 private:
  std::unique_ptr<Helper> _resourceLoadHelper;
};

}  // namespace Halvorn::UI

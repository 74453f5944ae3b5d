#pragma once
// The game root. Creating it makes sure the Lua environment exists, adds the scene-object pool
// manager, routes the engine's sprite-atlas requests to the resource manager, preloads the UI
// bundles and runs the Lua module "Init"; from then on Lua drives the game. Each frame it hands
// download completions to the main thread and advances the resource load queues. A soft restart
// destroys it; the next GotoGame adds a fresh one. Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "platform/engine/Application.h"
#include "platform/engine/Component.h"
#include "platform/engine/SpriteAtlas.h"

namespace Halvorn {

class DUVuza : public Engine::Component {
 public:
  // The running platform's name as the information block shows it ("Android", "LinuxPlayer", ...).
  static const char* PlatformName(Engine::RuntimePlatform platform);
  static inline Engine::Ref<DUVuza> Instance;  // the game root created last

  // The text of the error that left the last run of "Init", none when it ran through.
  static inline std::optional<std::string> LastInitError;

  // The engine asks for an atlas: it is loaded synchronously from "uiatlas/" + atlasName.
  static void OnAtlasRequested(const std::string& atlasName,
                               const std::function<void(std::shared_ptr<Engine::SpriteAtlas>)>& callback);

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void LogDeviceInfo();
  int atlasHandler_ = 0;
};

}  // namespace Halvorn

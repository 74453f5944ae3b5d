#pragma once
// Plays one sound through the Lua sound manager when it starts: the "Play" function of
// "lib/sound/sound_mgr" with sound_id (scene-set). Nothing happens without a Lua environment or
// without that function; a "Play" that is not a function raises an error.
#include <cstdint>

#include <nlohmann/json_fwd.hpp>

#include "platform/engine/Component.h"

class PlaySoundById : public Engine::Component {
 public:
  int32_t sound_id = 0;

  // Template fields: {"sound_id": integer}.
  void SetFields(const nlohmann::json& fields);

 protected:
  void Start() override;
};

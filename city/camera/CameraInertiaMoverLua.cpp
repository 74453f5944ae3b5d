// Lua surface of the glide component, and the tween library's easing types it selects from.
#include "city/camera/CameraInertiaMover.h"
#include "city/camera/CameraLua.h"
#include "platform/lua/Class.h"

namespace Halvorn::City {

// RegisterCameraLua calls this inside its run-once block, after the component registry has
// received the same string, "Halvorn.City.CameraInertiaMover". Keep the two alike, so that scripts
// meet the component under one name.
void RegisterCameraInertiaMoverLua() {
  using Engine::Ease;
  // Each number is taken from the enum itself, so reordering Ease cannot shift what a script's
  // name selects. The names are plain strings, though: renaming an enumerator leaves the Lua name
  // as it was, and a new easing gets a Lua name only through a new pair here.
  Lua::Enum<Ease>("Engine.Ease", {{"Linear", static_cast<int>(Ease::Linear)},
                            {"InSine", static_cast<int>(Ease::InSine)},
                            {"OutSine", static_cast<int>(Ease::OutSine)},
                            {"InOutSine", static_cast<int>(Ease::InOutSine)},
                            {"InQuad", static_cast<int>(Ease::InQuad)},
                            {"OutQuad", static_cast<int>(Ease::OutQuad)},
                            {"InOutQuad", static_cast<int>(Ease::InOutQuad)},
                            {"InCubic", static_cast<int>(Ease::InCubic)},
                            {"OutCubic", static_cast<int>(Ease::OutCubic)},
                            {"InOutCubic", static_cast<int>(Ease::InOutCubic)},
                            {"InQuart", static_cast<int>(Ease::InQuart)},
                            {"OutQuart", static_cast<int>(Ease::OutQuart)},
                            {"InOutQuart", static_cast<int>(Ease::InOutQuart)},
                            {"InExpo", static_cast<int>(Ease::InExpo)},
                            {"OutExpo", static_cast<int>(Ease::OutExpo)},
                            {"InOutExpo", static_cast<int>(Ease::InOutExpo)}});
  // The methods are bound directly, with no wrapper to check arguments first. ease is a bare
  // field, so a write from Lua runs no other code.
  Lua::Class<CameraInertiaMover>("Halvorn.City.CameraInertiaMover")
      .Base<Engine::Component>()
      .Method("AddDeltaVector", &CameraInertiaMover::AddDeltaVector)
      .Method("ClearTween", &CameraInertiaMover::ClearTween)
      .Method("StartTween", &CameraInertiaMover::StartTween)
      .Field("ease", &CameraInertiaMover::ease);
}

}  // namespace Halvorn::City

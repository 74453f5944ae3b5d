#pragma once
// Input state, frame based. The host (or a test) sets what the device reports at any time; at the
// start of each frame the frame driver rolls it into what scripts read for that frame:
//   keys and mouse buttons: held, went down this frame, went up this frame (a press and release
//   between two frames gives both edges in one frame and is not held)
//   touches: Began in the first frame a finger is seen, then Moved or Stationary, then Ended or
//   Canceled for one frame after it lifts; fingers in the order they went down
//   scroll: the sum of what was added since the previous frame
// Mouse buttons are also the keys Mouse0..Mouse6. Main thread only.
#include <vector>

#include "platform/engine/KeyCode.h"
#include "platform/engine/Touch.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"

namespace Engine {

class Input {
 public:
  // What scripts read.
  static bool GetKey(KeyCode key);
  static bool GetKeyDown(KeyCode key);
  static bool GetKeyUp(KeyCode key);
  static bool anyKey();
  static bool anyKeyDown();
  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);
  static Vector3 mousePosition();
  static Vector2 mouseScrollDelta();
  static int touchCount();
  // The index-th touch of this frame; index must be below touchCount().
  static Touch GetTouch(int index);
  static const std::vector<Touch>& touches();
  // Whether more than one finger is reported; the host's touch source reads it.
  static inline bool multiTouchEnabled = true;
  // Whether the device has a touch screen (a phone does; a desktop player has the mouse only).
  static inline bool touchSupported = true;

  // What the host or a test sets.
  static void SetKey(KeyCode key, bool down);
  static void SetMouseButton(int button, bool down);
  static void SetMousePosition(Vector3 position);
  static void AddMouseScroll(Vector2 delta);
  // Puts finger `fingerId` down at `position`, or moves it there.
  static void SetTouch(int fingerId, Vector2 position);
  static void EndTouch(int fingerId);
  static void CancelTouch(int fingerId);

  // The frame driver, at the start of each frame.
  static void BeginFrame();
  // Nothing held, no touches, no edges.
  static void Reset();
};

}  // namespace Engine

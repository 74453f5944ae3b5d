/*
 * Collects device reports as they arrive and turns them into a stable picture of keys, scroll and
 * touches for each frame. Setters change the device side of one shared InputState, and BeginFrame
 * copies it to the frame side and clears the collected edges and scroll. Scripts read the frame
 * side, except for the mouse position, which is read live and can change within a frame.
 */
#include "platform/engine/Input.h"

#include <algorithm>
#include <bitset>
#include <stdexcept>

#include "platform/engine/Time.h"

namespace Engine {

namespace {

constexpr int kKeys = 512;

// One contact from touch down to its final report. It stays listed after lifting until BeginFrame
// has reported the end.
struct Finger {
  int fingerId;
  Vector2 position;      // as the device reports it now
  Vector2 rawPosition;
  Vector2 lastPosition;  // as reported to scripts in the previous frame
  bool seen = false;     // reported Began already
  bool lifted = false;
  bool canceled = false;
};

struct InputState {
  // Device side, set at any time.
  std::bitset<kKeys> held, pressedSince, releasedSince;
  Vector3 mousePosition;
  Vector2 scrollSince;
  std::vector<Finger> fingers;
  // Frame side, rolled by BeginFrame.
  std::bitset<kKeys> frameHeld, frameDown, frameUp;
  Vector2 frameScroll;
  std::vector<Touch> frameTouches;
};

InputState& State() {
  // Never deleted, so input can still be read while other statics are being destroyed at exit.
  static InputState* state = new InputState;  // lives as long as the process
  return *state;
}

// 0 doubles as "no key": codes outside 0..511 map to it, and both the queries and SetKey ignore
// it.
int Index(KeyCode key) {
  int i = static_cast<int>(key);
  return i >= 0 && i < kKeys ? i : 0;
}

bool ValidButton(int button) { return button >= 0 && button <= 6; }
KeyCode MouseKey(int button) { return static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + button); }

// Skips lifted fingers, so an id that is reused before its end was reported starts a new contact
// beside the old one.
Finger* FindFinger(int fingerId) {
  for (auto& f : State().fingers)
    if (f.fingerId == fingerId && !f.lifted) return &f;
  return nullptr;
}

void Lift(int fingerId, bool canceled) {
  if (Finger* f = FindFinger(fingerId)) {
    f->lifted = true;
    f->canceled = canceled;
  }
}

}  // namespace

bool Input::GetKey(KeyCode key) { return Index(key) && State().frameHeld[Index(key)]; }
bool Input::GetKeyDown(KeyCode key) { return Index(key) && State().frameDown[Index(key)]; }
bool Input::GetKeyUp(KeyCode key) { return Index(key) && State().frameUp[Index(key)]; }
bool Input::anyKey() { return State().frameHeld.any(); }
bool Input::anyKeyDown() { return State().frameDown.any(); }
bool Input::GetMouseButton(int button) { return ValidButton(button) && GetKey(MouseKey(button)); }
bool Input::GetMouseButtonDown(int button) { return ValidButton(button) && GetKeyDown(MouseKey(button)); }
bool Input::GetMouseButtonUp(int button) { return ValidButton(button) && GetKeyUp(MouseKey(button)); }
Vector3 Input::mousePosition() { return State().mousePosition; }
Vector2 Input::mouseScrollDelta() { return State().frameScroll; }
int Input::touchCount() { return static_cast<int>(State().frameTouches.size()); }
const std::vector<Touch>& Input::touches() { return State().frameTouches; }

Touch Input::GetTouch(int index) {
  auto& t = State().frameTouches;
  if (index < 0 || index >= static_cast<int>(t.size())) throw std::out_of_range("Input::GetTouch: index out of bounds");
  return t[index];
}

void Input::SetKey(KeyCode key, bool down) {
  int i = Index(key);
  if (!i) return;
  auto& s = State();
  // Only a real change records an edge, so repeated down reports for a held key give no second
  // GetKeyDown.
  if (down && !s.held[i]) s.pressedSince[i] = true;
  if (!down && s.held[i]) s.releasedSince[i] = true;
  s.held[i] = down;
}

void Input::SetMouseButton(int button, bool down) {
  if (ValidButton(button)) SetKey(MouseKey(button), down);
}

void Input::SetMousePosition(Vector3 position) { State().mousePosition = position; }
void Input::AddMouseScroll(Vector2 delta) { State().scrollSince += delta; }

// A new finger starts with all three positions equal; later calls move only `position`, leaving
// rawPosition where the finger went down.
void Input::SetTouch(int fingerId, Vector2 position) {
  if (Finger* f = FindFinger(fingerId)) {
    f->position = position;
    return;
  }
  State().fingers.push_back({fingerId, position, position, position});
}

void Input::EndTouch(int fingerId) { Lift(fingerId, false); }
void Input::CancelTouch(int fingerId) { Lift(fingerId, true); }

void Input::BeginFrame() {
  auto& s = State();
  s.frameDown = s.pressedSince;
  s.frameUp = s.releasedSince;
  s.frameHeld = s.held;
  s.pressedSince.reset();
  s.releasedSince.reset();
  s.frameScroll = s.scrollSince;
  s.scrollSince = {};

  s.frameTouches.clear();
  std::vector<Finger> keep;
  // A finger put down at x 10 and moved to 14 before the frame is reported as Began at 14 with
  // rawPosition 10. If it is at 20 by the next frame, it is Moved with a delta of 6.
  for (auto& f : s.fingers) {
    Touch t;
    t.fingerId = f.fingerId;
    t.position = f.position;
    t.rawPosition = f.rawPosition;
    t.deltaTime = Time::unscaledDeltaTime;
    if (!f.seen) {  // a finger lifted before any frame saw it still begins first, and ends next frame
      t.phase = TouchPhase::Began;
      f.seen = true;
    } else if (f.lifted) {
      t.phase = f.canceled ? TouchPhase::Canceled : TouchPhase::Ended;
      t.deltaPosition = f.position - f.lastPosition;
    } else {
      t.deltaPosition = f.position - f.lastPosition;
      t.phase = t.deltaPosition == Vector2::zero ? TouchPhase::Stationary : TouchPhase::Moved;
    }
    f.lastPosition = f.position;
    s.frameTouches.push_back(t);
    // Copied after `seen` and `lastPosition` are updated, as the next frame depends on both. A
    // finger that lifted before its Began report is kept here, so its end can still follow.
    if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) keep.push_back(f);
  }
  s.fingers = std::move(keep);
}

void Input::Reset() {
  // Also drops edges and scroll not yet rolled into a frame, and returns the mouse position to its
  // default.
  State() = InputState();
  touchSupported = true;
}

}  // namespace Engine

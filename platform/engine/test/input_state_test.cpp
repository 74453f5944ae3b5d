// Input: what the device reports becomes per-frame state with edges.
#include <gtest/gtest.h>

#include "platform/engine/Input.h"
#include "platform/engine/test/SceneFixture.h"

using namespace Engine;

namespace {

// Checks how device events turn into input state that holds for one frame. The tests report events
// through Input's setters and then step the driver; the getters show the result of that step, so
// an event has to be set before the frame meant to see it. Edges and scroll last a single frame,
// while held keys and touches carry on until released.
class InputTest : public EngineTest::SceneTest {};

// Key state read in each frame after a sequence of device events before it.
struct KeyCase {
  const char* name;
  // An empty inner list is a frame without events, used to see whether state holds and edges go
  // away.
  std::vector<std::vector<bool>> eventsBeforeFrame;  // SetKey(Escape, v) calls before each frame
  std::vector<std::string> seen;                     // per frame: held/down/up as "H", "D", "U"
};

// The letters come in a fixed order, so one string compare covers a frame: "HDU" is a key held now
// that was also released and pressed since the last frame.
std::string Seen(KeyCode k) {
  std::string s;
  if (Input::GetKey(k)) s += "H";
  if (Input::GetKeyDown(k)) s += "D";
  if (Input::GetKeyUp(k)) s += "U";
  return s;
}

TEST_F(InputTest, KeyEdgesTable) {
  const KeyCase cases[] = {
      {"press, hold, release", {{true}, {}, {false}, {}}, {"HD", "H", "U", ""}},
      {"tap between two frames gives both edges", {{true, false}, {}}, {"DU", ""}},
      {"release and press again between frames", {{true}, {false, true}, {}}, {"HD", "HDU", "H"}},
      {"repeated press while held is one edge", {{true, true}, {true}}, {"HD", "H"}},
      {"release of an unpressed key is nothing", {{false}}, {""}},
  };
  for (const auto& c : cases) {
    // Some rows end with the key still held, which would spoil the first frame of the next row.
    Input::Reset();
    std::vector<std::string> seen;
    for (const auto& events : c.eventsBeforeFrame) {
      for (bool v : events) Input::SetKey(KeyCode::Escape, v);
      driver.Step(0.01);
      seen.push_back(Seen(KeyCode::Escape));
    }
    EXPECT_EQ(seen, c.seen) << c.name;
  }
}

TEST_F(InputTest, MouseButtonsAreKeysToo) {
  Input::SetMouseButton(0, true);
  Input::SetMousePosition({10, 20, 0});
  Input::AddMouseScroll({0, 1});
  Input::AddMouseScroll({0, 2});
  driver.Step(0.01);
  EXPECT_TRUE(Input::GetMouseButton(0));
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Input::GetKey(KeyCode::Mouse0));
  EXPECT_FALSE(Input::GetMouseButton(1));
  // A button number this high reads as not held and does not throw.
  EXPECT_FALSE(Input::GetMouseButton(99));
  EXPECT_TRUE(Input::anyKey());
  EXPECT_TRUE(Input::anyKeyDown());
  EXPECT_EQ(Input::mousePosition(), Vector3(10, 20, 0));
  // Scrolls reported between two frames add up: 1 + 2 = 3.
  EXPECT_EQ(Input::mouseScrollDelta(), Vector2(0, 3));
  driver.Step(0.01);
  EXPECT_EQ(Input::mouseScrollDelta(), Vector2(0, 0)) << "one frame only";
  EXPECT_FALSE(Input::GetMouseButtonDown(0));
  Input::SetMouseButton(0, false);
  driver.Step(0.01);
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_FALSE(Input::anyKey());
}

TEST_F(InputTest, TouchPhasesFollowTheFinger) {
  Input::SetTouch(3, {100, 100});
  driver.Step(0.01);
  ASSERT_EQ(Input::touchCount(), 1);
  // The argument is an index into this frame's touches, not a finger id: finger 3 is at index 0.
  Touch t = Input::GetTouch(0);
  EXPECT_EQ(t.fingerId, 3);
  EXPECT_EQ(t.phase, TouchPhase::Began);
  EXPECT_EQ(t.position, Vector2(100, 100));

  driver.Step(0.01);
  // No event came for the finger, so it is still listed, but as resting.
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);

  Input::SetTouch(3, {110, 95});
  Input::SetTouch(7, {5, 5});
  driver.Step(0.01);
  ASSERT_EQ(Input::touchCount(), 2);
  t = Input::GetTouch(0);
  EXPECT_EQ(t.phase, TouchPhase::Moved);
  // The change since the last frame, (110 - 100, 95 - 100), while rawPosition stays where the
  // touch began.
  EXPECT_EQ(t.deltaPosition, Vector2(10, -5));
  EXPECT_EQ(t.rawPosition, Vector2(100, 100));
  EXPECT_EQ(Input::GetTouch(1).fingerId, 7);
  EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began);

  Input::EndTouch(3);
  Input::CancelTouch(7);
  driver.Step(0.01);
  // Touches that ended or were cancelled stay listed for one frame, so their last phase can be
  // read, and are dropped in the next.
  ASSERT_EQ(Input::touchCount(), 2);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Canceled);
  driver.Step(0.01);
  EXPECT_EQ(Input::touchCount(), 0);
  EXPECT_THROW(Input::GetTouch(0), std::out_of_range);
}

TEST_F(InputTest, TapBetweenFramesBeginsThenEnds) {
  Input::SetTouch(1, {1, 1});
  Input::EndTouch(1);
  driver.Step(0.01);
  ASSERT_EQ(Input::touchCount(), 1);
  // A touch has one phase a frame, so an end reported together with its begin waits for the next
  // frame. A key tapped between frames differs: it shows both edges at once.
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  driver.Step(0.01);
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  driver.Step(0.01);
  EXPECT_EQ(Input::touchCount(), 0);
}

}  // namespace

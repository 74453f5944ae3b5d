// Values a routine yields: what its Coroutine's Current() shows after each step, and what the
// handle keeps once the routine has ended.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/engine/Routine.h"
#include "platform/engine/test/SceneFixture.h"

using namespace Engine;

namespace {

// The tests watch a routine through the Coroutine handle returned by StartCoroutine, one step at a
// time. Host only owns the routine. Values goes through a value, a wait, a second value and a
// nested routine, and Current() has to follow each of them. Shared pointers serve as the values,
// so their use counts also show what the handle and the routine's frame still hold.
class Host : public Component {};

struct Item {
  std::string name;
};

// Ends at its next resume, after this single value.
Routine Last(std::shared_ptr<int> v) { co_yield YieldValue(v); }

// Yields a, a wait, b, then a nested routine that yields the last value.
Routine Values(std::shared_ptr<Item> a, std::shared_ptr<Item> b, std::shared_ptr<int> last) {
  co_yield YieldValue(a);
  co_yield WaitForFrames(2);
  co_yield YieldValue(b);
  Routine nested = Last(last);
  co_yield std::move(nested);
}

class RoutineValueTest : public EngineTest::SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    host = GameObject::Create("host")->AddComponent<Host>();
  }
  Ref<Host> host;
};

TEST_F(RoutineValueTest, CurrentIsTheValueOfTheLastYield) {
  auto a = std::make_shared<Item>(Item{"a"});
  auto b = std::make_shared<Item>(Item{"b"});
  auto last = std::make_shared<int>(7);
  Coroutine co = host->StartCoroutine(Values(a, b, last));
  ASSERT_TRUE(co);
  // Started: it ran up to its first yield.
  EXPECT_EQ(co.Current().As<Item>(), a);
  EXPECT_EQ(co.Current().Type(), std::type_index(typeid(Item)));
  EXPECT_EQ(co.Current().As<int>(), nullptr) << "a value reads only as the type it was yielded as";
  // The steps run as follows: the first reaches the wait of two frames, the second passes within
  // it, the third yields b, the fourth starts the nested routine and shows its 7, and the fifth
  // ends both routines.
  driver.Step(0.01);
  EXPECT_FALSE(co.Current()) << "a yield of a wait leaves no value";
  driver.Step(0.01);
  EXPECT_FALSE(co.Current());
  driver.Step(0.01);
  EXPECT_EQ(co.Current().As<Item>(), b);
  driver.Step(0.01);
  ASSERT_TRUE(co.Current().As<int>()) << "a nested routine's value shows on the started one";
  EXPECT_EQ(*co.Current().As<int>(), 7);
  EXPECT_TRUE(co.IsRunning());
  driver.Step(0.01);
  EXPECT_FALSE(co.IsRunning());
  // The same pointer, not just an equal number, so the value itself was kept and not a copy.
  EXPECT_EQ(co.Current().As<int>(), last) << "the last value stays once the routine has ended";
}

TEST_F(RoutineValueTest, AStoppedRoutineKeepsItsLastValueAndFreesTheRest) {
  auto a = std::make_shared<Item>(Item{"a"});
  auto b = std::make_shared<Item>(Item{"b"});
  Coroutine co = host->StartCoroutine(Values(a, b, std::make_shared<int>(1)));
  // Stops the routine at its first yield, so b was held only by the test and by the routine's
  // frame.
  host->StopAllCoroutines();
  EXPECT_FALSE(co.IsRunning());
  EXPECT_EQ(co.Current().As<Item>(), a);
  EXPECT_EQ(b.use_count(), 1) << "the routine's frame is gone";
  // One reference is the test's own and the other is the handle's.
  EXPECT_EQ(a.use_count(), 2) << "held by the handle's value only";
}

TEST_F(RoutineValueTest, AnEmptyHandleHasNoValue) {
  Coroutine none;
  EXPECT_FALSE(none.Current());
  // The host's object is switched off before the start, so the handle that comes back has no value
  // to show.
  host->gameObject()->SetActive(false);
  Coroutine refused = host->StartCoroutine(Values(nullptr, nullptr, nullptr));
  EXPECT_FALSE(refused.Current());
}

}  // namespace

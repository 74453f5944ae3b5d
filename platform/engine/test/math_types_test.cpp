// Vector, quaternion, colour and rectangle maths.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/Color.h"
#include "platform/engine/Mathf.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Rect.h"
#include "platform/engine/Vector4.h"

using namespace Engine;

namespace {

// Checks the maths types and the Mathf helpers with small numbers that can be followed by hand.
// There is no scene and no shared state, so the tests do not depend on each other. Results that
// pass through trigonometry are compared by component within a tolerance; others use ==, which for
// Vector3 has a small tolerance of its own. Between them the cases pin down conventions that
// calling code depends on, such as the handedness of the axes, the order of Euler turns and which
// rectangle edges count as inside.
void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Vector3Test, Operations) {
  Vector3 a(1, 2, 3), b(4, -5, 6);
  EXPECT_EQ(a + b, Vector3(5, -3, 9));
  EXPECT_EQ(a - b, Vector3(-3, 7, -3));
  EXPECT_EQ(a * 2.f, Vector3(2, 4, 6));
  EXPECT_EQ(b / 2.f, Vector3(2, -2.5f, 3));
  EXPECT_FLOAT_EQ(Vector3::Dot(a, b), 4 - 10 + 18);
  EXPECT_EQ(Vector3::Cross(Vector3::right, Vector3::up), Vector3::forward);
  EXPECT_FLOAT_EQ(Vector3(3, 4, 0).magnitude(), 5.f);
  EXPECT_EQ(Vector3(0, 0, 9).normalized(), Vector3::forward);
  // A zero vector has no direction, so it stays zero instead of being divided by its length of 0.
  EXPECT_EQ(Vector3::zero.normalized(), Vector3::zero);
  EXPECT_EQ(Vector3::Lerp(a, b, 2.f), b) << "clamped";
  EXPECT_EQ(Vector3::LerpUnclamped(Vector3::zero, Vector3::one, 2.f), Vector3(2, 2, 2));
  EXPECT_EQ(Vector3::MoveTowards(Vector3::zero, Vector3(10, 0, 0), 3.f), Vector3(3, 0, 0));
  // The target is 1 away and the step is 3: the move stops on the target and does not overshoot.
  EXPECT_EQ(Vector3::MoveTowards(Vector3::zero, Vector3(1, 0, 0), 3.f), Vector3(1, 0, 0));
  EXPECT_NEAR(Vector3::Angle(Vector3::right, Vector3::up), 90.f, 1e-4f);
  EXPECT_EQ(Vector3::Scale(a, b), Vector3(4, -10, 18));
  EXPECT_TRUE(Vector3(1, 1, 1) == Vector3(1, 1, 1.000001f)) << "compared within 1e-5";
  EXPECT_FALSE(Vector3(1, 1, 1) == Vector3(1, 1, 1.001f));
  EXPECT_EQ(Vector3(1.5f, -2, 0).ToString(), "(1.50, -2.00, 0.00)");
  // Converts without a cast and drops z.
  Vector2 v2 = Vector3(7, 8, 9);
  EXPECT_EQ(v2, Vector2(7, 8));
  EXPECT_EQ(Vector4(Vector3(1, 2, 3), 4).w, 4.f);
}

// Euler angles (degrees) and the vector each rotation must send (0, 0, 1) and (0, 1, 0) to.
struct EulerCase {
  Vector3 euler;
  Vector3 forward, up;
};

TEST(QuaternionTest, EulerComposesZThenXThenY) {
  const EulerCase cases[] = {
      {{0, 90, 0}, {1, 0, 0}, {0, 1, 0}},
      {{90, 0, 0}, {0, -1, 0}, {0, 0, 1}},
      {{0, 0, 90}, {0, 0, 1}, {-1, 0, 0}},
      // z first, then x, then y: up goes to -x, stays, then turns to +z; forward goes down.
      {{90, 90, 90}, {0, -1, 0}, {0, 0, 1}},
      {{0, 180, 0}, {0, 0, -1}, {0, 1, 0}},
  };
  for (const auto& c : cases) {
    Quaternion q = Quaternion::Euler(c.euler);
    ExpectNear(q * Vector3::forward, c.forward);
    ExpectNear(q * Vector3::up, c.up);
  }
}

TEST(QuaternionTest, EulerAnglesRoundTrip) {
  // At x = 270 the view points straight up and the y and z turns share one axis, so the angles are
  // not unique: (270, 30, 0) and (270, 0, 30) are the same rotation.
  const Vector3 angles[] = {{10, 20, 30}, {0, 0, 0}, {45, 300, 170}, {350, 10, 200}, {89, 45, 0}, {270, 30, 0}};
  for (Vector3 e : angles) {
    Quaternion q = Quaternion::Euler(e);
    Vector3 back = q.eulerAngles();
    // Compares the rotations, not the angles, because other angles than the ones put in may come
    // back for the same rotation.
    EXPECT_TRUE(Quaternion::Euler(back) == q) << e.ToString() << " -> " << back.ToString();
    EXPECT_GE(back.x, 0.f);
    EXPECT_LT(back.y, 360.f);
  }
  ExpectNear(Quaternion::Euler(10, 20, 30).eulerAngles(), {10, 20, 30});
  // Angles come back in the range from 0 to 360: -10 + 360 = 350 and -20 + 360 = 340.
  ExpectNear(Quaternion::Euler(-10, -20, 0).eulerAngles(), {350, 340, 0});
}

TEST(QuaternionTest, AlgebraAndHelpers) {
  Quaternion a = Quaternion::Euler(0, 30, 0), b = Quaternion::Euler(0, 60, 0);
  EXPECT_TRUE(a * a == b);
  EXPECT_TRUE(a * Quaternion::Inverse(a) == Quaternion::identity);
  EXPECT_NEAR(Quaternion::Angle(a, b), 30.f, 1e-3f);
  EXPECT_NEAR(Quaternion::Angle(Quaternion::identity, Quaternion::Slerp(Quaternion::identity, b, 0.5f)), 30.f, 1e-3f);
  ExpectNear(Quaternion::AngleAxis(90, Vector3::up) * Vector3::forward, Vector3::right);
  ExpectNear(Quaternion::LookRotation(Vector3(1, 0, 0)) * Vector3::forward, Vector3::right);
  // The direction need not have unit length; a length of 5 changes nothing.
  ExpectNear(Quaternion::LookRotation(Vector3(0, 0, -5)) * Vector3::up, Vector3::up);
  ExpectNear(Quaternion::FromToRotation(Vector3::up, Vector3::right) * Vector3::up, Vector3::right);
  // Opposite vectors have a zero cross product and so give no axis to turn about; the result must
  // still be a half turn.
  ExpectNear(Quaternion::FromToRotation(Vector3::up, Vector3::down) * Vector3::up, Vector3::down);
  // (a * b) applies b first.
  Quaternion x90 = Quaternion::Euler(90, 0, 0), y90 = Quaternion::Euler(0, 90, 0);
  ExpectNear((y90 * x90) * Vector3::forward, y90 * (x90 * Vector3::forward));
}

TEST(MathfTest, Helpers) {
  EXPECT_EQ(Mathf::Clamp(5.f, 0.f, 1.f), 1.f);
  EXPECT_EQ(Mathf::Clamp(-3, 0, 10), 0);
  EXPECT_FLOAT_EQ(Mathf::InverseLerp(10, 20, 15), 0.5f);
  // Takes the short way round: from 350 up past 360 to 10 is +20, not -340, and the reverse is
  // -20.
  EXPECT_FLOAT_EQ(Mathf::DeltaAngle(350, 10), 20.f);
  EXPECT_FLOAT_EQ(Mathf::DeltaAngle(10, 350), -20.f);
  EXPECT_FLOAT_EQ(Mathf::Repeat(370.f, 360.f), 10.f);
  EXPECT_TRUE(Mathf::Approximately(1.f, 1.f + 1e-7f));
  EXPECT_FALSE(Mathf::Approximately(1.f, 1.001f));
  EXPECT_FLOAT_EQ(Mathf::MoveTowards(0, 10, 4), 4.f);
}

TEST(ColorRectTest, Basics) {
  EXPECT_EQ(Color::Lerp(Color::black, Color::white, 0.5f), Color(0.5f, 0.5f, 0.5f, 1));
  // The factor applies to alpha as well, so 1 becomes 0.5.
  EXPECT_EQ(Color::red * 0.5f, Color(0.5f, 0, 0, 0.5f));
  Rect r(10, 20, 30, 40);
  EXPECT_EQ(r.center(), Vector2(25, 40));
  EXPECT_TRUE(r.Contains({10, 20}));
  EXPECT_FALSE(r.Contains({40, 20})) << "the maximum edge is outside";
  // r ends at (40, 60), so a rectangle from (39, 59) shares a 1 x 1 corner with it. The one
  // starting at x = 40 only touches the edge, which is no overlap.
  EXPECT_TRUE(r.Overlaps(Rect(39, 59, 5, 5)));
  EXPECT_FALSE(r.Overlaps(Rect(40, 20, 5, 5)));
  EXPECT_EQ(Rect::MinMaxRect(1, 2, 4, 6), Rect(1, 2, 3, 4));
  // With a negative width the smaller edge is x + width: 10 - 4 = 6.
  EXPECT_FLOAT_EQ(Rect(10, 10, -4, 2).xMin(), 6.f);
}

}  // namespace

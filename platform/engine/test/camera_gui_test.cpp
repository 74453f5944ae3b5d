// The main camera lookup and the immediate-mode GUI labels of a frame.
#include <gtest/gtest.h>

#include "platform/engine/Camera.h"
#include "platform/engine/GUI.h"
#include "platform/engine/Time.h"
#include "platform/engine/test/SceneFixture.h"

using namespace Engine;

namespace {

// Checks how Camera::main() picks a camera and how labels drawn in OnGUI become the list read
// after a frame. The lookup test changes tag, parent, enabled state and activity between calls
// without stepping a frame, so the result has to follow the scene as it is at the call. The label
// test does need frames: the driver's step runs Overlay's OnGUI, and GUI::Labels() then gives what
// that pass drew.
class CameraGuiTest : public EngineTest::SceneTest {};

TEST_F(CameraGuiTest, MainCameraIsTheFirstLiveTaggedOne) {
  EXPECT_EQ(Camera::main(), nullptr);
  auto untagged = GameObject::Create("side");
  untagged->AddComponent<Camera>();
  EXPECT_EQ(Camera::main(), nullptr) << "a camera must be tagged MainCamera";

  auto root = GameObject::Create("rig");
  auto holder = GameObject::Create("Main Camera");
  holder->transform()->SetParent(root->transform());
  holder->tag = Camera::MainCameraTag;
  Camera* cam = holder->AddComponent<Camera>().Get();
  EXPECT_EQ(Camera::main(), cam) << "found below a root";
  EXPECT_EQ(cam->ToString(), "Main Camera (Camera)");

  cam->SetEnabled(false);
  EXPECT_EQ(Camera::main(), nullptr);
  cam->SetEnabled(true);
  // The camera itself is enabled again by now, so the inactive parent alone has to hide it.
  root->SetActive(false);
  EXPECT_EQ(Camera::main(), nullptr) << "its object must be active in the hierarchy";
}

class Overlay : public Component {
 public:
  std::string text = "a";

 protected:
  void OnGUI() override {
    GUIStyle style;
    style.fontSize = 30;
    GUI::DrawLabel({1, 2, 3, 4}, text, style);
    // Appends to a copy, so text stays as it is and does not gain a "!" with each pass.
    GUI::DrawLabel({5, 6, 7, 8}, std::string(text).append("!"));
  }
};

TEST_F(CameraGuiTest, LabelsAreThoseOfTheLatestGuiPass) {
  auto go = GameObject::Create("overlay");
  Overlay* overlay = go->AddComponent<Overlay>().Get();
  driver.Step(0.1);
  auto labels = GUI::Labels();
  ASSERT_EQ(labels.size(), 2u);
  EXPECT_EQ(labels[0].text, "a");
  EXPECT_EQ(labels[0].style.fontSize, 30);
  EXPECT_EQ(labels[0].position, Rect(1, 2, 3, 4));
  EXPECT_EQ(labels[1].text, "a!");

  overlay->text = std::string(1, 'b');
  driver.Step(0.1);
  labels = GUI::Labels();
  ASSERT_EQ(labels.size(), 2u) << "a new pass replaces the old labels";
  EXPECT_EQ(labels[0].text, "b");

  overlay->SetEnabled(false);
  driver.Step(0.1);
  EXPECT_TRUE(GUI::Labels().empty()) << "nothing drawn in this frame";
}

}  // namespace

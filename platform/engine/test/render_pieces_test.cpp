// Shaders by name, particle systems, clip animation and sprite renderers of the engine stand-in.
#include <gtest/gtest.h>

#include "platform/engine/Animation.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/engine/ParticleSystemRenderer.h"
#include "platform/engine/Shader.h"
#include "platform/engine/SpriteRenderer.h"
#include "platform/engine/test/SceneFixture.h"

using namespace Engine;

namespace {

// Small checks of separate rendering parts, each run in a scene set up by SceneTest, to which this
// fixture adds nothing. Most tests put a component on a new object and drive it directly; no frame
// is stepped, so the results come from the calls themselves.
class RenderPiecesTest : public EngineTest::SceneTest {};

TEST_F(RenderPiecesTest, ShadersAreFoundByExactNameOnePerName) {
  auto a = Shader::Find("Sprites/Default");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->name, "Sprites/Default");
  // A second lookup gives the same shader, not another one with the same name.
  EXPECT_EQ(Shader::Find("Sprites/Default"), a);
  EXPECT_FALSE(Shader::Find("sprites/default"));
  EXPECT_FALSE(Shader::Find("Custom/Missing"));
}

TEST_F(RenderPiecesTest, ParticlesLiveFromEmitUntilClearWithinTheirMaximum) {
  auto go = GameObject::Create("fx");
  ParticleSystem* ps = go->AddComponent<ParticleSystem>().Get();
  ps->main.maxParticles = 10;
  ps->Emit(4);
  EXPECT_EQ(ps->particleCount(), 4);
  // 4 + 20 would be 24; only 6 of the new ones fit under the maximum of 10.
  ps->Emit(20);
  EXPECT_EQ(ps->particleCount(), 10);
  // A negative count adds nothing, and it does not take particles away either.
  ps->Emit(-3);
  EXPECT_EQ(ps->particleCount(), 10);
  ps->Clear();
  EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(RenderPiecesTest, AnimationStatesByClipName) {
  auto go = GameObject::Create("anim");
  Animation* anim = go->AddComponent<Animation>().Get();
  auto walk = std::make_shared<AnimationClip>();
  walk->name = "walk";
  // Looking up an unknown name gives null and, unlike the brackets of a standard map, must not
  // create an entry.
  EXPECT_EQ((*anim)["walk"], nullptr);
  anim->SetClip(walk);
  ASSERT_NE((*anim)["walk"], nullptr) << "the default clip gets a state of its name";
  (*anim)["walk"]->speed = 2.f;
  anim->SetClip(walk);
  EXPECT_EQ((*anim)["walk"]->speed, 2.f) << "setting the clip again keeps its state";
  // One clip may be held under several names: "walk" and "run" are two states, and both count,
  // though they share the clip object.
  anim->AddClip(walk, "run");
  EXPECT_EQ(anim->GetClipCount(), 2);
  EXPECT_EQ((*anim)["run"]->clip, walk);
  anim->RemoveClip("walk");
  EXPECT_EQ((*anim)["walk"], nullptr);
}

TEST_F(RenderPiecesTest, RenderersShareTheirMaterial) {
  auto go = GameObject::Create("r");
  auto* sprite = go->AddComponent<SpriteRenderer>().Get();
  auto* particles = go->AddComponent<ParticleSystemRenderer>().Get();
  auto mat = std::make_shared<Material>("Sprites/Default");
  // Both renderers hold the same material object, so a change made through one is seen through the
  // other.
  sprite->sharedMaterial = particles->sharedMaterial = mat;
  sprite->sharedMaterial->renderQueue = 3000;
  EXPECT_EQ(particles->sharedMaterial->renderQueue, 3000);
  // Asking for the base class finds the components of both derived types.
  EXPECT_EQ(go->GetComponents<Renderer>().size(), 2u);
}

}  // namespace

/*
 * Turns a list of quads into one mesh object and fades it in under the mask camera. GenFogMaskFunc
 * checks its input, copies the template, builds the mesh and starts two coroutines: RenderFrame
 * drives the colour and the camera, and FullFog sets the fog plane's flag after one yield.
 * quad_ref counts running fades so that the last one switches the camera off, and pre_size keeps
 * the last request's area, which decides whether older masks go.
 */
#include "city/masks/GenFogMask.h"

#include <stdexcept>

#include "city/masks/FogCameraParams.h"
#include "platform/engine/LayerMask.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/render/MeshFilter.h"

namespace Halvorn::City {

namespace {

// A quad's _Color when its fade has run: full red, the fog revealed.
constexpr Engine::Color kFadeEnd(1.f, 0.f, 0.f, 1.f);

// The corner among q[0..2] farthest from q[3]; on a tie the lower one.
int FarCorner(const GenFogMask::Quad& q) {
  // In a rectangle this is the corner diagonal to q[3], so the other two are the ones joined to
  // q[3] by an edge.
  int best = 0;
  float far = Engine::Vector3::Distance(q[0], q[3]);
  for (int k = 1; k < 3; ++k)
    if (float d = Engine::Vector3::Distance(q[k], q[3]); d > far) {
      far = d;
      best = k;
    }
  return best;
}

FogCameraParams& RequireParams() {
  Engine::GameObject* cam = Engine::GameObject::Find(GenFogMask::kMaskCameraName);
  auto* params = cam ? cam->GetComponent<FogCameraParams>() : nullptr;
  if (!params) throw std::invalid_argument("GenFogMask: no FogCameraParams on \"TestCamera\"");
  if (!params->fog_quad) throw std::invalid_argument("GenFogMask: FogCameraParams has no fog_quad");
  return *params;
}

}  // namespace

void GenFogMask::FindMaskCamera() {
  Engine::GameObject* cam = Engine::GameObject::Find(kMaskCameraName);
  render_camera = cam ? cam->GetComponent<Engine::Camera>() : nullptr;
}

void GenFogMask::SetMaskCamera(bool on) {
  // With no mask camera found this does nothing, and a running fade carries on without it.
  if (render_camera) render_camera->SetEnabled(on);
}

float GenFogMask::ComputeQuadSize(const Quad& q) {
  if (q.size() < 4) throw std::invalid_argument("GenFogMask: a quad needs four points");
  const int b = FarCorner(q);
  // Multiplies the two edges that meet at q[3], which is the area of a rectangle. For (0,0,0),
  // (4,0,0), (0,0,3), (4,0,3) the distances from q[3] are 5, 3 and 4; the 5 is left out and the
  // result is 12.
  float product = 1.f;
  for (int k = 0; k < 3; ++k)
    if (k != b) product *= Engine::Vector3::Distance(q[3], q[k]);
  return product;
}

void GenFogMask::GenFogMaskFunc(const std::vector<Quad>& vecs, bool isfull) {
  if (vecs.empty()) return;
  // ComputeQuadSize tests this too, but only once the clone exists, so all quads are checked up
  // front.
  for (const Quad& q : vecs)
    if (q.size() < 4) throw std::invalid_argument("GenFogMask: a quad needs four points");
  FogCameraParams& params = RequireParams();
  if (!params.fog_quad->GetComponent<Engine::MeshFilter>() || !params.fog_quad->GetComponent<Engine::MeshRenderer>())
    throw std::invalid_argument("GenFogMask: fog_quad needs a MeshFilter and a MeshRenderer");

  Engine::Ref<Engine::GameObject> clone = Engine::Object::Instantiate(*params.fog_quad);
  Engine::Transform* t = clone->transform();
  t->SetPosition(Engine::Vector3::zero);
  t->SetLocalRotation(Engine::Quaternion::identity);
  t->SetLocalScale(Engine::Vector3::one);
  // If the lookup gives a negative layer, the clone keeps the one it has.
  if (int layer = Engine::LayerMask::NameToLayer(kMaskLayer); layer >= 0) clone->layer = layer;
  // A copy leaves out component types nobody registered; the quad needs these two.
  Engine::Ref<Engine::MeshFilter> filter = clone->GetComponent<Engine::MeshFilter>();
  if (!filter) filter = clone->AddComponent<Engine::MeshFilter>();
  Engine::Ref<Engine::MeshRenderer> renderer = clone->GetComponent<Engine::MeshRenderer>();
  if (!renderer) renderer = clone->AddComponent<Engine::MeshRenderer>();

  all_vecs.clear();
  all_indexs.clear();
  tri_index = 0;
  float sum = 0.f;
  for (const Quad& q : vecs) {
    const float area = ComputeQuadSize(q);
    // Points after the fourth are ignored.
    all_vecs.insert(all_vecs.end(), q.begin(), q.begin() + 4);
    const int32_t i = tri_index;
    // The first triangle is corners 0 to 2; the second joins q[3] to the two corners that are not
    // farthest from it. With corner 0 farthest, the first quad gives 0, 1, 2 and 1, 2, 3, and the
    // next quad starts at vertex 4.
    all_indexs.insert(all_indexs.end(), {i, i + 1, i + 2});
    const int b = FarCorner(q);
    for (int k = 0; k < 3; ++k)
      if (k != b) all_indexs.push_back(i + k);
    all_indexs.push_back(i + 3);
    tri_index += 4;
    sum += area;
  }

  auto mesh = std::make_shared<Engine::Mesh>();
  mesh->SetVertices(all_vecs);
  mesh->SetTriangles(std::vector<int>(all_indexs.begin(), all_indexs.end()), 0);
  filter->mesh = mesh;
  // Each mask has its own material because its fade writes _Color; with a shared one, a new fade
  // would restart the older masks too.
  renderer->sharedMaterial = params.gen_fog_mat ? params.gen_fog_mat->Clone() : std::make_shared<Engine::Material>();
  mesh->RecalculateBounds();
  t->SetParent(gameObject()->transform(), true);

  // The new clone joins the list after this step, so it is not removed with the old ones. Areas of
  // 12, 20 and 5 in turn keep the first two masks until the third request removes both; an equal
  // area removes none.
  if (sum < pre_size) {
    for (auto& old : maskObjList)
      if (old) Engine::Object::Destroy(old);
    maskObjList.clear();
  }
  pre_size = sum;
  maskObjList.push_back(clone);
  // Raised before RenderFrame starts, since that coroutine lowers it when its fade ends.
  ++quad_ref;
  StartCoroutine(RenderFrame(renderer));
  StartCoroutine(FullFog(isfull));
}

Engine::Routine GenFogMask::RenderFrame(Engine::Ref<Engine::MeshRenderer> mr) {
  SetMaskCamera(true);
  const double start = Engine::Time::realtimeSinceStartup;
  // Red follows the elapsed seconds: 0.25 s gives 0.25. The renderer is tested at each step
  // because a later request can destroy it, and the loop still runs on so that quad_ref is
  // lowered.
  for (double elapsed = 0.0; elapsed < kFadeSeconds; elapsed = Engine::Time::realtimeSinceStartup - start) {
    if (mr && mr->sharedMaterial)
      mr->sharedMaterial->SetColor("_Color", {std::min(static_cast<float>(elapsed) / kFadeSeconds, 1.f), 0.f, 0.f, 1.f});
    co_yield nullptr;
  }
  if (mr && mr->sharedMaterial) mr->sharedMaterial->SetColor("_Color", kFadeEnd);
  // While another fade is counted, the camera is left on for it.
  if (--quad_ref != 0) co_return;
  co_yield nullptr;
  SetMaskCamera(true);
  co_yield nullptr;
  SetMaskCamera(false);
}

Engine::Routine GenFogMask::FullFog(bool isfull) {
  co_yield nullptr;
  Engine::GameObject* plane = Engine::GameObject::Find(kFogPlaneName);
  auto* renderer = plane ? plane->GetComponent<Engine::Renderer>() : nullptr;
  if (renderer && renderer->sharedMaterial) renderer->sharedMaterial->SetFloat("_fogColor", isfull ? 1.f : 0.f);
}

void GenFogMask::OnDisable() {
  // The coroutines stop first, so none can write a part-way colour after the end value is set.
  StopAllCoroutines();
  // A fade cut short ends at its end value, or its quad would stay part-revealed for good.
  for (const auto& obj : maskObjList) {
    auto* renderer = obj ? obj->GetComponent<Engine::MeshRenderer>() : nullptr;
    if (renderer && renderer->sharedMaterial) renderer->sharedMaterial->SetColor("_Color", kFadeEnd);
  }
  // A stopped RenderFrame no longer lowers its count, and a leftover would keep later fades from
  // switching the camera off.
  quad_ref = 0;
  SetMaskCamera(false);
}

}  // namespace Halvorn::City

/*
 * Renders the active scene's cameras on the CPU, each into its own colour target. RenderFrame
 * picks and sorts the cameras and calls Render, which lets the features queue passes, runs them in
 * event order around DrawRenderers, and leaves the triangles to Rasterise. Work recorded in a
 * CommandList draws nothing until ExecuteCommandList plays it, resolving texture ids and handing
 * blits to Blitter. Features, queued passes, temporary images and spare lists sit in one State
 * reached through S(), so a call depends on what earlier ones left there.
 */
#include "platform/render/RenderPipeline.h"

#include <algorithm>
#include <cmath>
#include <list>
#include <map>
#include <utility>

#include "platform/engine/EngineLog.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Vector4.h"
#include "platform/render/Blitter.h"
#include "platform/render/GL.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"

namespace Engine {

namespace {

struct State {
  std::vector<std::shared_ptr<RenderFeature>> features;
  // Not owned: a pass has to live until the Render that runs it returns.
  std::vector<RenderPass*> queued;
  std::map<std::string, int> ids;
  std::map<int, std::shared_ptr<RenderTexture>> temporaries;
  std::vector<std::shared_ptr<RenderTexture>> released;  // freed temporaries, reused by size
  // A list, not a vector: callers and the free stack hold addresses of its elements, which must
  // survive growth.
  std::list<CommandList> lists;
  std::vector<CommandList*> free;
  std::shared_ptr<RenderTexture> cameraTarget;  // of the camera being rendered
};

State& S() {
  static State state;
  return state;
}

std::vector<GameObject*> SceneObjects() {
  std::vector<GameObject*> out;
  for (GameObject* root : SceneManager::GetActiveScene().GetRootGameObjects())
    for (Transform* t : root->GetComponentsInChildren<Transform>()) out.push_back(t->gameObject());
  return out;
}

// In doubles: vertices far outside the view (1e30 and more) square past the float range.
double Edge(double ax, double ay, double bx, double by, double px, double py) {
  // Twice the signed area of the triangle a, b, p, positive when p is left of a -> b with y
  // upwards. For a (0,0), b (4,0), p (1,2) it is 4 * 2 - 0 * 1 = 8.
  return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

// The pixel span [lo, hi] a coordinate range touches, clamped to [0, size - 1] before it becomes
// an int, so any float converts safely; empty (lo > hi) when the range misses the target.
std::pair<int, int> PixelSpan(double lo, double hi, int size) {
  // With size 5, the range 2.3 to 5.1 widens to 2 and 6 and is cut to {2, 4}; 7 to 9 gives {1, 0},
  // over which a loop does not run. Rasterise drops non-finite corners before it gets here.
  lo = std::floor(lo);
  hi = std::ceil(hi);
  if (hi < 0.0 || lo > size - 1.0) return {1, 0};
  return {static_cast<int>(std::max(lo, 0.0)), static_cast<int>(std::min(hi, size - 1.0))};
}

struct ScreenVertex {
  // In pixels: the centre of pixel 3 is at 3.5.
  float x, y;
  float depth;  // 0..1, linear in screen space
  Color color;
};

// p against the edge a -> b, computed from the same end whichever way round the edge is given:
// two triangles sharing an edge get exact opposites, so no pixel centre falls between them.
double SharedEdge(const ScreenVertex& a, const ScreenVertex& b, double px, double py) {
  if (a.x < b.x || (a.x == b.x && a.y < b.y)) return Edge(a.x, a.y, b.x, b.y, px, py);
  return -Edge(b.x, b.y, a.x, a.y, px, py);
}

// Whether a pixel centre exactly on the edge a -> b (wound counter-clockwise) is inside: the
// opposite direction gives the opposite answer, so a shared edge's centres go to one triangle.
bool OwnsEdge(const ScreenVertex& a, const ScreenVertex& b) { return b.y > a.y || (b.y == a.y && b.x < a.x); }

// Fills the pixels whose centre lies inside the triangle, whichever way it is wound, then tests
// depth and blends over what the target holds. Triangles are blended in the order they arrive.
void Rasterise(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c, RenderTexture& target) {
  for (const ScreenVertex* v : {&a, &b, &c})
    if (!std::isfinite(v->x) || !std::isfinite(v->y)) return;
  const double area = Edge(a.x, a.y, b.x, b.y, c.x, c.y);
  // Without area there is no inside, and no divisor for the weights.
  if (!(std::fabs(area) > 0.0)) return;
  // Makes the three edge values positive inside for both windings.
  const double sign = area > 0.0 ? 1.0 : -1.0;
  // Counter-clockwise: the edges as they are; clockwise: each edge turned round.
  const bool ownA = area > 0.f ? OwnsEdge(b, c) : OwnsEdge(c, b);
  const bool ownB = area > 0.f ? OwnsEdge(c, a) : OwnsEdge(a, c);
  const bool ownC = area > 0.f ? OwnsEdge(a, b) : OwnsEdge(b, a);
  const int w = target.width(), h = target.height();
  const auto [x0, x1] = PixelSpan(std::min({a.x, b.x, c.x}), std::max({a.x, b.x, c.x}), w);
  const auto [y0, y1] = PixelSpan(std::min({a.y, b.y, c.y}), std::max({a.y, b.y, c.y}), h);
  auto& pixels = target.mutablePixels();
  // Without a depth buffer the test is skipped and later triangles paint over earlier ones.
  float* depth = target.hasDepthBuffer() ? target.mutableDepth().data() : nullptr;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      const double px = x + 0.5, py = y + 0.5;
      // Each value belongs to the corner opposite its edge: ea is measured from the edge b-c, so
      // it is 0 there and greatest at a.
      const double ea = sign * SharedEdge(b, c, px, py), eb = sign * SharedEdge(c, a, px, py),
                   ec = sign * SharedEdge(a, b, px, py);
      if (ea < 0.0 || eb < 0.0 || ec < 0.0) continue;
      if ((ea == 0.0 && !ownA) || (eb == 0.0 && !ownB) || (ec == 0.0 && !ownC)) continue;
      const double sum = ea + eb + ec;
      if (!(sum > 0.0)) continue;
      // Shares of the sum, so they add up to 1: edge values 2, 1, 1 give weights 0.5, 0.25, 0.25.
      const float wa = static_cast<float>(ea / sum), wb = static_cast<float>(eb / sum), wc = static_cast<float>(ec / sum);
      if (depth) {
        const float z = a.depth * wa + b.depth * wb + c.depth * wc;
        float& stored = depth[static_cast<size_t>(y) * w + x];
        // Equal depth passes, so of two coplanar surfaces the later one shows. The negated test
        // also rejects a NaN depth, and a negative one lies before the near plane.
        if (!(z <= stored) || z < 0.f) continue;
        stored = z;
      }
      const Color src = a.color * wa + b.color * wb + c.color * wc;
      Color& dst = pixels[static_cast<size_t>(y) * w + x];
      // Red 1 at alpha 0.25 over opaque black gives red 0.25 and alpha 0.25 + 0.75 = 1.
      const float alpha = std::clamp(src.a, 0.f, 1.f);
      dst = target.Store(Color{src.r * alpha + dst.r * (1.f - alpha), src.g * alpha + dst.g * (1.f - alpha),
                               src.b * alpha + dst.b * (1.f - alpha), alpha + dst.a * (1.f - alpha)});
    }
}

// A texture given directly wins over the id. An id with no live temporary gives null, which
// callers must check; the pointer is borrowed, not kept alive here.
RenderTexture* Resolve(const CommandList::Target& t) {
  if (t.texture) return t.texture.get();
  auto it = S().temporaries.find(t.id);
  return it == S().temporaries.end() ? nullptr : it->second.get();
}

}  // namespace

// Leaves kind at its default, so it relies on that default being Blit. The material is shared, not
// copied: values changed between recording and playback show in the draw.
void CommandList::Blit(Target source, Target dest, std::shared_ptr<Material> material) {
  Command c;
  c.source = std::move(source);
  c.dest = std::move(dest);
  c.material = std::move(material);
  commands_.push_back(std::move(c));
}

// The target is looked up at playback, so a temporary's id can be recorded before its image
// exists.
void CommandList::SetRenderTarget(Target target) {
  Command c;
  c.kind = Command::Kind::SetRenderTarget;
  c.dest = std::move(target);
  commands_.push_back(std::move(c));
}

// Applies to whatever target is current at playback, the camera's if the list has set none.
void CommandList::ClearRenderTarget(bool clearDepth, bool clearColor, Color backgroundColor) {
  Command c;
  c.kind = Command::Kind::ClearRenderTarget;
  c.clearDepth = clearDepth;
  c.clearColor = clearColor;
  c.color = backgroundColor;
  commands_.push_back(std::move(c));
}

// Create comes before listing, so Render meets a feature only once it is set up. Adding the same
// feature twice creates it twice and lists it twice.
void RenderPipeline::AddFeature(std::shared_ptr<RenderFeature> feature) {
  if (!feature) return;
  feature->Create();
  S().features.push_back(std::move(feature));
}

void RenderPipeline::RemoveFeature(const std::shared_ptr<RenderFeature>& feature) {
  auto& features = S().features;
  // A feature that is not listed is not disposed, so a second removal does nothing.
  if (std::find(features.begin(), features.end(), feature) == features.end()) return;
  std::erase(features, feature);
  feature->Dispose();
}

void RenderPipeline::ClearFeatures() {
  // Taken out of the shared list first, so a Dispose that adds or removes features does not
  // disturb the loop below.
  auto features = std::move(S().features);
  S().features.clear();
  for (auto& f : features) f->Dispose();
  S().temporaries.clear();
  S().released.clear();
}

const std::vector<std::shared_ptr<RenderFeature>>& RenderPipeline::Features() { return S().features; }

// Meant to be called from AddRenderPasses: Render empties the queue just before asking the
// features, so passes queued earlier are dropped.
void RenderPipeline::EnqueuePass(RenderPass* pass) {
  if (pass) S().queued.push_back(pass);
}

void RenderPipeline::DrawRenderers(const Camera& camera, int cullingMask, RenderTexture& target) {
  // The remapped projection makes z / w run from 0 to 1, the range the depth test in Rasterise
  // expects.
  const Matrix4x4 vp = GL::GetGPUProjectionMatrix(camera.projectionMatrix(), true) * camera.worldToCameraMatrix();
  for (GameObject* obj : SceneObjects()) {
    // The range check comes before the shift, which is undefined for 32 and above. Layer 5 tests
    // bit value 32; a mask of -1 lets all layers through.
    if (!obj->activeInHierarchy() || obj->layer < 0 || obj->layer >= 32 || !(cullingMask & (1 << obj->layer))) continue;
    auto* renderer = obj->GetComponent<MeshRenderer>();
    auto* filter = obj->GetComponent<MeshFilter>();
    if (!renderer || !renderer->enabled() || !filter || !filter->mesh) continue;
    const Mesh& mesh = *filter->mesh;
    const Material* material = renderer->sharedMaterial.get();
    const Color tint = material && material->HasProperty("_Color") ? material->GetColor("_Color") : Color::white;
    // Parallel to the vertices, so triangle indices address both arrays directly and shared
    // vertices are transformed once.
    std::vector<ScreenVertex> screen(mesh.vertices.size());
    std::vector<bool> visible(mesh.vertices.size());
    for (size_t i = 0; i < mesh.vertices.size(); ++i) {
      Vector3 world = obj->transform()->TransformPoint(mesh.vertices[i]);
      Vector4 clip = vp * Vector4(world.x, world.y, world.z, 1.f);
      // At w of 0 or below the point is level with or behind the eye, where dividing would fail or
      // mirror it.
      visible[i] = clip.w > 0.f;
      const float iw = visible[i] ? 1.f / clip.w : 0.f;
      // Divides by w, then maps -1..1 to pixels: clip x 1 with w 2 is 0.5, which on a target 100
      // wide lands at 1.5 * 0.5 * 100 = 75.
      screen[i] = {(clip.x * iw + 1.f) * 0.5f * target.width(), (clip.y * iw + 1.f) * 0.5f * target.height(), clip.z * iw,
                   tint * (i < mesh.colors.size() ? mesh.colors[i] : Color::white)};
    }
    const auto& tri = mesh.triangles;
    // One or two leftover indices at the end are ignored.
    for (size_t t = 0; t + 2 < tri.size(); t += 3) {
      const int i0 = tri[t], i1 = tri[t + 1], i2 = tri[t + 2];
      const int n = static_cast<int>(screen.size());
      if (i0 < 0 || i1 < 0 || i2 < 0 || i0 >= n || i1 >= n || i2 >= n) continue;
      // There is no clipping: one corner behind the eye drops the whole triangle.
      if (!visible[i0] || !visible[i1] || !visible[i2]) continue;
      Rasterise(screen[i0], screen[i1], screen[i2], target);
    }
  }
}

namespace {

// One step of a pass; what it throws is logged and the frame goes on.
template <class F>
void RunPassStep(const Camera& camera, const char* step, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    EngineLog::Write(LogType::Exception, e.what(),
                     std::string("in render pass ") + step + " for '" + (camera.gameObject() ? camera.gameObject()->name : "") + "'");
  }
}

}  // namespace

// An object without a CameraRenderData is skipped. Otherwise the order is fixed: collect and sort
// passes, set up, clear, early passes, meshes, late passes, clean up. A step that throws an
// exception caught by RunPassStep does not stop the rest, so that pass still gets its cleanup.
void RenderPipeline::Render(Camera& camera) {
  auto* settings = camera.gameObject() ? camera.gameObject()->GetComponent<CameraRenderData>() : nullptr;
  if (!settings) return;
  RenderingData data;
  data.camera = &camera;
  data.colorTarget = settings->ColorTarget();
  data.cameraTargetDescriptor = {data.colorTarget->width(), data.colorTarget->height(), 1, data.colorTarget->depth(),
                                 data.colorTarget->format()};

  S().queued.clear();
  // A copy, so a feature may change the list while queueing; it also keeps the features alive
  // until the frame is done.
  auto features = S().features;
  for (auto& f : features) f->AddRenderPasses(data);
  std::vector<RenderPass*> passes = std::move(S().queued);
  S().queued.clear();
  // Stable, so passes with the same event run in the order they were queued.
  std::stable_sort(passes.begin(), passes.end(),
                   [](RenderPass* a, RenderPass* b) { return a->renderPassEvent < b->renderPassEvent; });

  // Put back at the end, so a Render started from within a pass returns the outer camera's target.
  auto previousTarget = std::exchange(S().cameraTarget, data.colorTarget);
  CommandList& setup = GetCommandList("Setup");
  for (RenderPass* p : passes) RunPassStep(camera, "OnCameraSetup", [&] { p->OnCameraSetup(setup, data); });
  // Follows the setup steps, so colour they draw into the camera's target is wiped here. Skybox
  // clears to the background colour too.
  if (settings->clearFlags == CameraClearFlags::SolidColor || settings->clearFlags == CameraClearFlags::Skybox)
    data.colorTarget->Clear(settings->backgroundColor);
  if (settings->clearFlags != CameraClearFlags::Nothing) data.colorTarget->ClearDepth();
  size_t next = 0;
  // next carries over to the loop after the meshes: passes before AfterRenderingOpaques run here,
  // those at that event or later run there.
  for (; next < passes.size() && passes[next]->renderPassEvent < RenderPassEvent::AfterRenderingOpaques; ++next)
    RunPassStep(camera, "Execute", [&] { passes[next]->Execute(data); });
  DrawRenderers(camera, settings->cullingMask, *data.colorTarget);
  for (; next < passes.size(); ++next) RunPassStep(camera, "Execute", [&] { passes[next]->Execute(data); });
  for (RenderPass* p : passes) RunPassStep(camera, "OnCameraCleanup", [&] { p->OnCameraCleanup(&setup); });
  ReleaseCommandList(setup);
  S().cameraTarget = std::move(previousTarget);
}

void RenderPipeline::RenderFrame() {
  std::vector<Camera*> cameras;
  for (GameObject* obj : SceneObjects())
    if (auto* c = obj->GetComponent<Camera>(); c && c->isActiveAndEnabled() && obj->GetComponent<CameraRenderData>())
      cameras.push_back(c);
  // Lower depth draws first; equal depths keep scene order.
  std::stable_sort(cameras.begin(), cameras.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
  // Tested again before each draw, since a pass run for one camera may destroy another.
  std::vector<Ref<Camera>> refs(cameras.begin(), cameras.end());
  for (auto& c : refs)
    if (c) Render(*c);
}

int RenderPipeline::PropertyToID(const std::string& name) {
  // The size is read before the insert, so names get 1, 2, 3 in order of first use; a known name
  // keeps its number, as entries are not removed.
  auto [it, added] = S().ids.try_emplace(name, static_cast<int>(S().ids.size()) + 1);
  return it->second;
}

// Returns the image held under the id if it fits, else a fitting spare, else a new one. A reused
// image still has its old pixels, so the caller must clear or overwrite it.
std::shared_ptr<RenderTexture> RenderPipeline::GetTemporary(int id, const RenderTextureDescriptor& desc, FilterMode filter) {
  auto fits = [&](const std::shared_ptr<RenderTexture>& t) {
    // Compared at the clamped size, so a request for width 0 fits an image 1 wide.
    return t && t->width() == std::clamp(desc.width, 1, RenderTexture::kMaxSize) &&
           t->height() == std::clamp(desc.height, 1, RenderTexture::kMaxSize) && t->format() == desc.colorFormat;
  };
  // Creates an empty slot for a new id, which fits rejects and the code below fills.
  auto& slot = S().temporaries[id];
  if (!fits(slot)) {
    if (slot) S().released.push_back(slot);
    auto& pool = S().released;
    auto it = std::find_if(pool.begin(), pool.end(), fits);
    if (it != pool.end()) {
      slot = *it;
      pool.erase(it);
    } else {
      slot = std::make_shared<RenderTexture>(desc.width, desc.height, desc.depthBufferBits, desc.colorFormat);
    }
  }
  // Set on every call, as a reused image still has its last user's filter.
  slot->filterMode = filter;
  return slot;
}

void RenderPipeline::ReleaseTemporary(int id) {
  auto it = S().temporaries.find(id);
  if (it == S().temporaries.end()) return;
  auto& pool = S().released;
  // The next GetTemporary may hand this image to another id, so a pointer kept after the release
  // would share its pixels.
  pool.push_back(std::move(it->second));
  // A few spare images at most: sizes change with the screen.
  if (pool.size() > 4) pool.erase(pool.begin());
  S().temporaries.erase(it);
}

std::shared_ptr<RenderTexture> RenderPipeline::Temporary(int id) {
  // Uses find rather than [], so asking about an unknown id adds no empty slot.
  auto it = S().temporaries.find(id);
  return it == S().temporaries.end() ? nullptr : it->second;
}

// The reference stays valid for the rest of the program, but after release the same list may be
// handed to someone else.
CommandList& RenderPipeline::GetCommandList(const std::string& name) {
  CommandList* cmd;
  if (S().free.empty()) {
    cmd = &S().lists.emplace_back();
  } else {
    cmd = S().free.back();
    S().free.pop_back();
  }
  cmd->name = name;
  cmd->Clear();
  return *cmd;
}

void RenderPipeline::ReleaseCommandList(CommandList& cmd) {
  cmd.Clear();
  // A list released twice is kept once, or two callers would later record into the same one.
  if (std::find(S().free.begin(), S().free.end(), &cmd) == S().free.end()) S().free.push_back(&cmd);
}

// Lists are made only when no spare is left and are not destroyed, so this is the highest number
// in use at once.
int RenderPipeline::commandListsCreated() { return static_cast<int>(S().lists.size()); }

// Starts at the camera's target, which is null outside Render, and leaves the commands in place,
// so a list can be played again.
void RenderPipeline::ExecuteCommandList(CommandList& cmd) {
  RenderTexture* target = S().cameraTarget.get();
  for (const auto& c : cmd.commands_) {
    switch (c.kind) {
      case CommandList::Command::Kind::Blit: {
        RenderTexture* src = Resolve(c.source);
        RenderTexture* dst = Resolve(c.dest);
        // Skipped when either side does not resolve. A blit leaves the current target as it was.
        if (src && dst) Blitter::Blit(*src, *dst, c.material.get());
        break;
      }
      case CommandList::Command::Kind::SetRenderTarget:
        // An id that does not resolve leaves no target, and clears do nothing until the next
        // SetRenderTarget.
        target = Resolve(c.dest);
        break;
      case CommandList::Command::Kind::ClearRenderTarget:
        if (!target) break;
        if (c.clearColor) target->Clear(c.color);
        if (c.clearDepth) target->ClearDepth();
        break;
    }
  }
}

}  // namespace Engine

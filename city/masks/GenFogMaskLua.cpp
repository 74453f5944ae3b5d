// Lua surface of the fog mask builder, its camera settings and the quad event hook.
#include "city/masks/MasksLua.h"
#include "city/masks/FogCameraParams.h"
#include "city/masks/FogQuadEventObject.h"
#include "city/masks/GenFogMask.h"
#include "platform/lua/Class.h"

namespace Halvorn::City {

void RegisterGenFogMaskLua() {
  using M = GenFogMask;
  // Scripts can write the working state: quad_ref decides when RenderFrame switches the camera
  // off, and pre_size whether the next request removes older masks. Setting pre_size to 0 keeps
  // them, as an area is a product of distances and never below 0. FullFog and RenderFrame are
  // coroutines, so their bindings start them on the component and hand no routine back to Lua.
  Lua::Class<M>("Halvorn.City.GenFogMask")
      .Base<Engine::Component>()
      .StaticField("UrpBlurCity", &M::UrpBlurCity)
      .StaticField("fade_ref", &M::fade_ref)
      .Field("render_camera", &M::render_camera)
      .Field("pre_size", &M::pre_size)
      .Field("quad_ref", &M::quad_ref)
      .Field("tri_index", &M::tri_index)
      .Method("Start", &M::Start)
      .Method("GenFogMaskFunc", &M::GenFogMaskFunc)
      .Method("FullFog", [](M& m, bool isfull) { m.StartCoroutine(m.FullFog(isfull)); })
      .Method("RenderFrame", [](M& m, Engine::MeshRenderer* mr) { m.StartCoroutine(m.RenderFrame(mr)); })
      .StaticMethod("ComputeQuadSize", &M::ComputeQuadSize)
      .Method("ClearFogMask", &M::ClearFogMask);

  using P = FogCameraParams;
  // Start fills des, fog_mask and target_mask, replacing what a script set earlier. It also reads
  // event_camera once, so assigning another camera later does not move the subscription.
  Lua::Class<P>("Halvorn.City.FogCameraParams")
      .Base<Engine::Component>()
      .Field("target", &P::target)
      .Field("des", &P::des)
      .Field("fog_mask", &P::fog_mask)
      .Field("target_mask", &P::target_mask)
      .Field("blur_mat", &P::blur_mat)
      .Field("fog_mat", &P::fog_mat)
      .Field("blur_radius", &P::blur_radius)
      .Field("blur_iteration", &P::blur_iteration)
      .Field("downSample", &P::downSample)
      .Field("fog_tran", &P::fog_tran)
      .Field("fog_quad", &P::fog_quad)
      .Field("gen_fog_mat", &P::gen_fog_mat)
      .Field("event_camera", &P::event_camera);

  Lua::Class<FogQuadEventObject>("Halvorn.City.FogQuadEventObject")
      .Base<Engine::Component>()
      .Method("OnFadeEventEnd", &FogQuadEventObject::OnFadeEventEnd);
}

}  // namespace Halvorn::City

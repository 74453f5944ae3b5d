/*
 * Connects the probes to the component registry, to Lua and to Util's frame-rate hooks. The hooks
 * only write static members of IntervalPerf, so a call through Util changes the setting for the
 * whole process, not for one component.
 */
#include "core/Util.h"
#include "luaenv/DrawLine.h"
#include "luaenv/FPS.h"
#include "luaenv/GetParticleCount.h"
#include "luaenv/IntervalPerf.h"
#include "luaenv/ObjectSizeTest.h"
#include "luaenv/PlaySoundById.h"
#include "luaenv/Probes.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/lua/Class.h"

namespace Halvorn {

void RegisterProbeComponents() {
  Engine::ComponentRegistry::Register<IntervalPerf>("IntervalPerf");
  Engine::ComponentRegistry::Register<FPS>("FPS");
  Engine::ComponentRegistry::Register<GetParticleCount>("GetParticleCount");
  Engine::ComponentRegistry::Register<ObjectSizeTest>("ObjectSizeTest");
  Engine::ComponentRegistry::Register<PlaySoundById>("PlaySoundById");
  Engine::ComponentRegistry::Register<DrawLine>("DrawLine");
}

void RegisterProbesLua() {
  // The lambdas capture nothing, so they hold no component that could be destroyed before them.
  Util::Forwarding.SetRenderFrameInterval = [](int interval) { IntervalPerf::RenderFrameInterval = interval; };
  Util::Forwarding.SetRenderFrameEnabled = [](bool enabled) { IntervalPerf::RenderFrameIntervalEnabled = enabled; };
  Util::Forwarding.SetRenderFrameGlobalEnabled = [](bool enabled) {
    IntervalPerf::RenderFrameIntervalGlobalEnabled = enabled;
  };
  // MakeGarbage is static, so Lua needs no ObjectSizeTest instance to call it.
  Lua::Class<ObjectSizeTest>("ObjectSizeTest").Base<Engine::Component>().StaticMethod("MakeGarbage", &ObjectSizeTest::MakeGarbage);
}

}  // namespace Halvorn

#pragma once
// Start-up registrations of the frame-rate throttle and the runtime probes.
namespace Halvorn {

// Registers IntervalPerf, FPS, GetParticleCount, ObjectSizeTest, PlaySoundById and DrawLine
// with the component registry under their class names. Once per process.
void RegisterProbeComponents();
// The Lua surface of the probes (ObjectSizeTest.MakeGarbage), and Util's frame-rate switches
// (Util.SetRenderFrameInterval, SenRenderFrameEnabled, SetRenderFrameGlobalEnabled) connected to
// IntervalPerf. Once per process.
void RegisterProbesLua();

}  // namespace Halvorn

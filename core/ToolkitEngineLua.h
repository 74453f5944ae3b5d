#pragma once
namespace Halvorn {

// Registers the engine types that the toolkit's Lua surfaces (Util, KTool, ObjectUtil) hand out
// or take, beyond the engine's own surface: Engine.Rect, Engine.Texture, Engine.Texture2D,
// Engine.Sprite, Engine.Material, Engine.Shader, Engine.RaycastHit, Engine.Collider,
// Engine.BoxCollider, Engine.SphereCollider, Engine.Camera. Also registers the engine's own
// surface. Once per process; later calls do nothing.
void RegisterToolkitEngineLua();

}  // namespace Halvorn

// Lua surfaces of the engine UI widgets, the raycast ordering, the timeline track players and the
// small scene components. Components come from AddComponent by their type name, from Lua or from
// templates:
//   local img = go:AddComponent("Halvorn.UI.HVImage"); img.useResourceLoadHelper = true; img.icon = "ui/x"
//   local b = go:AddComponent("UguiButton"); b.onHold:AddListener(function() ... end)
#include "ui/UIComponentsLua.h"

#include "platform/engine/Button.h"
#include "platform/engine/Canvas.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/EventSystem.h"
#include "platform/engine/Graphic.h"
#include "platform/engine/Image.h"
#include "platform/engine/RawImage.h"
#include "platform/engine/Timeline.h"
#include "platform/engine/UnityEvent.h"
#include "platform/lua/Class.h"
#include "ui/CameraPropertyInspect.h"
#include "ui/CanvasRendererColorSync.h"
#include "ui/CityZdepthOffset.h"
#include "ui/CopyMeshRenderMaterial.h"
#include "ui/HVImage.h"
#include "ui/HVRawImage.h"
#include "ui/HVText.h"
#include "ui/HV_ActivationTrack.h"
#include "ui/HV_AnimationTrack.h"
#include "ui/MakeSort.h"
#include "ui/PhysicsRaycastOrder.h"
#include "ui/PhysicsRaycaster.h"
#include "ui/RecruitBoomSpine.h"
#include "ui/SetChildrenOrder.h"
#include "ui/SetRenderOrder.h"
#include "ui/SetRenderOrderCanvas.h"
#include "ui/TerrainRollUVOffset.h"
#include "ui/UguiButton.h"
#include "ui/UguiColorText.h"
#include "ui/WwiseProcessor.h"

namespace Halvorn::UI {

namespace {

// Binds the names AddComponent accepts to C++ types. The strings are what Lua scripts and
// templates spell out, so changing one breaks its users without a compile error. They need not
// mirror the C++ namespace: GraphicRaycaster sits in Engine::EventSystems but is registered under
// "Engine.UI.GraphicRaycaster".
void RegisterTypes() {
  using Engine::ComponentRegistry;
  ComponentRegistry::Register<Engine::UI::Canvas>("Engine.UI.Canvas");
  ComponentRegistry::Register<Engine::UI::CanvasRenderer>("Engine.UI.CanvasRenderer");
  ComponentRegistry::Register<Engine::UI::Image>("Engine.UI.Image");
  ComponentRegistry::Register<Engine::UI::RawImage>("Engine.UI.RawImage");
  ComponentRegistry::Register<Engine::UI::Button>("Engine.UI.Button");
  ComponentRegistry::Register<Engine::EventSystems::EventSystem>("Engine.EventSystems.EventSystem");
  ComponentRegistry::Register<Engine::EventSystems::GraphicRaycaster>("Engine.UI.GraphicRaycaster");
  ComponentRegistry::Register<HVImage>("Halvorn.UI.HVImage");
  ComponentRegistry::Register<HVRawImage>("Halvorn.UI.HVRawImage");
  ComponentRegistry::Register<HVText>("Halvorn.UI.HVText");
  ComponentRegistry::Register<EventSystems::PhysicsRaycaster>("Halvorn.EventSystems.PhysicsRaycaster");
  ComponentRegistry::Register<EventSystems::PhysicsRaycastOrder>("Halvorn.EventSystems.PhysicsRaycastOrder");
  // The two track players are registered, but their shared HV_TrackBase is not; it only gets a Lua
  // class below, to carry the members they inherit.
  ComponentRegistry::Register<HV_ActivationTrack>("Halvorn.HV_ActivationTrack");
  ComponentRegistry::Register<HV_AnimationTrack>("Halvorn.HV_AnimationTrack");
  // From here on the names carry no namespace prefix. A type without a Lua class in
  // RegisterUIComponentsLua, such as MakeSort, can be created by name, but that function binds
  // none of its own members.
  ComponentRegistry::Register<CopyMeshRenderMaterial>("CopyMeshRenderMaterial");
  ComponentRegistry::Register<CameraPropertyInspect>("CameraPropertyInspect");
  ComponentRegistry::Register<CanvasRendererColorSync>("CanvasRendererColorSync");
  ComponentRegistry::Register<SetChildrenOrder>("SetChildrenOrder");
  ComponentRegistry::Register<SetRenderOrder>("SetRenderOrder");
  ComponentRegistry::Register<SetRenderOrderCanvas>("SetRenderOrderCanvas");
  ComponentRegistry::Register<MakeSort>("MakeSort");
  ComponentRegistry::Register<TerrainRollUVOffset>("TerrainRollUVOffset");
  ComponentRegistry::Register<CityZdepthOffset>("CityZdepthOffset");
  ComponentRegistry::Register<RecruitBoomSpine>("RecruitBoomSpine");
  ComponentRegistry::Register<WwiseProcessor>("WwiseProcessor");
  ComponentRegistry::Register<UguiColorText>("UguiColorText");
  ComponentRegistry::Register<UguiButton>("UguiButton");
  Engine::Timeline::TimelineAsset::Register();
}

}  // namespace

void RegisterUIComponentsLua() {
  // The flag is raised before the work starts, so a repeated or nested call returns at once. This
  // lets the function be called directly as well as through RegisterUIServicesLua.
  static bool done = false;
  if (done) return;
  done = true;
  RegisterTypes();

  // The button events onClick, onHold and onHoldUp reach Lua as pointers to this type, so these
  // four methods are what a script can do with them.
  Lua::Class<Engine::Events::UnityEvent>("Engine.Events.UnityEvent")
      .Method("AddListener", &Engine::Events::UnityEvent::AddListener)
      .Method("RemoveListener", &Engine::Events::UnityEvent::RemoveListener)
      .Method("RemoveAllListeners", &Engine::Events::UnityEvent::RemoveAllListeners)
      .Method("Invoke", &Engine::Events::UnityEvent::Invoke);
  // The constructor lets a script build its own event and hand it to the UguiButton pointer
  // methods bound below.
  Lua::Class<Engine::PointerEventData>("Engine.EventSystems.PointerEventData")
      .Constructor<>()
      .Field("pointerId", &Engine::PointerEventData::pointerId)
      .Field("position", &Engine::PointerEventData::position)
      .Field("eligibleForClick", &Engine::PointerEventData::eligibleForClick);

  // color and raycastTarget are bound once here; the image, raw image and text classes name
  // Graphic as a base instead of repeating them.
  Lua::Class<Engine::UI::Graphic>("Engine.UI.Graphic")
      .Base<Engine::Component>()
      .Field("color", &Engine::UI::Graphic::color)
      .Field("raycastTarget", &Engine::UI::Graphic::raycastTarget);
  // Adds no members, but is a link in the base chain: HVImage names Image, which names Graphic,
  // which names Component.
  Lua::Class<Engine::UI::Image>("Engine.UI.Image").Base<Engine::UI::Graphic>();
  Lua::Class<Engine::UI::RawImage>("Engine.UI.RawImage").Base<Engine::UI::Graphic>();
  // onClick returns the address of the button's own event, so a listener added from Lua lands on
  // the live event and not on a copy. It has no setter: scripts change the listeners, not the
  // event object.
  Lua::Class<Engine::UI::Button>("Engine.UI.Button")
      .Base<Engine::Component>()
      .Field("interactable", &Engine::UI::Button::interactable)
      .Property("onClick", [](Engine::UI::Button& b) { return &b.onClick; });

  // Writing icon runs SetIcon instead of storing into the member, and the optional is passed on as
  // it is, empty or not. useResourceLoadHelper is a plain field, so assigning it only stores the
  // flag.
  Lua::Class<HVImage>("Halvorn.UI.HVImage")
      .Base<Engine::UI::Image>()
      .Method("IsRaycastLocationValid", &HVImage::IsRaycastLocationValid)
      .Property("icon", &HVImage::icon, [](HVImage& w, std::optional<std::string> v) { w.SetIcon(v); })
      .Field("useResourceLoadHelper", &HVImage::useResourceLoadHelper);
  // Binds the same members as HVImage, but over RawImage. Neither class is a base of the other
  // here, so a member meant for both has to be added twice.
  Lua::Class<HVRawImage>("Halvorn.UI.HVRawImage")
      .Base<Engine::UI::RawImage>()
      .Method("IsRaycastLocationValid", &HVRawImage::IsRaycastLocationValid)
      .Property("icon", &HVRawImage::icon, [](HVRawImage& w, std::optional<std::string> v) { w.SetIcon(v); })
      .Field("useResourceLoadHelper", &HVRawImage::useResourceLoadHelper);
  // text is a property so that every assignment goes through SetText; the lambda owns its string
  // and can move it on.
  Lua::Class<HVText>("Halvorn.UI.HVText")
      .Base<Engine::UI::Graphic>()
      .Property("text", [](const HVText& t) { return t.text(); }, [](HVText& t, std::string v) { t.SetText(std::move(v)); });
  // Both values are plain fields: a write from Lua stores the number and runs no other code.
  Lua::Class<EventSystems::PhysicsRaycastOrder>("Halvorn.EventSystems.PhysicsRaycastOrder")
      .Base<Engine::Component>()
      .Field("sortingLayer", &EventSystems::PhysicsRaycastOrder::sortingLayer)
      .Field("sortingOrder", &EventSystems::PhysicsRaycastOrder::sortingOrder);

  // totalTime and timer have getters only, so scripts read the progress but cannot set it here.
  // timer shows just the first entry of timers, or 0 when there is none: with timers of 1.5 and 3
  // it reads 1.5.
  Lua::Class<HV_TrackBase>("Halvorn.HV_TrackBase")
      .Base<Engine::Component>()
      .Field("asset", &HV_TrackBase::asset)
      .Field("timeTrack", &HV_TrackBase::timeTrack)
      .Field("trackIndex", &HV_TrackBase::trackIndex)
      .Field("speed", &HV_TrackBase::speed)
      .Property("totalTime", [](const HV_TrackBase& t) { return t.totalTime; })
      .Property("timer", [](const HV_TrackBase& t) { return t.timers.empty() ? 0.f : t.timers[0]; })
      .Method("timingReset", &HV_TrackBase::timingReset);
  // index is bound separately on each player, while trackIndex comes from the base; the two are
  // different members.
  Lua::Class<HV_ActivationTrack>("Halvorn.HV_ActivationTrack")
      .Base<HV_TrackBase>()
      .Field("activeObject", &HV_ActivationTrack::activeObject)
      .Field("index", &HV_ActivationTrack::index)
      .Method("resetTimeLine", &HV_ActivationTrack::resetTimeLine);
  Lua::Class<HV_AnimationTrack>("Halvorn.HV_AnimationTrack")
      .Base<HV_TrackBase>()
      .Field("animator", &HV_AnimationTrack::animator)
      .Field("layerIndex", &HV_AnimationTrack::layerIndex)
      .Field("index", &HV_AnimationTrack::index)
      .Method("resetTimeLine", &HV_AnimationTrack::resetTimeLine);

  // Only SetRenderOrder is bound; the layer_name and layer of SetRenderOrderCanvas get no Lua
  // fields here.
  Lua::Class<SetRenderOrder>("SetRenderOrder")
      .Base<Engine::Component>()
      .Field("sort", &SetRenderOrder::sort)
      .Field("layer_name", &SetRenderOrder::layer_name);
  // Reads use depth, while writes call SetDepth, so an assignment runs its code.
  Lua::Class<CameraPropertyInspect>("CameraPropertyInspect")
      .Base<Engine::Component>()
      .Property("depth", &CameraPropertyInspect::depth, &CameraPropertyInspect::SetDepth);
  // The lambdas take the event by value, so a handler changing it does not alter the script's
  // object. OnPointerUp is not bound on this class: a press scripted through OnPointerDown ends
  // with OnPointerClick, or in Update once holdTime is reached. With holdTime set to 1, a click
  // 0.7 seconds after the press is still an ordinary click.
  Lua::Class<UguiButton>("UguiButton")
      .Base<Engine::UI::Button>()
      .Method("OnPointerDown", [](UguiButton& b, Engine::PointerEventData e) { b.OnPointerDown(e); })
      .Method("OnPointerClick", [](UguiButton& b, Engine::PointerEventData e) { b.OnPointerClick(e); })
      .Field("holdTime", &UguiButton::holdTime)
      .Property("onHold", [](UguiButton& b) { return &b.onHold; })
      .Property("onHoldUp", [](UguiButton& b) { return &b.onHoldUp; });
}

}  // namespace Halvorn::UI

// Lua surface of the UI package "HotUpdate"'s bindings (HotUpdate.UI_HotUpdate, ...) and
// HotUpdate.HotUpdateBinder: each class with URL, CreateInstance and its m_ fields.
#include "hotupdate/HotUpdateBinder.h"
#include "hotupdate/HotUpdateLua.h"
#include "platform/lua/Class.h"
#include "platform/ui/UIPackageLua.h"
#include "hotupdate/UI_HotUpdate.h"
#include "hotupdate/UI_Alert.h"
#include "hotupdate/UI_MainTain.h"
#include "hotupdate/UI_progressBar.h"
#include "hotupdate/UI_btnGm.h"
#include "hotupdate/UI_btn_icon.h"
#include "hotupdate/UI_btn_loading.h"
#include "hotupdate/UI_red_point.h"

namespace Halvorn {

namespace {

// The component's own controller, kept alive with the component while Lua holds it.
std::shared_ptr<UIPackage::Controller> Own(UIPackage::GComponent& c, UIPackage::Controller* part) {
  // Without this test a null part would still yield a pointer that shares ownership of the
  // component, so Lua would keep the component alive through an empty reference.
  if (!part) return nullptr;
  // The aliasing constructor points at the controller but shares the component's reference count,
  // so releasing the result never deletes the controller by itself. It needs a component already
  // owned by a shared_ptr; otherwise shared_from_this throws std::bad_weak_ptr.
  return std::shared_ptr<UIPackage::Controller>(c.shared_from_this(), part);
}

}  // namespace

// Each class below follows one pattern: its bases, the URL, CreateInstance, then its parts. Parts
// held as raw controller pointers go through Property and Own, so that Lua's reference holds the
// component; the other parts are bound directly as fields. The quoted names are what scripts use,
// so renaming a C++ member does not rename it for Lua. RegisterHotUpdateLua does not call this
// function directly.
void RegisterHotUpdateBinderLua() {
  // Comes first because every UI class below names its bases from this registration.
  UIPackage::RegisterUIPackageLua();  // the bindings' base classes
  // Lets a script install the object factories itself; BindAll takes no arguments and returns
  // nothing.
  Lua::Class<HotUpdate::HotUpdateBinder>("HotUpdate.HotUpdateBinder").StaticMethod("BindAll", &HotUpdate::HotUpdateBinder::BindAll);
  // The base list names the whole chain from GButton down to GObject, not just the nearest class.
  // URL is turned into a new std::string on each read, so Lua receives a value and not a pointer
  // into the class.
  Lua::Class<HotUpdate::UI_red_point>("HotUpdate.UI_red_point")
      .Base<UIPackage::GButton>()
      .Base<UIPackage::GComponent>()
      .Base<UIPackage::GObject>()
      .StaticProperty("URL", [] { return std::string(HotUpdate::UI_red_point::URL); })
      .StaticMethod("CreateInstance", &HotUpdate::UI_red_point::CreateInstance)
      .Field("m_bg", &HotUpdate::UI_red_point::m_bg);
  // m_color is a controller, so each read builds a fresh owning pointer through Own. Only a getter
  // is given here, while m_bg in the neighbouring classes is bound by member pointer.
  Lua::Class<HotUpdate::UI_btn_loading>("HotUpdate.UI_btn_loading")
      .Base<UIPackage::GButton>()
      .Base<UIPackage::GComponent>()
      .Base<UIPackage::GObject>()
      .StaticProperty("URL", [] { return std::string(HotUpdate::UI_btn_loading::URL); })
      .StaticMethod("CreateInstance", &HotUpdate::UI_btn_loading::CreateInstance)
      .Property("m_color", [](HotUpdate::UI_btn_loading& o) { return Own(o, o.m_color); });
  // Shows both ways of binding side by side: m_size goes through Own because it is a controller,
  // m_bg is a plain field.
  Lua::Class<HotUpdate::UI_btn_icon>("HotUpdate.UI_btn_icon")
      .Base<UIPackage::GButton>()
      .Base<UIPackage::GComponent>()
      .Base<UIPackage::GObject>()
      .StaticProperty("URL", [] { return std::string(HotUpdate::UI_btn_icon::URL); })
      .StaticMethod("CreateInstance", &HotUpdate::UI_btn_icon::CreateInstance)
      .Property("m_size", [](HotUpdate::UI_btn_icon& o) { return Own(o, o.m_size); })
      .Field("m_bg", &HotUpdate::UI_btn_icon::m_bg);
  // The double underscore in m__redPoint is part of the member's name and is kept in the Lua name,
  // so scripts must spell it the same way.
  Lua::Class<HotUpdate::UI_btnGm>("HotUpdate.UI_btnGm")
      .Base<UIPackage::GButton>()
      .Base<UIPackage::GComponent>()
      .Base<UIPackage::GObject>()
      .StaticProperty("URL", [] { return std::string(HotUpdate::UI_btnGm::URL); })
      .StaticMethod("CreateInstance", &HotUpdate::UI_btnGm::CreateInstance)
      .Field("m_bg", &HotUpdate::UI_btnGm::m_bg)
      .Field("m__redPoint", &HotUpdate::UI_btnGm::m__redPoint);
  // The nearest base is GProgressBar instead of GButton, so the bar's inherited members reach Lua
  // through that class.
  Lua::Class<HotUpdate::UI_progressBar>("HotUpdate.UI_progressBar")
      .Base<UIPackage::GProgressBar>()
      .Base<UIPackage::GComponent>()
      .Base<UIPackage::GObject>()
      .StaticProperty("URL", [] { return std::string(HotUpdate::UI_progressBar::URL); })
      .StaticMethod("CreateInstance", &HotUpdate::UI_progressBar::CreateInstance)
      .Field("m_bg01", &HotUpdate::UI_progressBar::m_bg01)
      .Field("m_bg02", &HotUpdate::UI_progressBar::m_bg02)
      .Field("m__graphSparking", &HotUpdate::UI_progressBar::m__graphSparking)
      .Field("m__graphSparks", &HotUpdate::UI_progressBar::m__graphSparks);
  // This is the type of HULoading::ins, which Lua reads as a static field of Halvorn.HULoading;
  // these entries give scripts the parts of the open screen. It has no controller property, so Own
  // is not used.
  Lua::Class<HotUpdate::UI_HotUpdate>("HotUpdate.UI_HotUpdate")
      .Base<UIPackage::GComponent>()
      .Base<UIPackage::GObject>()
      .StaticProperty("URL", [] { return std::string(HotUpdate::UI_HotUpdate::URL); })
      .StaticMethod("CreateInstance", &HotUpdate::UI_HotUpdate::CreateInstance)
      .Field("m__bg", &HotUpdate::UI_HotUpdate::m__bg)
      .Field("m__animPos", &HotUpdate::UI_HotUpdate::m__animPos)
      .Field("m__monsterbg", &HotUpdate::UI_HotUpdate::m__monsterbg)
      .Field("m_mask", &HotUpdate::UI_HotUpdate::m_mask)
      .Field("m__rain", &HotUpdate::UI_HotUpdate::m__rain)
      .Field("m_logo", &HotUpdate::UI_HotUpdate::m_logo)
      .Field("m_progressBar", &HotUpdate::UI_HotUpdate::m_progressBar)
      .Field("m_txtUp", &HotUpdate::UI_HotUpdate::m_txtUp)
      .Field("m_textDown", &HotUpdate::UI_HotUpdate::m_textDown)
      .Field("m_gmBtn", &HotUpdate::UI_HotUpdate::m_gmBtn)
      .Field("m__clickRule", &HotUpdate::UI_HotUpdate::m__clickRule);
  // HULoading::CurrentAlert returns this type to Lua, or null when no alert is shown. Scripts
  // reach a button here as m_btnLeft, whereas ClickAlertButton takes the child name "btnLeft",
  // without the prefix.
  Lua::Class<HotUpdate::UI_Alert>("HotUpdate.UI_Alert")
      .Base<UIPackage::GComponent>()
      .Base<UIPackage::GObject>()
      .StaticProperty("URL", [] { return std::string(HotUpdate::UI_Alert::URL); })
      .StaticMethod("CreateInstance", &HotUpdate::UI_Alert::CreateInstance)
      .Property("m_c1", [](HotUpdate::UI_Alert& o) { return Own(o, o.m_c1); })
      .Field("m_bgMask", &HotUpdate::UI_Alert::m_bgMask)
      .Field("m_bg", &HotUpdate::UI_Alert::m_bg)
      .Field("m_titleName", &HotUpdate::UI_Alert::m_titleName)
      .Field("m_btnClose", &HotUpdate::UI_Alert::m_btnClose)
      .Field("m_btnRight", &HotUpdate::UI_Alert::m_btnRight)
      .Field("m_btnLeft", &HotUpdate::UI_Alert::m_btnLeft)
      .Field("m_content", &HotUpdate::UI_Alert::m_content)
      .Field("m_btnNetWork", &HotUpdate::UI_Alert::m_btnNetWork);
  // Its m_c1 is a separate member from the one in UI_Alert, although both are exposed under the
  // same name and through Own.
  Lua::Class<HotUpdate::UI_MainTain>("HotUpdate.UI_MainTain")
      .Base<UIPackage::GComponent>()
      .Base<UIPackage::GObject>()
      .StaticProperty("URL", [] { return std::string(HotUpdate::UI_MainTain::URL); })
      .StaticMethod("CreateInstance", &HotUpdate::UI_MainTain::CreateInstance)
      .Property("m_c1", [](HotUpdate::UI_MainTain& o) { return Own(o, o.m_c1); })
      .Field("m_bgMask", &HotUpdate::UI_MainTain::m_bgMask)
      .Field("m_bg", &HotUpdate::UI_MainTain::m_bg)
      .Field("m_bg01", &HotUpdate::UI_MainTain::m_bg01)
      .Field("m_btnRight", &HotUpdate::UI_MainTain::m_btnRight)
      .Field("m_btnLeft", &HotUpdate::UI_MainTain::m_btnLeft)
      .Field("m_content", &HotUpdate::UI_MainTain::m_content)
      .Field("m__btnIcon1", &HotUpdate::UI_MainTain::m__btnIcon1)
      .Field("m__btnIcon2", &HotUpdate::UI_MainTain::m__btnIcon2)
      .Field("m__btnIcon3", &HotUpdate::UI_MainTain::m__btnIcon3)
      .Field("m__iconGroup", &HotUpdate::UI_MainTain::m__iconGroup)
      .Field("m__residueText", &HotUpdate::UI_MainTain::m__residueText)
      .Field("m__timeText", &HotUpdate::UI_MainTain::m__timeText)
      .Field("m_line", &HotUpdate::UI_MainTain::m_line)
      .Field("m_line1", &HotUpdate::UI_MainTain::m_line1)
      .Field("m_line2", &HotUpdate::UI_MainTain::m_line2)
      .Field("m__descText", &HotUpdate::UI_MainTain::m__descText)
      .Field("m_titleName", &HotUpdate::UI_MainTain::m_titleName)
      .Field("m_btnClose", &HotUpdate::UI_MainTain::m_btnClose);
}

}  // namespace Halvorn

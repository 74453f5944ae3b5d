// Lua surface of the UI tree. Objects go to Lua as shared objects (Lua keeps them alive);
// controllers, transitions and event lists keep their object alive while Lua holds them.
#include "platform/ui/UIPackageLua.h"

#include "platform/lua/Class.h"
#include "platform/ui/GButton.h"
#include "platform/ui/GGraph.h"
#include "platform/ui/GGroup.h"
#include "platform/ui/GImage.h"
#include "platform/ui/GList.h"
#include "platform/ui/GLoader.h"
#include "platform/ui/GProgressBar.h"
#include "platform/ui/GRichTextField.h"
#include "platform/ui/GRoot.h"
#include "platform/ui/Stage.h"
#include "platform/ui/UIObjectFactory.h"
#include "platform/ui/UIPackage.h"

namespace UIPackage {

namespace {

// A part of `owner` that keeps `owner` alive (the root is not shared: its parts are plain).
template <class T>
std::shared_ptr<T> PartOf(GObject& owner, T* part) {
  // A null part gives a null pointer before the owner is looked at, so a controller or transition
  // lookup that found nothing reaches the caller as null and not as a pointer to nothing useful.
  if (!part) return nullptr;
  // The aliasing constructor shares the owner's reference count but points at the part. The part
  // is never deleted by itself: the last handle to go releases the owner, and the part goes with
  // it. lock() is empty when no shared_ptr manages the owner.
  if (auto shared = owner.weak_from_this().lock()) return std::shared_ptr<T>(shared, part);
  // Aliasing an empty shared_ptr gives a pointer that tests as non-null but owns nothing and has a
  // use count of 0. It is valid only as long as the owner lives, so this path suits owners that
  // outlive their handles, such as the root.
  return std::shared_ptr<T>(std::shared_ptr<T>(), part);
}

}  // namespace

// Bases are registered ahead of the classes that name them, and a derived class lists its indirect
// bases too (GButton names both GComponent and GObject). Keep both habits when adding a class. A
// property with only a getter is read-only for scripts; a Field is written directly, without a
// setter running.
void RegisterUIPackageLua() {
  // No constructor is registered, so scripts get listeners from properties such as onClick,
  // onChanged and onClickLink, whose handles come from PartOf.
  Lua::Class<EventListener>("UIPackage.EventListener")
      .Method("Add", &EventListener::Add)
      .Method("Remove", &EventListener::Remove)
      .Method("Set", &EventListener::Set)
      .Method("Clear", &EventListener::Clear)
      .Method("Call", &EventListener::Call)
      .Property("isEmpty", &EventListener::IsEmpty);

  // The size and the native texture have getters only; Dispose is the one call here by which a
  // script changes the texture.
  Lua::Class<NTexture>("UIPackage.NTexture")
      .Property("width", &NTexture::width)
      .Property("height", &NTexture::height)
      .Property("nativeTexture", &NTexture::nativeTexture)
      .Method("Dispose", &NTexture::Dispose);

  // Both ways of choosing a page, by index and by page, go through the controller's setters, while
  // name is a plain field.
  Lua::Class<Controller>("UIPackage.Controller")
      .Field("name", &Controller::name)
      .Property("selectedIndex", &Controller::selectedIndex, &Controller::SetSelectedIndex)
      .Property("selectedPage", &Controller::selectedPage, &Controller::SetSelectedPage)
      .Property("pageCount", &Controller::pageCount)
      .Property("pages", &Controller::pages)
      .Property("onChanged", [](Controller& c) {
        // The handle holds the controller's parent, since that is the shared object. A controller
        // without a parent has nothing to hold and gives null, so a script must be ready for nil
        // here.
        return c.parent ? PartOf(*c.parent, &c.onChanged) : std::shared_ptr<EventListener>();
      });

  // Every argument of Play may be left out: Play() runs as Play(1, 0, nullptr), and Play(3) as
  // Play(3, 0, nullptr), that is three times, without delay and with no callback at the end.
  Lua::Class<Transition>("UIPackage.Transition")
      .Field("name", &Transition::name)
      .Property("playing", &Transition::playing)
      .Property("playCount", &Transition::playCount)
      .Method("Play", [](Transition& t, std::optional<int> times, std::optional<float> delay,
                         std::optional<std::function<void()>> done) { t.Play(times.value_or(1), delay.value_or(0), done.value_or(nullptr)); })
      .Method("Stop", &Transition::Stop);

  using O = GObject;
  // Position, size, scale, pivot and alpha are written through setters, but name, id and touchable
  // are stored directly. The parent getter checks for null before it dereferences, and hands the
  // parent out through PartOf, so a root that is not shared comes back as a non-owning pointer. A
  // kept onClick handle keeps its object alive even after the object has left its parent.
  Lua::Class<O>("UIPackage.GObject")
      .Field("name", &O::name)
      .Field("id", &O::id)
      .Field("touchable", &O::touchable)
      .Property("peerTable", [](O* o) { return o->peerTable; })
      .Property("x", &O::x, &O::SetX)
      .Property("y", &O::y, &O::SetY)
      .Property("width", &O::width, &O::SetWidth)
      .Property("height", &O::height, &O::SetHeight)
      .Property("scaleX", &O::scaleX, &O::SetScaleX)
      .Property("scaleY", &O::scaleY, &O::SetScaleY)
      .Property("pivotX", &O::pivotX, &O::SetPivotX)
      .Property("pivotY", &O::pivotY, &O::SetPivotY)
      .Property("alpha", &O::alpha, &O::SetAlpha)
      .Property("visible", &O::visible, [](O& o, bool v) { o.SetVisible(v); })
      .Property("enabled", &O::enabled, &O::SetEnabled)
      .Property("onStage", &O::onStage)
      .Property("isDisposed", &O::isDisposed)
      .Property("parent", [](O& o) { return o.parent() ? PartOf<GComponent>(*o.parent(), o.parent()) : nullptr; })
      .Property("onClick", [](O& o) { return PartOf(o, &o.onClick); })
      .Method("SetXY", &O::SetXY)
      .Method("SetSize", [](O& o, float w, float h) { o.SetSize(w, h); })
      .Method("SetScale", &O::SetScale)
      .Method("SetPivot", &O::SetPivot, Lua::Defaults(false))
      .Method("RemoveFromParent", &O::RemoveFromParent)
      .Method("MakeFullScreen", &O::MakeFullScreen)
      .Method("Center", &O::Center)
      .Method("DispatchClick", [](O& o) { return o.DispatchClick(); })
      .Method("Dispose", [](O& o) { o.Dispose(); });

  using C = GComponent;
  // GetChildIndex answers -1 for a null child, because the C++ call takes a reference and the
  // pointer must not be dereferenced then. Indices are passed on as they are; nothing here shifts
  // them to Lua's counting from one. Controllers and transitions come as raw pointers and are
  // wrapped by PartOf, so holding one holds the component.
  Lua::Class<C>("UIPackage.GComponent")
      .Base<O>()
      .Property("numChildren", &C::numChildren)
      .Method("GetChild", &C::GetChild)
      .Method("GetChildAt", &C::GetChildAt)
      .Method("GetChildIndex", [](C& c, const std::shared_ptr<O>& child) { return child ? c.GetChildIndex(*child) : -1; })
      .Method("AddChild", &C::AddChild)
      .Method("AddChildAt", &C::AddChildAt)
      .Method("RemoveChild", &C::RemoveChild, Lua::Defaults(false))
      .Method("RemoveChildAt", &C::RemoveChildAt, Lua::Defaults(false))
      .Method("RemoveChildren", &C::RemoveChildren, Lua::Defaults(false))
      .Method("SetChildIndex", &C::SetChildIndex)
      .Method("GetController", [](C& c, const std::string& name) { return PartOf(c, c.GetController(name)); })
      .Method("GetControllerAt", [](C& c, int index) { return PartOf(c, c.GetControllerAt(index)); })
      .Method("GetTransition", [](C& c, const std::string& name) { return PartOf(c, c.GetTransition(name)); });

  // Writing text goes through SetText; displayText can only be read. fontSize and color are stored
  // without a setter.
  Lua::Class<GTextField>("UIPackage.GTextField")
      .Base<O>()
      .Property("text", &GTextField::text, [](GTextField& t, const std::string& v) { t.SetText(v); })
      .Property("displayText", &GTextField::displayText)
      .Field("fontSize", &GTextField::fontSize)
      .Field("color", &GTextField::color);
  Lua::Class<GRichTextField>("UIPackage.GRichTextField")
      .Base<GTextField>()
      .Base<O>()
      .Property("onClickLink", [](GRichTextField& t) { return PartOf(t, &t.onClickLink); });

  // The fill mode crosses to Lua as the integer value of FillType and is cast straight back, so a
  // script must pass the number of an existing enumerator. Assigning it only sets the field,
  // whereas url and texture go through setters.
  Lua::Class<GLoader>("UIPackage.GLoader")
      .Base<O>()
      .Property("url", [](GLoader& l) { return l.url(); }, [](GLoader& l, const std::string& v) { l.SetUrl(v); })
      .Property("texture", &GLoader::texture, &GLoader::SetTexture)
      .Property("component", &GLoader::component)
      .Property("fill", [](GLoader& l) { return static_cast<int>(l.fill); }, [](GLoader& l, int v) { l.fill = static_cast<FillType>(v); })
      .Field("autoSize", &GLoader::autoSize)
      .Field("showErrorSign", &GLoader::showErrorSign)
      .Property("errorShown", &GLoader::errorShown);

  Lua::Class<GImage>("UIPackage.GImage").Base<O>().Field("texture", &GImage::texture).Field("color", &GImage::color);

  // The one class here that scripts construct themselves, either empty with wrapTarget set later,
  // or around a game object at once.
  Lua::Class<GoWrapper>("UIPackage.GoWrapper")
      .Constructor<>()
      .Constructor<Engine::Ref<Engine::GameObject>>()
      .Property("wrapTarget", &GoWrapper::wrapTarget, &GoWrapper::SetWrapTarget);
  // SetNativeObject copies the script's wrapper into a new shared one, so the graph and the script
  // hold two separate wrappers. Set wrapTarget before passing the wrapper in.
  Lua::Class<GGraph>("UIPackage.GGraph")
      .Base<O>()
      .Field("shape", &GGraph::shape)
      .Method("DrawRect", &GGraph::DrawRect)
      .Method("SetNativeObject", [](GGraph& g, const GoWrapper& w) { g.SetNativeObject(std::make_shared<GoWrapper>(w)); })
      .Property("nativeObject", &GGraph::nativeObject);
  // Adds no members of its own; scripts work with a group through what GObject offers.
  Lua::Class<GGroup>("UIPackage.GGroup").Base<O>();

  // soundName is a plain field: when empty, a click asks for the default sound, otherwise for the
  // sound of that name.
  Lua::Class<GButton>("UIPackage.GButton")
      .Base<C>()
      .Base<O>()
      .Property("title", &GButton::title, [](GButton& b, const std::string& v) { b.SetTitle(v); })
      .Property("icon", &GButton::icon, [](GButton& b, const std::string& v) { b.SetIcon(v); })
      .Property("selected", &GButton::selected, &GButton::SetSelected)
      .Field("soundName", &GButton::soundName)
      .Property("onChanged", [](GButton& b) { return PartOf(b, &b.onChanged); });
  Lua::Class<GProgressBar>("UIPackage.GProgressBar")
      .Base<C>()
      .Base<O>()
      .Property("value", &GProgressBar::value, &GProgressBar::SetValue)
      .Property("min", &GProgressBar::min, &GProgressBar::SetMin)
      .Property("max", &GProgressBar::max, &GProgressBar::SetMax);
  // Assigning defaultItem or itemRenderer only stores the value; numItems is what runs list code,
  // through SetNumItems. AddItemFromPool without an argument passes an empty string.
  Lua::Class<GList>("UIPackage.GList")
      .Base<C>()
      .Base<O>()
      .Field("defaultItem", &GList::defaultItem)
      .Field("itemRenderer", &GList::itemRenderer)
      .Property("numItems", &GList::numItems, &GList::SetNumItems)
      .Method("AddItemFromPool", &GList::AddItemFromPool, Lua::Defaults(std::string()))
      .Method("RemoveChildToPool", &GList::RemoveChildToPool)
      .Method("RemoveChildrenToPool", &GList::RemoveChildrenToPool);

  // inst gives the address of the single root, a raw pointer that carries no ownership.
  Lua::Class<GRoot>("UIPackage.GRoot")
      .Base<C>()
      .Base<O>()
      .StaticProperty("inst", [] { return &GRoot::inst(); })
      .Property("rightToLeft", &GRoot::rightToLeft, [](GRoot& r, bool v) { r.SetRightToLeft(v); })
      .Property("contentScaleFactor", &GRoot::contentScaleFactor);

  using P = UIPackage;
  // AddPackage and CreateObject are overloaded, so the lambdas choose the forms that take names.
  // Scripts can therefore add packages only through descriptionLoader, and get null when the
  // description cannot be read. RemovePackage accepts a name or an id.
  Lua::Class<P>("UIPackage.UIPackage")
      .StaticMethod("AddPackage", [](const std::string& name) { return P::AddPackage(name); })
      .StaticMethod("RemovePackage", &P::RemovePackage)
      .StaticMethod("RemoveAllPackages", &P::RemoveAllPackages)
      .StaticMethod("GetByName", &P::GetByName)
      .StaticMethod("GetById", &P::GetById)
      .StaticMethod("CreateObject", [](const std::string& pkg, const std::string& item) { return P::CreateObject(pkg, item); })
      .StaticMethod("CreateObjectFromURL", &P::CreateObjectFromURL)
      .StaticMethod("GetItemURL", &P::GetItemURL)
      .Property("name", &P::name)
      .Property("id", &P::id);

  // CreateObject prefers the factory's class for an item over the built-in one, so an extension
  // has to be set before the objects that need it are made.
  Lua::Class<UIObjectFactory>("UIPackage.UIObjectFactory")
      .StaticMethod("SetPackageItemExtension",
                    [](const std::string& url, const std::string& type) { UIObjectFactory::SetPackageItemExtension(url, type); })
      .StaticMethod("SetLoaderExtension", &UIObjectFactory::SetLoaderExtension);

  // Everything is static, so scripts send touches and query the UI without holding a stage object.
  Lua::Class<Stage>("UIPackage.Stage")
      .StaticMethod("Tap", &Stage::Tap)
      .StaticMethod("TouchBegin", &Stage::TouchBegin)
      .StaticMethod("TouchEnd", &Stage::TouchEnd)
      .StaticMethod("HitTest", &Stage::HitTest)
      .StaticProperty("isTouchOnUI", &Stage::isTouchOnUI)
      .StaticProperty("touchCount", &Stage::touchCount);
}

}  // namespace UIPackage

// The UI tree: packages from descriptions, items by both url forms, objects of the factory's
// classes, the loader's url order, text conversion, clicks and taps, lists, disposal.
#include <gtest/gtest.h>

#include "platform/engine/Application.h"
#include "platform/engine/FrameDriver.h"
#include "platform/engine/GameObject.h"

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

// Panel refers to Button by item id ("i1") and to Bar by name, so building it exercises both kinds
// of reference. Logo appears twice in the finished tree, through the loader's url and through the
// button's image, which the texture sharing check depends on.
const char* kDescription = R"({
  "name": "Demo", "id": "ab12cd34",
  "items": [
    {"id": "i0", "name": "Panel", "type": "component", "width": 400, "height": 300,
     "controllers": [{"name": "show", "pages": ["a", "b"], "selected": 0}],
     "transitions": ["t0"],
     "children": [
       {"type": "loader", "name": "bg", "x": 0, "y": 0, "width": 400, "height": 300, "url": "ui://Demo/Logo", "fill": "scaleFree"},
       {"type": "text", "name": "label", "x": 10, "y": 10, "width": 100, "height": 20, "text": "hello", "group": "g"},
       {"type": "group", "name": "g"},
       {"type": "component", "src": "i1", "name": "ok", "x": 100, "y": 200, "width": 80, "height": 40},
       {"type": "component", "src": "Bar", "name": "bar", "value": 30}
     ]},
    {"id": "i1", "name": "Button", "type": "component", "extension": "button", "width": 60, "height": 30, "title": "OK",
     "children": [{"type": "image", "name": "bg", "src": "i3", "width": 60, "height": 30},
                  {"type": "text", "name": "title"}]},
    {"id": "i2", "name": "Bar", "type": "component", "extension": "progressBar", "width": 200, "height": 10, "max": 100,
     "children": [{"type": "graph", "name": "spark"}]},
    {"id": "i3", "name": "Logo", "type": "image", "file": "logo.png", "width": 32, "height": 16},
    {"id": "i4", "name": "Row", "type": "component", "width": 100, "height": 20}
  ]})";

// Packages, factory registrations, the root and the text converter are all shared by the whole
// process, so each test starts from a cleared state with only the Demo package loaded.
class UITreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UIPackage::RemoveAllPackages();
    UIObjectFactory::Clear();
    GRoot::inst().Reset();
    GTextField::textConverter = nullptr;
    // A fatal failure in SetUp makes the test framework skip the test body, so no test runs
    // without its package.
    ASSERT_TRUE(UIPackage::AddPackageFromDescription(kDescription));
  }
  void TearDown() override {
    UIPackage::RemoveAllPackages();
    UIObjectFactory::Clear();
    GRoot::inst().Reset();
    GTextField::textConverter = nullptr;
    // Tests install loaders that capture their local variables by reference. A loader left in
    // place would use dead variables when a later test calls it.
    UIPackage::descriptionLoader = nullptr;
    UIPackage::textureLoader = nullptr;
  }
};

TEST_F(UITreeTest, ADisposedHolderDestroysTheEngineObjectItShows) {
  // A screen that shows an effect through a graph holder and is then closed and disposed must
  // not leave the effect's object in the scene (a soft restart closes such screens every time).
  Engine::FrameDriver::Reset();
  Engine::FrameDriver driver;
  auto screen = std::dynamic_pointer_cast<GComponent>(UIPackage::CreateObject("Demo", "Panel"));
  ASSERT_TRUE(screen);
  // A Ref does not keep its object alive: it tests false once the object is destroyed, which is
  // what the checks at the end read.
  Engine::Ref<Engine::GameObject> effect = Engine::GameObject::Create("effect(Clone)");
  Engine::Ref<Engine::GameObject> kept = Engine::GameObject::Create("kept");
  auto holder = std::make_shared<GGraph>();
  holder->SetNativeObject(std::make_shared<GoWrapper>(effect));
  screen->AddChild(holder);
  auto bare = std::make_shared<GGraph>();  // a holder showing nothing
  screen->AddChild(bare);
  screen->Dispose();
  // The scene is checked only after one frame of 0.02 seconds has run, so the destruction may be
  // put off until then.
  driver.Step(0.02);
  EXPECT_FALSE(effect) << "the shown object went with its holder";
  EXPECT_TRUE(kept) << "nothing else was touched";
  Engine::FrameDriver::Reset();
}

TEST_F(UITreeTest, ItemsAreFoundByNameAndByIdUrls) {
  EXPECT_EQ(UIPackage::GetItemURL("Demo", "Panel"), "ui://ab12cd34i0");
  for (const char* url : {"ui://Demo/Panel", "ui://ab12cd34i0"}) {
    auto item = UIPackage::GetItemByURL(url);
    ASSERT_TRUE(item) << url;
    EXPECT_EQ(item->name, "Panel");
  }
  for (const char* url : {"ui://Demo/None", "ui://ab12cd34zz", "ui://Other/Panel", "Demo/Panel", "ui://"})
    EXPECT_FALSE(UIPackage::GetItemByURL(url)) << url;
  // Removal accepts the package id as well as the name, and it must end lookups by name too.
  UIPackage::RemovePackage("ab12cd34");  // by id
  EXPECT_FALSE(UIPackage::GetItemByURL("ui://Demo/Panel"));
}

TEST_F(UITreeTest, BadDescriptionsAreRefusedWithAReason) {
  // Each description has a single fault, paired with a fragment the error text must contain. The
  // full wording may change as long as the fragment stays.
  const std::pair<const char*, const char*> cases[] = {
      {"[1, 2]", "not a JSON object"},
      {R"({"name": "X", "id": "x1"})", "items"},
      {R"({"name": "X", "id": "x1", "items": [{"id": "a", "name": "A", "type": "movie"}]})", "unknown type"},
      {R"({"name": "X", "id": "x1", "items": [{"id": "a", "name": "A", "type": "image"}, {"id": "a", "name": "B", "type": "image"}]})", "twice"},
      {R"({"name": "X", "id": "x1", "items": [{"id": "a", "name": "A", "type": "component", "children": [{"type": "text3d"}]}]})", "unknown type"},
      {R"({"name": "X", "id": "x1", "items": [{"id": "a", "name": "A", "type": "component", "children": [{"type": "component", "src": "zz", "name": "c"}]}]})", "names no item"},
  };
  for (const auto& [text, reason] : cases) {
    std::string error;
    EXPECT_FALSE(UIPackage::AddPackageFromDescription(text, &error)) << text;
    EXPECT_NE(error.find(reason), std::string::npos) << text << " -> " << error;
  }
  // All but the first case use the name X, so finding nothing here shows that a refused
  // description leaves no half-loaded package behind.
  EXPECT_FALSE(UIPackage::GetByName("X"));
}

// Items that hold themselves, or multiply, end with an error instead of exhausting memory.
TEST_F(UITreeTest, LoopsAndBlowUpsInTheArtAreBounded) {
  // Loading accepts an item that holds itself, because the reference does name an existing item.
  // The limit applies when objects are created.
  ASSERT_TRUE(UIPackage::AddPackageFromDescription(R"({"name": "Loop", "id": "lp000001", "items": [
    {"id": "a", "name": "A", "type": "component", "children": [{"type": "component", "src": "a", "name": "again"}]}]})"));
  auto a = std::dynamic_pointer_cast<GComponent>(UIPackage::CreateObject("Loop", "A"));
  ASSERT_TRUE(a);
  int depth = 0;
  // The walk counts the outermost component as 1 and follows "again" inward. The component at
  // depth 32 has no such child, which ends the loop.
  for (auto c = a; c; c = std::dynamic_pointer_cast<GComponent>(c->GetChild("again"))) ++depth;
  EXPECT_EQ(depth, 32);
  std::string children;
  // With sixteen children at every level a depth limit alone would still allow far too many
  // objects, so this case needs a limit on the total number made as well.
  for (int i = 0; i < 16; ++i) children += std::string(i ? "," : "") + R"({"type": "component", "src": "n", "name": "c"})";
  ASSERT_TRUE(UIPackage::AddPackageFromDescription(R"({"name": "Wide", "id": "wd000001", "items": [
    {"id": "n", "name": "N", "type": "component", "children": [)" + children + "]}]}"));
  auto n = UIPackage::CreateObject("Wide", "N");  // 16^32 objects asked for
  ASSERT_TRUE(n);
  EXPECT_TRUE(UIPackage::CreateObject("Demo", "Panel")) << "the bound is per object made";
}

TEST_F(UITreeTest, AddPackageReadsThroughTheLoaderOnce) {
  int reads = 0;
  UIPackage::descriptionLoader = [&](const std::string& name) -> std::optional<std::string> {
    ++reads;
    if (name != "Demo2") return std::nullopt;
    return std::string(R"({"name": "Demo2", "id": "zz990011", "items": []})");
  };
  EXPECT_TRUE(UIPackage::AddPackage("Demo2"));
  // The package is already loaded, so this call succeeds without asking the loader again and the
  // read count stays at 1.
  EXPECT_TRUE(UIPackage::AddPackage("Demo2"));
  EXPECT_EQ(reads, 1);
  EXPECT_FALSE(UIPackage::AddPackage("Missing"));
  // The two are Demo from SetUp and Demo2. The failed "Missing" adds nothing.
  EXPECT_EQ(UIPackage::Count(), 2u);
}

TEST_F(UITreeTest, ComponentsAreBuiltWithTheirChildrenControllersAndTransitions) {
  Engine::Texture2D* made = nullptr;
  UIPackage::textureLoader = [&](const UIPackage& p, const std::string& file) {
    EXPECT_EQ(p.name(), "Demo");
    EXPECT_EQ(file, "logo.png");
    auto t = std::make_shared<Engine::Texture2D>(32, 16);
    made = t.get();
    return t;
  };
  auto panel = std::dynamic_pointer_cast<GComponent>(UIPackage::CreateObject("Demo", "Panel"));
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->width(), 400);
  // The group counts as a child of its own beside the loader, the text and the two components. Its
  // member "label" also stays a direct child of the panel.
  EXPECT_EQ(panel->numChildren(), 5);
  auto* bg = dynamic_cast<GLoader*>(panel->GetChild("bg").get());
  ASSERT_TRUE(bg);
  EXPECT_EQ(bg->fill, FillType::ScaleFree);
  ASSERT_TRUE(bg->texture());
  EXPECT_EQ(bg->texture()->nativeTexture().get(), made);
  auto* ok = dynamic_cast<GButton*>(panel->GetChild("ok").get());
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->title(), "OK");
  // The title "OK" is given on the Button item and must reach both the button's own property and
  // its child text named "title".
  EXPECT_EQ(dynamic_cast<GTextField*>(ok->GetChild("title").get())->text(), "OK");
  EXPECT_EQ(ok->width(), 80) << "the child's size over the item's";
  ASSERT_TRUE(dynamic_cast<GImage*>(ok->GetChild("bg").get()));
  EXPECT_EQ(dynamic_cast<GImage*>(ok->GetChild("bg").get())->texture.get(), bg->texture().get()) << "one texture per image item";
  std::vector<std::string> unloaded;
  UIPackage::textureUnloader = [&](const UIPackage& p, const std::string& file) { unloaded.push_back(p.name() + "/" + file); };
  // The package is removed while the panel is still alive, so the checks that follow also show
  // that built objects remain usable without it. The texture is in use in two places but is handed
  // back only once.
  UIPackage::RemovePackage("Demo");
  EXPECT_EQ(unloaded, (std::vector<std::string>{"Demo/logo.png"})) << "what was lent goes back once";
  // TearDown does not clear the unloader, and this one captures a local vector, so it has to be
  // taken out before the test returns.
  UIPackage::textureUnloader = nullptr;
  auto* bar = dynamic_cast<GProgressBar*>(panel->GetChild("bar").get());
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->value(), 30);
  ASSERT_TRUE(panel->GetController("show"));
  EXPECT_EQ(panel->GetController("show")->selectedPage(), "a");
  // The controller has two pages, so 0 and 1 are the valid indexes. 5 is dropped, not clamped to
  // 1.
  panel->GetController("show")->SetSelectedIndex(5);
  EXPECT_EQ(panel->GetController("show")->selectedIndex(), 0) << "an index outside the pages is ignored";
  ASSERT_TRUE(panel->GetTransition("t0"));
  EXPECT_FALSE(panel->GetTransition("t1"));
  EXPECT_EQ(panel->GetChild("label")->parent(), panel.get());
  // A group shows and hides its members.
  static_cast<GGroup*>(panel->GetChild("g").get())->SetVisible(false);
  EXPECT_FALSE(panel->GetChild("label")->visible());
}

// A binding class that looks its children up once the package has built it.
class Bound : public GComponent {
 public:
  // The lookup works only because the children already exist when this is called. In a constructor
  // GetChild would find nothing.
  void ConstructFromResource() override { label = std::dynamic_pointer_cast<GTextField>(GetChild("label")); }
  std::shared_ptr<GTextField> label;
};

TEST_F(UITreeTest, RegisteredClassesAreMadeForTheirItemUnderEitherUrl) {
  for (const char* url : {"ui://ab12cd34i0", "ui://Demo/Panel"}) {
    UIObjectFactory::Clear();
    // The class is registered under the id url in the first round and the name url in the second,
    // while the object is always created by name. Registrations must therefore match the item and
    // not the url text, and the Clear before keeps the first from serving the second.
    UIObjectFactory::SetPackageItemExtension(url, [] { return std::make_shared<Bound>(); });
    auto made = std::dynamic_pointer_cast<Bound>(UIPackage::CreateObjectFromURL("ui://Demo/Panel"));
    ASSERT_TRUE(made) << url;
    ASSERT_TRUE(made->label);
    EXPECT_EQ(made->label->text(), "hello");
  }
}

// A loader class that records the order of the calls the package makes.
class RecordingLoader : public GLoader {
 public:
  // The list is shared by all loaders of this class, because the factory makes the instances and
  // the test cannot hand each one its own log.
  static inline std::vector<std::string> calls;
  void LoadExternal() override {
    calls.push_back("load " + url());
    // Reporting a texture makes it the shown one, so the later FreeExternal receives it and logs "
    // shown".
    onExternalLoadSuccess(std::make_shared<NTexture>(std::make_shared<Engine::Texture2D>(4, 4)));
  }
  void FreeExternal(const std::shared_ptr<NTexture>& t) override { calls.push_back("free " + url() + (t ? " shown" : "")); }
  void ClearErrorState() override {
    calls.push_back("clear " + url());
    GLoader::ClearErrorState();
  }
};

TEST_F(UITreeTest, TheLoaderClassClearsTheOldUrlBeforeItLoadsTheNew) {
  // The loader extension is given by type name, so the type is registered under that name first.
  UIObjectFactory::RegisterType("Test.RecordingLoader", [] { return std::make_shared<RecordingLoader>(); });
  UIObjectFactory::SetLoaderExtension("Test.RecordingLoader");
  auto panel = std::dynamic_pointer_cast<GComponent>(UIPackage::CreateObject("Demo", "Panel"));
  auto loader = std::dynamic_pointer_cast<RecordingLoader>(panel->GetChild("bg"));
  ASSERT_TRUE(loader) << "every loader is of the loader class";
  // Building the panel has already set the loader's first url and may have logged calls, so the
  // log is emptied before the sequence under test.
  RecordingLoader::calls.clear();
  loader->SetUrl("tex/a");
  loader->SetUrl("tex/a");
  loader->SetUrl("tex/b");
  loader->SetUrl("ui://Demo/Logo");
  panel->Dispose();
  // During clear and free url() still returns the old value, which is why those entries carry it.
  // Setting "tex/a" a second time adds no entry, and returning to the package url frees "tex/b"
  // without an external load.
  const std::vector<std::string> expected = {"clear ui://Demo/Logo", "load tex/a", "clear tex/a", "free tex/a shown",
                                             "load tex/b", "clear tex/b", "free tex/b shown"};
  EXPECT_EQ(RecordingLoader::calls, expected) << "a package item is not freed as external";
  UIObjectFactory::Clear();
  EXPECT_FALSE(std::dynamic_pointer_cast<RecordingLoader>(UIObjectFactory::NewLoader()));
}

TEST_F(UITreeTest, TheBuiltInLoaderShowsAnErrorForAMissingOrExternalUrl) {
  auto loader = UIObjectFactory::NewLoader();
  loader->SetUrl("ui://Demo/Nothing");
  EXPECT_TRUE(loader->errorShown());
  // An item that is a component gets built inside the loader, and success has to remove the error
  // left by the previous url.
  loader->SetUrl("ui://Demo/Row");
  EXPECT_FALSE(loader->errorShown());
  ASSERT_TRUE(loader->component());
  EXPECT_EQ(loader->component()->packageItem->name, "Row");
  loader->SetUrl("textures/x");
  EXPECT_TRUE(loader->errorShown());
  // Moving to another url must also drop the component shown before, even when the new one fails
  // to load.
  EXPECT_FALSE(loader->component());
}

TEST_F(UITreeTest, TextsPassThroughTheConverter) {
  GTextField field;
  field.SetText("a");
  EXPECT_EQ(field.displayText(), "a");
  GTextField::textConverter = [](const std::string& t) { return "[" + t + "]"; };
  field.SetText("b");
  // Only the displayed text is converted. text() keeps what was set, so reading it and setting it
  // again does not convert twice.
  EXPECT_EQ(field.text(), "b");
  EXPECT_EQ(field.displayText(), "[b]");
}

TEST_F(UITreeTest, ATapGoesToTheTopmostObjectAndUpItsParents) {
  auto panel = std::dynamic_pointer_cast<GComponent>(UIPackage::CreateObject("Demo", "Panel"));
  GRoot::inst().AddChild(panel);
  // With the panel at 100, 100 the button at 100, 200 covers 200 to 280 across and 300 to 340
  // down, so the tap at 210, 310 falls inside it.
  panel->SetXY(100, 100);
  std::vector<std::string> heard;
  auto ok = std::dynamic_pointer_cast<GButton>(panel->GetChild("ok"));
  ok->onClick.Add([&] { heard.push_back("ok"); });
  panel->onClick.Add([&] { heard.push_back("panel"); });
  EXPECT_TRUE(Stage::Tap(210, 310));  // inside ok (100+100, 100+200), on its bg image
  EXPECT_EQ(heard, (std::vector<std::string>{"ok", "panel"}));
  heard.clear();
  EXPECT_TRUE(Stage::Tap(390, 120));  // only the panel's loader there
  EXPECT_EQ(heard, (std::vector<std::string>{"panel"}));
  heard.clear();
  EXPECT_FALSE(Stage::Tap(5, 5));
  // With the button hidden the same tap reaches the loader behind it, so the panel still hears the
  // click.
  ok->SetVisible(false);
  Stage::Tap(210, 310);
  EXPECT_EQ(heard, (std::vector<std::string>{"panel"})) << "hidden objects take no touches";
  // Down on one object and up on another is no tap.
  heard.clear();
  Stage::TouchBegin(390, 120);
  Stage::TouchEnd(5, 5);
  EXPECT_TRUE(heard.empty());
  // A click that disposes the whole screen ends the bubbling safely.
  ok->SetVisible(true);
  // Set replaces the listener that wrote to heard. The new one disposes the panel and drops the
  // test's pointer while the click is still on its way from button to panel, so the dispatch must
  // not rely on the tree staying intact.
  ok->onClick.Set([&] { panel->Dispose(); panel.reset(); });
  Stage::Tap(210, 310);
  EXPECT_EQ(GRoot::inst().numChildren(), 0);
}

TEST_F(UITreeTest, TreeEditsKeepOneParentAndRefuseCycles) {
  auto a = std::make_shared<GComponent>();
  auto b = std::make_shared<GComponent>();
  auto c = std::make_shared<GObject>();
  a->AddChild(b);
  b->AddChild(c);
  // Accepting this would close a ring of parents, so the call is ignored and b keeps only c.
  b->AddChild(a);  // a holds b
  EXPECT_EQ(b->numChildren(), 1);
  a->AddChild(c);  // moves
  EXPECT_EQ(b->numChildren(), 0);
  EXPECT_EQ(c->parent(), a.get());
  // c is already a child of a, behind b, so this call changes its position and does not add it
  // twice.
  a->AddChildAt(c, 0);
  EXPECT_EQ(a->GetChildIndex(*c), 0);
  // Disposal goes down the whole tree. The test's own pointers keep b and c in memory, so their
  // state can still be read.
  a->Dispose();
  EXPECT_TRUE(b->isDisposed());
  EXPECT_TRUE(c->isDisposed());
  EXPECT_EQ(c->parent(), nullptr);
  a->AddChild(std::make_shared<GObject>());
  EXPECT_EQ(a->numChildren(), 0) << "a disposed component takes no children";
}

TEST_F(UITreeTest, AListReusesPooledItems) {
  GList list;
  list.defaultItem = "ui://Demo/Row";
  std::vector<int> rendered;
  list.itemRenderer = [&](int i, const std::shared_ptr<GObject>&) { rendered.push_back(i); };
  list.SetNumItems(3);
  auto first = list.GetChildAt(0);
  list.SetNumItems(1);
  EXPECT_EQ(list.poolSize(), 2);
  list.SetNumItems(2);
  EXPECT_EQ(list.poolSize(), 1);
  EXPECT_EQ(list.GetChildAt(0), first);
  // Each SetNumItems call renders every remaining item from index 0: three items give 0, 1, 2,
  // shrinking to one gives 0, and growing to two gives 0, 1. The second of those comes from the
  // pool.
  EXPECT_EQ(rendered, (std::vector<int>{0, 1, 2, 0, 0, 1}));
}

TEST_F(UITreeTest, TheRootIsTheScreenInDesignUnits) {
  GRoot::inst().SetContentScaleFactor(540, 960, ScreenMatchMode::MatchWidthOrHeight);
  // The expected factor follows the screen width alone. A screen 1080 pixels wide, for example,
  // would give a factor of 2 and a root 540 units wide.
  EXPECT_FLOAT_EQ(GRoot::inst().contentScaleFactor(), float(Engine::Screen::width) / 540.f);
  EXPECT_FLOAT_EQ(GRoot::inst().width(), float(Engine::Screen::width) / GRoot::inst().contentScaleFactor());
  auto screen = std::make_shared<GComponent>();
  GRoot::inst().AddChild(screen);
  screen->MakeFullScreen();
  EXPECT_EQ(screen->width(), GRoot::inst().width());
  EXPECT_TRUE(screen->onStage());
  GRoot::inst().Reset();
  EXPECT_TRUE(screen->isDisposed());
}

}  // namespace
}  // namespace UIPackage

/*
 * Drives the loading screen of the update phase: its splash and effects, its progress bar and
 * tips, and the alerts that ask the player to retry or to update the app. The state is shared
 * through static members, with ins as the live screen; the setters do nothing while it is empty,
 * and changes to what is shown are announced through Changed. Open comes first and Close gives
 * back what Open and the effects loaded. When no screen can be built, Open sets noScreen_ and
 * retry alerts answer themselves after a delay. A generation counter tells a current retry alert
 * from a replaced or closed one.
 */
#include "hotupdate/HULoading.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/AppEntry.h"
#include "core/Log.h"
#include "hotupdate/GameVersion.h"
#include "hotupdate/GateConfig.h"
#include "hotupdate/HotUpdateBinder.h"
#include "hotupdate/LoadingTip.h"
#include "luaenv/XLuaEvent.h"
#include "platform/engine/Application.h"
#include "platform/engine/Component.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObjectTemplate.h"
#include "platform/engine/SkeletonAnimation.h"
#include "platform/engine/Texture2D.h"
#include "platform/engine/Transform.h"
#include "platform/ui/GRoot.h"
#include "platform/ui/UIPackage.h"
#include "resources/ResMgr.h"
#include "sdk/HVCustomServiceModule.h"
#include "sdk/InitSdk.h"
#include "sdk/LossTrack.h"
#include "sdk/SdkConfig.h"
#include "ui/FUIUtils.h"

namespace Halvorn {

namespace {

// The bare description below declares the same package name, so one name serves for finding,
// adding and removing either version.
const char* const kPackage = "HotUpdate";
// These paths are handed to GetAsset and later to ReleasePrefab, so both must see the same text.
const char* const kHero = "HotUpdateRes/Loading_Hero_01/Loading_Hero_02_Anim";
const char* const kRain = "HotUpdateRes/Loading_rain/Prefab/loading_rain0_hotupdate";
const char* const kSparkle = "HotUpdateRes/Loading_bar_particle_effect/loading_bar_particle_effect";

// The screen's children without art, for a build whose packaged files lack the package: the
// screen still opens and works, it only shows nothing.
const char* const kBareScreen =
R"({"name":"HotUpdate","id":"7j8fcjo5","items":[{"id":"tp5n0","name":"HotUpdate","type":"component")"
    R"(,"width":1080,"height":1920,"controllers":[{"name":"show","pages":["0","1"],"selected":0}],"tran)"
    R"(sitions":["load"],"children":[{"type":"loader","name":"_bg","x":0,"y":0,"width":1080,"height":19)"
    R"(20},{"type":"component","name":"_animPos","x":540,"y":1150,"width":0,"height":0},{"type":"loader)"
    R"(","name":"_monsterbg","x":140,"y":500,"width":800,"height":900},{"type":"image","name":"mask","x)"
    R"(":0,"y":1500,"width":1080,"height":420},{"type":"component","name":"_rain","x":0,"y":0,"width":1)"
    R"(080,"height":1920},{"type":"loader","name":"logo","x":290,"y":120,"width":500,"height":250},{"ty)"
    R"(pe":"component","name":"progressBar","x":90,"y":1680,"width":900,"height":30,"src":"n73yq"},{"ty)"
    R"(pe":"text","name":"txtUp","x":90,"y":1620,"width":900,"height":40,"visible":false},{"type":"text)"
    R"(","name":"textDown","x":90,"y":1730,"width":900,"height":40,"visible":false},{"type":"component")"
    R"(,"name":"gmBtn","x":980,"y":20,"width":80,"height":80,"src":"kuhtc"},{"type":"richtext","name":")"
    R"(_clickRule","x":90,"y":1840,"width":900,"height":40}]},{"id":"tp5n5","name":"Alert","type":"comp)"
    R"(onent","width":1080,"height":1920,"controllers":[{"name":"c1","pages":["0","1"],"selected":0}],")"
    R"(children":[{"type":"loader","name":"bgMask","x":0,"y":0,"width":1080,"height":1920},{"type":"ima)"
    R"(ge","name":"bg","x":140,"y":660,"width":800,"height":600},{"type":"text","name":"titleName","x":)"
    R"(190,"y":690,"width":700,"height":50,"text":"Tips"},{"type":"component","name":"btnClose","x":860)"
    R"(,"y":670,"width":60,"height":60,"src":"btn_close"},{"type":"component","name":"btnRight","x":560)"
    R"(,"y":1120,"width":300,"height":90,"src":"ap2qa"},{"type":"component","name":"btnLeft","x":220,"y)"
    R"(":1120,"width":300,"height":90,"src":"ap2qa"},{"type":"text","name":"content","x":190,"y":780,"w)"
    R"(idth":700,"height":300},{"type":"component","name":"btnNetWork","x":490,"y":1040,"width":100,"he)"
    R"(ight":60,"src":"glz7k"}]},{"id":"glz7j","name":"MainTain","type":"component","width":1080,"heigh)"
    R"(t":1920,"controllers":[{"name":"c1","pages":["0","1"],"selected":0}],"children":[{"type":"loader)"
    R"(","name":"bgMask","x":0,"y":0,"width":1080,"height":1920},{"type":"image","name":"bg","x":90,"y")"
    R"(:460,"width":900,"height":1000},{"type":"image","name":"bg01","x":120,"y":560,"width":840,"heigh)"
    R"(t":700},{"type":"text","name":"titleName","x":140,"y":490,"width":800,"height":50},{"type":"comp)"
    R"(onent","name":"btnClose","x":910,"y":470,"width":60,"height":60,"src":"btn_close"},{"type":"comp)"
    R"(onent","name":"btnRight","x":580,"y":1320,"width":300,"height":90,"src":"ap2qa"},{"type":"compon)"
    R"(ent","name":"btnLeft","x":200,"y":1320,"width":300,"height":90,"src":"ap2qa"},{"type":"component)"
    R"(","name":"content","x":140,"y":580,"width":800,"height":300,"src":"btn_text"},{"type":"group","n)"
    R"(ame":"_iconGroup","x":240,"y":1180,"width":600,"height":100},{"type":"component","name":"_btnIco)"
    R"(n1","x":240,"y":1180,"width":100,"height":100,"src":"glz7k","group":"_iconGroup"},{"type":"compo)"
    R"(nent","name":"_btnIcon2","x":490,"y":1180,"width":100,"height":100,"src":"glz7k","group":"_iconG)"
    R"(roup"},{"type":"component","name":"_btnIcon3","x":740,"y":1180,"width":100,"height":100,"src":"g)"
    R"(lz7k","group":"_iconGroup"},{"type":"text","name":"_residueText","x":140,"y":900,"width":400,"he)"
    R"(ight":40},{"type":"text","name":"_timeText","x":540,"y":900,"width":400,"height":40},{"type":"im)"
    R"(age","name":"line","x":140,"y":960,"width":800,"height":2},{"type":"image","name":"line1","x":14)"
    R"(0,"y":1040,"width":800,"height":2},{"type":"image","name":"line2","x":140,"y":1120,"width":800,")"
    R"(height":2},{"type":"text","name":"_descText","x":140,"y":980,"width":800,"height":120}]},{"id":")"
    R"(n73yq","name":"progressBar","type":"component","extension":"progressBar","width":900,"height":30)"
    R"(,"value":0,"max":100,"children":[{"type":"image","name":"bg01","x":0,"y":0,"width":900,"height":)"
    R"(30},{"type":"image","name":"bg02","x":0,"y":0,"width":900,"height":30},{"type":"graph","name":"_)"
    R"(graphSparking","x":0,"y":0,"width":60,"height":30},{"type":"graph","name":"_graphSparks","x":0,")"
    R"(y":0,"width":900,"height":30}]},{"id":"kuhtc","name":"btnGm","type":"component","extension":"but)"
    R"(ton","width":80,"height":80,"children":[{"type":"image","name":"bg","x":0,"y":0,"width":80,"heig)"
    R"(ht":80},{"type":"component","name":"_redPoint","x":56,"y":0,"width":24,"height":24,"src":"p9ke13)"
    R"(","visible":false}]},{"id":"glz7k","name":"btn_icon","type":"component","extension":"button","wi)"
    R"(dth":100,"height":100,"controllers":[{"name":"size","pages":["small","big"],"selected":0}],"chil)"
    R"(dren":[{"type":"image","name":"bg","x":0,"y":0,"width":100,"height":100}]},{"id":"ap2qa","name":)"
    R"("btn_loading","type":"component","extension":"button","width":300,"height":90,"controllers":[{"n)"
    R"(ame":"color","pages":["yellow","blue"],"selected":0}]},{"id":"p9ke13","name":"red_point","type":)"
    R"("component","extension":"button","width":24,"height":24,"children":[{"type":"loader","name":"bg")"
    R"(,"x":0,"y":0,"width":24,"height":24}]},{"id":"btn_close","name":"btn_close","type":"component",")"
    R"(extension":"button","width":60,"height":60},{"id":"btn_text","name":"btn_text","type":"component)"
    R"(","extension":"button","width":800,"height":300}]})";

void NotifyChanged() {
  if (HULoading::Changed) HULoading::Changed();
}

// Scale -1 flips the object and the centred pivot keeps it in place; about the left edge it would
// land beside its old position. The values are set, not toggled, so a repeated Open does not flip
// it back.
void Mirror(UIPackage::GObject* o) {
  if (!o) return;
  o->SetScaleX(-1);
  o->SetPivotX(0.5f);
}

// The package added (again after a Close removed it), with its bindings registered once.
bool EnsurePackage() {
  // The hero template carries a skeletal animation; its class is known before the first instance.
  static const bool skeletonKnown = [] {
    Engine::ComponentRegistry::Register<Engine::SkeletonAnimation>(Engine::SkeletonAnimation::TypeName);
    return true;
  }();
  (void)skeletonKnown;
  // Guards the bindings only. It stays true after Close, and whether the package itself is present
  // is asked below each time.
  if (!HULoading::packageAdded) {
    HotUpdate::HotUpdateBinder::BindAll();
    HULoading::packageAdded = true;
  }
  if (UIPackage::UIPackage::GetByName(kPackage)) return true;
  // The packaged files are tried only when a description loader is installed; otherwise the bare
  // description is used at once.
  if (UIPackage::UIPackage::descriptionLoader && UIPackage::UIPackage::AddPackage(kPackage)) return true;
  Log::Warning("HULoading: the UI package HotUpdate is not packaged; the screen is bare");
  // Only a failure of this last resort makes the result false, which Open turns into the mode
  // without a screen.
  return UIPackage::UIPackage::AddPackageFromDescription(kBareScreen) != nullptr;
}

// A template instance shown through a new graph holder at (0, 0); null when it does not load.
std::shared_ptr<UIPackage::GGraph> ShowTemplate(const char* name, std::vector<std::string>& loaded,
                                                Engine::Ref<Engine::GameObject>& instance) {
  auto tpl = ResMgr::Instance().GetAsset<Engine::GameObjectTemplate>(name, LoadQueuePriority::Normal, false);
  if (!tpl) return nullptr;
  // Recorded before the instance is made, so ReleaseLoaded gives the asset back even if
  // Instantiate yields nothing.
  loaded.push_back(name);
  instance = tpl->Instantiate();
  if (!instance) return nullptr;
  auto holder = std::make_shared<UIPackage::GGraph>();
  holder->SetXY(0, 0);
  holder->SetNativeObject(std::make_shared<UIPackage::GoWrapper>(instance));
  return holder;
}

}  // namespace

void HULoading::Open() {
  // Counts calls, including those that find the screen open or fail to build one.
  ++openCount_;
  auto& root = UIPackage::GRoot::inst();
  // A second Open keeps the screen with its texts, progress and alerts, and only mirrors the two
  // pictures again for a right-to-left root.
  if (ins) {
    if (root.rightToLeft()) {
      Mirror(ins->m__bg.get());
      Mirror(ins->m_logo.get());
    }
    return;
  }
  const char* why = nullptr;
  std::shared_ptr<HotUpdate::UI_HotUpdate> screen;
  if (!EnsurePackage())
    why = "the UI package HotUpdate cannot be read";
  else if (!(screen = HotUpdate::UI_HotUpdate::CreateInstance()))
    why = "the package HotUpdate has no usable screen component";
  if (why) {
    // ins stays empty here, so the progress and tip setters do nothing and the update runs on
    // unseen.
    noScreen_ = true;
    Log::Error("HULoading: no loading screen is shown: {0}; the update goes on without it, and each retry alert is "
               "answered Retry after {1} s",
               std::string(why), std::to_string(static_cast<int>(NoScreenRetrySeconds)));
    return;
  }
  noScreen_ = false;
  const std::string language = LoadingTip::GetUserLanguage();
  // Must be set before UpdateSplash, which returns at once without a screen.
  ins = screen;
  if (language == "ar") {
    root.SetRightToLeft(true);
    root.SetMirror(true);
    Mirror(ins->m_logo.get());
    Mirror(ins->m__bg.get());
  }
  root.AddChild(ins);
  UpdateSplash();
  ins->MakeFullScreen();
  // Each new screen reports its progress steps afresh.
  reported.clear();

  if (auto gm = ins->m_gmBtn) {
    gm->onClick.Add([] { halvornsdk::InitSdk::CustomServiceModule().ShowConversation(); });
    // Places the button 20 units from the right edge: with a root 1080 wide and a button 80 wide,
    // x is 960.
    gm->SetXY(root.width() - gm->width() - 20, 20);
  }
  if (ins->m_logo) ins->m_logo->SetUrl(std::string("ui://HotUpdate/LOGO_") + halvornsdk::SdkConfig::ResourcesMark().value_or(""));
  const bool vn = halvornsdk::SdkConfig::IsVNChannel();
  // The effects need a component to run the coroutine on; without an app or a host the screen
  // stays up without them.
  if (!vn)
    if (auto* app = AppEntry::Current())
      if (auto* host = app->RoutineHost()) host->StartCoroutine(PlayLoadEffect());
  if (ins->m__monsterbg) ins->m__monsterbg->onClick.Add([] { XLuaEvent::CallEvent("ReAuth", std::string("Login")); });
  // The VN channel hides the rule text and switches the show controller to page 1; other channels
  // show the privacy tip and open the policy on a tap.
  if (auto rule = ins->m__clickRule) {
    if (vn) {
      rule->SetVisible(false);
      if (auto* show = ins->GetController("show")) show->SetSelectedIndex(1);
    } else {
      rule->SetVisible(true);
      rule->SetText(LoadingTip::GetTip("privacy_policy"));
      rule->onClick.Add([] { halvornsdk::InitSdk::CustomServiceModule().ShowPrivatePolicy(); });
    }
  }
  NotifyChanged();
}

void HULoading::UpdateSplash() {
  if (!ins) return;
  const std::string name = halvornsdk::SdkConfig::IsVNChannel() ? "HotUpdateRes/bg_vn" : "HotUpdateRes/bg";
  auto texture = ResMgr::Instance().GetAsset<Engine::Texture2D>(name, LoadQueuePriority::Normal, false);
  // A splash that does not load leaves the former picture and its reference as they were.
  if (!texture) return;
  // One reference is kept for the screen, whatever the number of splashes shown.
  if (splashTexture_ == name) ResMgr::Instance().ReleaseTexture(name, 1u);
  else if (!splashTexture_.empty()) ResMgr::Instance().ReleaseTexture(splashTexture_, 1u);
  // Remembered even if the screen has no _bg loader, so that ReleaseLoaded can return the
  // reference taken above.
  splashTexture_ = name;
  if (ins->m__bg) ins->m__bg->SetTexture(std::make_shared<UIPackage::NTexture>(texture, UIPackage::DestroyMethod::Custom));
}

// Adds hero and rain first and the sparkle after a yield. Each part is optional: a template that
// does not load is skipped and the others still appear.
Engine::Routine HULoading::PlayLoadEffect() {
  if (ins) {
    Engine::Ref<Engine::GameObject> hero;
    if (auto holder = ShowTemplate(kHero, loadedTemplates_, hero)) {
      // Kept so that Close can destroy the instance before its prefab is released.
      _spineObj = hero;
      // Grows slowly with the screen height: 1334 gives 72.96 * 0.49, about 35.75, and 1920 gives
      // about 37.02.
      const float scale =
          static_cast<float>(((Engine::Screen::height - 1334) * 0.0044197952 + 72.96) * 0.49);
      hero->transform()->SetLocalScale(Engine::Vector3(scale, scale, scale));
      if (auto* skeleton = hero->GetComponentInChildren<Engine::SkeletonAnimation>())
        skeleton->AnimationState.SetAnimation(0, "idle", true);
      if (ins->m__animPos) ins->m__animPos->AddChild(holder);
    }
    Engine::Ref<Engine::GameObject> rain;
    if (auto holder = ShowTemplate(kRain, loadedTemplates_, rain)) {
      rain->transform()->SetLocalScale(Engine::Vector3(1, 1, 1));
      rain->transform()->SetLocalPosition(Engine::Vector3(0, 0, 0));
      // The index is a depth among the screen's children: in the bare layout, 4 puts the rain
      // right after the mask and before _rain and the logo. Reordering the children changes what
      // covers it.
      ins->AddChildAt(holder, 4);
    }
  }
  co_yield Engine::WaitForSeconds(0);
  // Close may have run during the yield, so the screen is checked again before it is used.
  if (ins) {
    Engine::Ref<Engine::GameObject> sparkle;
    auto holder = ShowTemplate(kSparkle, loadedTemplates_, sparkle);
    if (holder && sparkle) {
      _effObj = sparkle;
      // The bar already has a graph at the right place, so only the native object is handed over
      // and the temporary holder is dropped.
      if (ins->m_progressBar && ins->m_progressBar->m__graphSparking)
        ins->m_progressBar->m__graphSparking->SetNativeObject(holder->nativeObject());
    }
  }
}

// Returns one reference per recorded load; a template loaded twice is listed twice and released
// twice. The records are cleared, so a second call releases nothing.
void HULoading::ReleaseLoaded() {
  if (!splashTexture_.empty()) ResMgr::Instance().ReleaseTexture(splashTexture_, 1u);
  splashTexture_.clear();
  for (const auto& name : loadedTemplates_) ResMgr::Instance().ReleasePrefab(name, 1u);
  loadedTemplates_.clear();
}

void HULoading::Close() {
  noScreen_ = false;  // the game is entered: nothing is retried on a screen's behalf
  // Closing twice is harmless: everything below belongs to an open screen.
  if (!ins) return;
  // The instances are destroyed before ReleaseLoaded gives back the templates they were made from.
  for (auto* obj : {&_effObj, &_spineObj}) {
    if (*obj) Engine::Object::Destroy(*obj);
    *obj = {};
  }
  ReleaseLoaded();
  // Alerts are children of the root, not of the screen, so disposing the screen would leave them
  // standing.
  RemoveAlert(retryAlert_);
  RemoveAlert(updateAlert_);
  // Makes a tap handler still held somewhere do nothing, and ends a coroutine waiting in
  // AlertRetryEnumerator.
  ++retryGeneration_;
  // ins is emptied before the disposal, so code that runs during it already sees the screen as
  // closed.
  auto screen = std::move(ins);
  ins.reset();
  screen->RemoveFromParent();
  screen->Dispose();
  reported.clear();
  // The next Open adds the package again through EnsurePackage.
  UIPackage::UIPackage::RemovePackage(kPackage);
  NotifyChanged();
}

// Takes a key that LoadingTip turns into text, while SetLoadingTipUp shows its argument as it is.
// Both also make their field visible, since it may start hidden.
void HULoading::SetLoadingTip(const std::string& tipKey) {
  if (!ins || !ins->m_textDown) return;
  ins->m_textDown->SetText(LoadingTip::GetTip(tipKey));
  ins->m_textDown->SetVisible(true);
  NotifyChanged();
}

void HULoading::SetLoadingTipUp(const std::string& text) {
  if (!ins || !ins->m_txtUp) return;
  ins->m_txtUp->SetText(text);
  ins->m_txtUp->SetVisible(true);
  NotifyChanged();
}

namespace {
// Lua may pass any number: outside 0..1 a fraction reads as its nearest end, NaN as 0.
double Clamped(double fraction) { return std::isnan(fraction) ? 0.0 : std::clamp(fraction, 0.0, 1.0); }
}  // namespace

void HULoading::setProgress(double fraction) {
  if (!ins || !ins->m_progressBar) return;
  // Callers pass a fraction and the bar counts to 100: 0.25 becomes 25, and 1.7 is held at 100.
  ins->m_progressBar->SetValue(Clamped(fraction) * 100.0);
  ins->m_progressBar->SetVisible(true);
  NotifyChanged();
}

namespace {
// Gives the getters that return a reference something lasting to refer to when there is no screen
// or alert.
const std::string kNone;
}  // namespace

// The reference points into the live text field, so copy the text if it must outlast the screen.
const std::string& HULoading::LoadingTip() { return ins && ins->m_textDown ? ins->m_textDown->text() : kNone; }
const std::string& HULoading::LoadingTipUp() { return ins && ins->m_txtUp ? ins->m_txtUp->text() : kNone; }
double HULoading::Progress() { return ins && ins->m_progressBar ? ins->m_progressBar->value() : 0; }

namespace {
// done of total as a fraction; nothing left to do when there is no total.
double Fraction(double done, double total) { return total > 0 ? done / total : 1.0; }
}  // namespace

void HULoading::SetLoadingPercent(float percent, int64_t finishedSize, int64_t totalSize) {
  if (!ins) return;
  // White devices see the sizes, others the percentage; the bar follows percent in both cases.
  const std::string label = GameVersion::IsWhiteDevice
                                ? formatSize(static_cast<float>(finishedSize), static_cast<float>(totalSize))
                                : formatPercent(percent);
  setProgress(percent);
  SetLoadingTipUp("updating " + label);
  // Only the download reports its steps; transfer and file check move the same bar without
  // reporting.
  reportProgress(reported, percent);
}

// 3 of 4 sets the bar to 75 and shows "transfer 3/4"; a total of 0 fills the bar.
void HULoading::SetTransferPercent(int32_t transferred, int32_t total) {
  if (!ins) return;
  setProgress(Fraction(transferred, total));
  SetLoadingTipUp("transfer " + std::to_string(transferred) + "/" + std::to_string(total));
}

void HULoading::SetFileCheckPercent(int32_t done, int32_t total) {
  if (!ins) return;
  const double fraction = Fraction(done, total);
  setProgress(fraction);
  // The label is rounded down, so 199 of 200 files reads 99% while the bar stands at 99.5.
  SetLoadingTipUp("checking " + formatPercent(static_cast<float>(fraction)));
}

// Builds an alert covering the root, with title and content set. The caller wires the buttons and
// keeps the pointer in retryAlert_ or updateAlert_, where Close and CurrentAlert look for it. Null
// when the component cannot be created.
std::shared_ptr<HotUpdate::UI_Alert> HULoading::NewAlert(const std::string& content) {
  auto alert = HotUpdate::UI_Alert::CreateInstance();
  if (!alert) return nullptr;
  auto& root = UIPackage::GRoot::inst();
  alert->SetSize(root.width(), root.height());
  root.AddChild(alert);
  if (alert->m_titleName) alert->m_titleName->SetText("Tips");
  if (alert->m_content) alert->m_content->SetText(content);
  if (alert->m_btnClose) alert->m_btnClose->SetEnabled(true);
  return alert;
}

void HULoading::RemoveAlert(std::shared_ptr<HotUpdate::UI_Alert>& alert) {
  if (!alert) return;
  // The caller's member is emptied before the disposal, so nothing reached from Dispose finds a
  // half-removed alert there.
  auto gone = std::move(alert);
  alert.reset();
  gone->Dispose();
}

namespace {

// Without a screen nobody can tap: Retry, the player's only way on, is chosen for them (logged).
bool AnsweredRetryWithoutScreen(const std::string& tips) {
  if (HULoading::IsOpen() || !HULoading::WithoutScreen()) return false;
  Log::Warning("AlertRetry without a loading screen, answered Retry: {0}", tips);
  return true;
}

Engine::Routine AnswerRetryLater(std::function<void()> callback) {
  // Real time is used so that a paused or slowed game clock cannot hold up the retry.
  co_yield Engine::WaitForSecondsRealtime(HULoading::NoScreenRetrySeconds);
  if (callback) callback();
}

}  // namespace

// Shows the retry alert and returns at once; the callback runs on the tap, or after the delay when
// there is no screen. A newer call takes over the same alert, and the earlier callback is then
// never run.
void HULoading::AlertRetry(const std::string& tips, std::function<void()> callback) {
  if (AnsweredRetryWithoutScreen(tips)) {
    AppEntry* app = AppEntry::Current();
    Engine::Component* host = app ? app->RoutineHost() : nullptr;
    if (host)
      host->StartCoroutine(AnswerRetryLater(std::move(callback)));
    else
      Log::Error("AlertRetry: no app component to retry on");
    return;
  }
  if (!ins) return;
  Log::Info("AlertRetry");
  if (!retryAlert_ || retryAlert_->isDisposed()) retryAlert_ = NewAlert(tips);
  if (!retryAlert_) return;
  auto& alert = *retryAlert_;
  // Needed for an alert that is being reused, which still shows the previous text.
  if (alert.m_content) alert.m_content->SetText(tips);
  // If this alert is number 5 and another call makes it 6, a handler that captured 5 no longer
  // matches and returns.
  const int generation = ++retryGeneration_;
  auto answer = [generation, callback = std::move(callback)] {
    if (generation != retryGeneration_) return;  // a stale tap on a replaced alert
    ++retryGeneration_;
    RemoveAlert(retryAlert_);
    NotifyChanged();
    // Runs last, with the old alert already gone, so a retry that fails at once can put up a new
    // one.
    if (callback) callback();
  };
  if (alert.m_btnLeft) {
    alert.m_btnLeft->SetTitle("Retry");
    alert.m_btnLeft->onClick.Set(answer);
  }
  // Closing the alert counts as Retry too, so the player cannot dismiss it and be left waiting.
  if (alert.m_btnClose) alert.m_btnClose->onClick.Set(answer);
  if (alert.m_btnRight) {
    alert.m_btnRight->SetTitle("Contact GM");
    // Contacting support leaves the alert open, so Retry can still be chosen afterwards.
    alert.m_btnRight->onClick.Set([] { halvornsdk::InitSdk::CustomServiceModule().ShowConversation(); });
  }
  if (alert.m_btnNetWork) alert.m_btnNetWork->SetVisible(false);
  NotifyChanged();
}

// The coroutine form of AlertRetry: it waits for the answer and then runs the callback's routine
// to its end. The arguments are taken by value because they must live across the yields.
Engine::Routine HULoading::AlertRetryEnumerator(std::string tips, std::function<Engine::Routine()> callback) {
  if (AnsweredRetryWithoutScreen(tips)) {
    co_yield Engine::WaitForSecondsRealtime(NoScreenRetrySeconds);
    if (callback) co_yield callback();
    co_return;
  }
  if (!ins) co_return;
  // Shared between this coroutine and the tap handler, so the flag stays valid whichever of them
  // ends first.
  auto answered = std::make_shared<bool>(false);
  AlertRetry(tips, [answered] { *answered = true; });
  // Read after AlertRetry, which raises the counter; an earlier value would differ on the first
  // pass and end the wait at once.
  const int mine = retryGeneration_;
  // The flag is tested before the generation because a tap raises the counter as well; the other
  // way round, an answered alert would look replaced.
  while (!*answered) {
    // Closed under the alert, or the alert now answers a later call: nobody answers this one.
    if (!ins || retryGeneration_ != mine) co_return;
    co_yield nullptr;
  }
  if (callback) co_yield callback();
}

// Has its own alert beside the retry one and needs no generation, as its handlers hold no callback
// that could go stale. Tapping Update does not remove it; it stays until Close.
void HULoading::AlertUpdateApp() {
  if (!ins) return;
  Log::Info("CheckUpdate: UpdateApp");
  if (!updateAlert_ || updateAlert_->isDisposed()) updateAlert_ = NewAlert("Go to update app!");
  if (!updateAlert_) return;
  auto& alert = *updateAlert_;
  if (alert.m_content) alert.m_content->SetText("Go to update app!");
  if (alert.m_btnLeft) {
    alert.m_btnLeft->SetTitle("Update");
    alert.m_btnLeft->onClick.Set([] {
      std::optional<std::string> store;
      // The store page is looked up at the tap, which may be the first query to load the
      // configuration and so may throw.
      try {
        store = GateConfig::GetValue("GPStore");
      } catch (const std::exception& e) {
        // A tap must not take the app down: without a readable gate configuration there is no store page.
        Log::Error(std::string("AlertUpdateApp: no store page: ") + e.what());
        return;
      }
      halvornsdk::InitSdk::OpenBrowser(store.value_or(""));
    });
  }
  if (alert.m_btnRight) {
    alert.m_btnRight->SetTitle("Contact GM");
    alert.m_btnRight->onClick.Set([] { halvornsdk::InitSdk::CustomServiceModule().ShowConversation(); });
  }
  // Closing this alert quits the game instead of letting an outdated app continue.
  if (alert.m_btnClose) alert.m_btnClose->onClick.Set([] { UI::FUIUtils::QuitGame(); });
  NotifyChanged();
}

std::shared_ptr<HotUpdate::UI_Alert> HULoading::CurrentAlert() {
  const auto& children = UIPackage::GRoot::inst().children();
  // Walks from the last child back, so the topmost alert is found when both are up. The extra null
  // test keeps an empty child from matching an empty alert pointer.
  for (auto it = children.rbegin(); it != children.rend(); ++it)
    if ((*it == retryAlert_ || *it == updateAlert_) && *it) return std::static_pointer_cast<HotUpdate::UI_Alert>(*it);
  return nullptr;
}

const std::string& HULoading::AlertContent() {
  auto alert = CurrentAlert();
  return alert && alert->m_content ? alert->m_content->text() : kNone;
}

// Clicks through the button's own handlers, as a tap would. False when no alert is up, the child
// does not exist or it is hidden, as btnNetWork is on a retry alert.
bool HULoading::ClickAlertButton(const std::string& childName) {
  auto alert = CurrentAlert();
  if (!alert) return false;
  auto button = alert->GetChild(childName);
  if (!button || !button->visible()) return false;
  return button->DispatchClick();
}

std::string HULoading::formatPercent(float percent) {
  // Rounds down, so 0.999 reads 99% and 100% appears only at the full value; NaN reads 0%.
  return std::to_string(static_cast<int>(std::floor(Clamped(percent) * 100.0))) + "%";
}

// The total picks the unit for both numbers: 524288 of 2097152 gives "0.50M/2.00M". The limits are
// strict, so a total of exactly 1048576 reads 1024.00K.
std::string HULoading::formatSize(float download, float total) {
  const char* unit = "B";
  double d = download, t = total;
  if (total > 1048576) {
    unit = "M";
    d /= 1048576;
    t /= 1048576;
  } else if (total > 1024) {
    unit = "K";
    d /= 1024;
    t /= 1024;
  }
  char text[96];
  std::snprintf(text, sizeof text, "%.2f%s/%.2f%s", d, unit, t, unit);
  return text;
}

void HULoading::reportProgress(std::map<int32_t, bool>& reported, float progress) {
  // Clamped, a key is one of 0, 10, ..., 100, so each is reported once per opening.
  const auto key = static_cast<int32_t>(std::floor(Clamped(progress) * 10.0)) * 10;
  if (reported.count(key)) return;
  reported[key] = true;
  halvornsdk::LossTrack::Add("resource_update_" + std::to_string(key) + "per", "2");
}

void HULoading::ResetForTests() {
  // Returns early when no screen is open, so the lines below repeat its cleanup for alerts, assets
  // and the package that could remain without one. The generation counter is not reset and only
  // grows, so old handlers stay stale.
  Close();
  RemoveAlert(retryAlert_);
  RemoveAlert(updateAlert_);
  ReleaseLoaded();
  packageAdded = false;
  noScreen_ = false;
  openCount_ = 0;
  reported.clear();
  UIPackage::UIPackage::RemovePackage(kPackage);
  LoadingTip::ResetForTests();
}

}  // namespace Halvorn

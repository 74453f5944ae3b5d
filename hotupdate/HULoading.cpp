#include "hotupdate/HULoading.h"

#include <cmath>
#include <cstdio>

#include "core/Log.h"
#include "hotupdate/LoadingTip.h"
#include "platform/ui/UIPackage.h"
#include "sdk/LossTrack.h"

namespace Halvorn {

namespace {
const char* const kPackage = "HotUpdate";
void NotifyChanged() {
  if (HULoading::Changed) HULoading::Changed();
}
}  // namespace

void HULoading::Open() {
  ++openCount_;
  if (open_) return;  // already on screen: only the logo's mirroring would be re-applied
  if (!packageAdded) {
    UIPackage::UIPackage::AddPackage(kPackage);
    packageAdded = true;
  }
  open_ = true;
  reported.clear();
  NotifyChanged();
}

void HULoading::Close() {
  if (!open_) return;
  open_ = false;
  tip_.clear();
  tipUp_.clear();
  progress_ = 0;
  reported.clear();
  alertContent_.clear();
  alertButtons_.clear();
  UIPackage::UIPackage::RemovePackage(kPackage);
  NotifyChanged();
}

void HULoading::SetLoadingTip(const std::string& tipKey) {
  if (!open_) return;
  tip_ = LoadingTip::GetTip(tipKey);
  NotifyChanged();
}

void HULoading::SetLoadingTipUp(const std::string& text) {
  if (!open_) return;
  tipUp_ = text;
  NotifyChanged();
}

void HULoading::setProgress(double fraction) {
  if (!open_) return;
  progress_ = fraction * 100.0;
  NotifyChanged();
}

namespace {
// done of total as a fraction; nothing left to do when there is no total.
double Fraction(double done, double total) { return total > 0 ? done / total : 1.0; }
}  // namespace

void HULoading::SetLoadingPercent(float percent, int64_t, int64_t) {
  if (!open_) return;
  setProgress(percent);
  SetLoadingTipUp("updating " + formatPercent(percent));
  reportProgress(reported, percent);
}

void HULoading::SetTransferPercent(int32_t transferred, int32_t total) {
  if (!open_) return;
  setProgress(Fraction(transferred, total));
  SetLoadingTipUp("transfer " + std::to_string(transferred) + "/" + std::to_string(total));
}

void HULoading::SetFileCheckPercent(int32_t done, int32_t total) {
  if (!open_) return;
  const double fraction = Fraction(done, total);
  setProgress(fraction);
  SetLoadingTipUp("checking " + formatPercent(static_cast<float>(fraction)));
}

void HULoading::AlertRetry(const std::string& tips, std::function<void()> callback) {
  if (!open_) return;
  Log::Info("AlertRetry");
  alertContent_ = tips;
  auto answer = [callback = std::move(callback)] {
    alertContent_.clear();
    alertButtons_.clear();
    NotifyChanged();
    if (callback) callback();
  };
  alertButtons_ = {{"btnLeft", answer}, {"btnClose", answer}, {"btnRight", [] {}}};
  NotifyChanged();
}

Engine::Routine HULoading::AlertRetryEnumerator(std::string tips, std::function<Engine::Routine()> callback) {
  if (!open_) co_return;
  auto answered = std::make_shared<bool>(false);
  AlertRetry(tips, [answered] { *answered = true; });
  while (!*answered) {
    if (!open_) co_return;  // closed under the alert: nobody can answer any more
    co_yield nullptr;
  }
  if (callback) co_yield callback();
}

void HULoading::AlertUpdateApp() {
  if (!open_) return;
  Log::Info("CheckUpdate: UpdateApp");
  alertContent_ = "Go to update app!";
  alertButtons_ = {{"btnLeft", [] {}}, {"btnRight", [] {}}, {"btnClose", [] {}}};
  NotifyChanged();
}

bool HULoading::ClickAlertButton(const std::string& childName) {
  auto it = alertButtons_.find(childName);
  if (it == alertButtons_.end()) return false;
  auto action = it->second;  // the action may clear the buttons
  action();
  return true;
}

std::string HULoading::formatPercent(float percent) {
  return std::to_string(static_cast<int64_t>(std::floor(static_cast<double>(percent) * 100.0))) + "%";
}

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
  const auto key = static_cast<int32_t>(std::floor(static_cast<double>(progress) * 10.0)) * 10;
  if (key <= 100) {
    if (reported.count(key)) return;
    reported[key] = true;
    halvornsdk::LossTrack::Add("resource_update_" + std::to_string(key) + "per", "2");
  } else if (!reported.count(100)) {
    halvornsdk::LossTrack::Add("resource_update_100per", "2");
  }
}

void HULoading::ResetForTests() {
  packageAdded = false;
  open_ = false;
  tip_.clear();
  tipUp_.clear();
  progress_ = 0;
  openCount_ = 0;
  reported.clear();
  alertContent_.clear();
  alertButtons_.clear();
  LoadingTip::ResetForTests();
}

}  // namespace Halvorn

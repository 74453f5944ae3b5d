#include "hotupdate/HULoading.h"

#include "platform/ui/UIPackageRegistry.h"

namespace Halvorn {

namespace {
const char* const kPackage = "HotUpdate";
}

void HULoading::Open() {
  ++openCount_;
  if (open_) return;  // already on screen: only the logo's mirroring would be re-applied
  if (!packageAdded) {
    UIPackage::UIPackageRegistry::AddPackage(kPackage);
    packageAdded = true;
  }
  open_ = true;
}

void HULoading::Close() {
  if (!open_) return;
  open_ = false;
  tip_.clear();
  progress_ = 0;
  UIPackage::UIPackageRegistry::RemovePackage(kPackage);
}

void HULoading::SetLoadingTip(const std::string& tipKey) {
  if (open_) tip_ = tipKey;
}

void HULoading::setProgress(double fraction) {
  if (open_) progress_ = fraction * 100.0;
}

void HULoading::ResetForTests() {
  packageAdded = false;
  open_ = false;
  tip_.clear();
  progress_ = 0;
  openCount_ = 0;
}

}  // namespace Halvorn

/*
 * Registers, for each binding class of the package, a factory under the class's own URL, so the UI
 * library creates that class for the item.
 */
#include "hotupdate/HotUpdateBinder.h"

#include "hotupdate/UI_Alert.h"
#include "hotupdate/UI_HotUpdate.h"
#include "hotupdate/UI_MainTain.h"
#include "platform/ui/UIObjectFactory.h"

namespace HotUpdate {

namespace {
template <class T>
void Bind() {
  // The factory captures nothing and makes a new object on each call.
  UIPackage::UIObjectFactory::SetPackageItemExtension(T::URL, [] { return std::make_shared<T>(); });
}
}  // namespace

void HotUpdateBinder::BindAll() {
  Bind<UI_HotUpdate>();
  Bind<UI_Alert>();
  Bind<UI_MainTain>();
  Bind<UI_progressBar>();
  Bind<UI_btnGm>();
  Bind<UI_btn_icon>();
  Bind<UI_btn_loading>();
  Bind<UI_red_point>();
}

}  // namespace HotUpdate

/*
 * Turns a url into a texture or a component. SetUrl clears the old content, then LoadContent
 * branches to the package or to LoadExternal, whose overrides report back through
 * onExternalLoadSuccess or onExternalLoadFailed. The fields contentItem_, external_ and url_
 * together decide whether a texture must be given back through FreeExternal or merely released.
 */
#include "platform/ui/GLoader.h"

#include <algorithm>

#include "platform/ui/UIPackage.h"

namespace UIPackage {

void GLoader::SetUrl(const std::string& value) {
  if (value == url_) return;
  ClearContent();
  url_ = value;
  LoadContent();
}

void GLoader::SetTexture(std::shared_ptr<NTexture> texture) {
  SetUrl("");
  texture_ = std::move(texture);
  // With external_ false and the url empty, a later clear drops this texture without calling
  // FreeExternal.
  external_ = false;
  if (texture_) UpdateLayout(static_cast<float>(texture_->width()), static_cast<float>(texture_->height()));
}

void GLoader::ClearContent() {
  ClearErrorState();
  // The second test catches an external url with no texture yet, so an override can cancel its
  // wait. It reads contentItem_ and must run before the reset below. Package textures skip this
  // call, since the default FreeExternal disposes what it gets.
  if (external_ || (!contentItem_ && !url_.empty())) FreeExternal(texture_);
  texture_.reset();
  external_ = false;
  contentItem_.reset();
  if (component_) {
    component_->Dispose();
    component_.reset();
  }
}

void GLoader::LoadContent() {
  if (url_.empty()) return;
  if (url_.rfind("ui://", 0) == 0)
    LoadFromPackage(url_);
  else
    LoadExternal();
}

void GLoader::LoadFromPackage(const std::string& itemURL) {
  auto item = UIPackage::GetItemByURL(itemURL);
  if (!item) {
    SetErrorState();
    return;
  }
  // Stored before the type is checked, so even an item that cannot be shown counts as package
  // content when cleared.
  contentItem_ = item;
  if (item->type == PackageItemType::Image) {
    texture_ = UIPackage::GetTexture(*item);
    UpdateLayout(item->width, item->height);
  } else if (item->type == PackageItemType::Component) {
    component_ = std::dynamic_pointer_cast<GComponent>(UIPackage::CreateObject(item));
    if (!component_) return SetErrorState();
    UpdateLayout(item->width, item->height);
  } else {
    SetErrorState();
  }
}

void GLoader::LoadExternal() { onExternalLoadFailed(); }

void GLoader::FreeExternal(const std::shared_ptr<NTexture>& texture) {
  if (texture) texture->Dispose();
}

void GLoader::onExternalLoadSuccess(std::shared_ptr<NTexture> texture) {
  texture_ = std::move(texture);
  external_ = true;
  if (texture_) UpdateLayout(static_cast<float>(texture_->width()), static_cast<float>(texture_->height()));
}

void GLoader::onExternalLoadFailed() { SetErrorState(); }

void GLoader::SetErrorState() {
  if (showErrorSign) errorShown_ = true;
}

void GLoader::UpdateLayout(float contentWidth, float contentHeight) {
  // Content with a zero dimension leaves the loader's size alone.
  if (autoSize && contentWidth > 0 && contentHeight > 0) SetSize(contentWidth, contentHeight);
}

void GLoader::Dispose() {
  if (isDisposed()) return;
  // Runs while url_ and texture_ are still set, so an override can tell what it is giving back.
  if (!contentItem_ && (external_ || !url_.empty())) FreeExternal(texture_);
  texture_.reset();
  external_ = false;
  if (component_) {
    component_->Dispose();
    component_.reset();
  }
  GObject::Dispose();
}

}  // namespace UIPackage

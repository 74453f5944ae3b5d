#pragma once
// A loader: shows what its url names. A package url ("ui://...") shows that package item (an
// image's texture, or a component made from it); any other url is an external texture, which the
// built-in loader cannot fetch (it shows the error sign): a loader class registered with
// UIObjectFactory::SetLoaderExtension overrides LoadExternal and FreeExternal to fetch and give
// back such textures. Changing the url clears the old content first (ClearErrorState, then
// FreeExternal while the old url is still set), then stores the new url, then loads it.
#include <memory>
#include <string>

#include "platform/ui/GComponent.h"
#include "platform/ui/NTexture.h"

namespace UIPackage {

class PackageItem;

enum class FillType { None, Scale, ScaleMatchHeight, ScaleMatchWidth, ScaleFree, ScaleNoBorder };

class GLoader : public GObject {
 public:
  const char* kind() const override { return "loader"; }
  FillType fill = FillType::None;
  bool autoSize = false;
  bool showErrorSign = true;
  std::string align = "left";
  std::string verticalAlign = "top";

  virtual const std::string& url() const { return url_; }
  virtual void SetUrl(const std::string& value);

  // What it shows: a texture (of a package image or an external one), or a component.
  const std::shared_ptr<NTexture>& texture() const { return texture_; }
  // Shows a texture that is not named by a url (the url is cleared first).
  void SetTexture(std::shared_ptr<NTexture> texture);
  const std::shared_ptr<GComponent>& component() const { return component_; }
  // The package item loaded by the last package url, or null.
  const std::shared_ptr<const PackageItem>& contentItem() const { return contentItem_; }
  bool errorShown() const { return errorShown_; }

  virtual void LoadFromPackage(const std::string& itemURL);
  virtual void LoadExternal();
  // Gives back an external texture that the loader showed (or was waiting for: texture null).
  virtual void FreeExternal(const std::shared_ptr<NTexture>& texture);
  virtual void ClearErrorState() { errorShown_ = false; }
  void Dispose() override;

  // For subclasses: an external texture arrived, or could not be had.
  void onExternalLoadSuccess(std::shared_ptr<NTexture> texture);
  void onExternalLoadFailed();

 protected:
  void ClearContent();
  void LoadContent();

 private:
  void SetErrorState();
  void UpdateLayout(float contentWidth, float contentHeight);

  std::string url_;
  std::shared_ptr<NTexture> texture_;
  std::shared_ptr<GComponent> component_;
  std::shared_ptr<const PackageItem> contentItem_;
  bool external_ = false;  // the texture came from LoadExternal
  bool errorShown_ = false;
};

}  // namespace UIPackage

#pragma once
// An image of a package image item.
#include <memory>
#include <string>

#include "platform/ui/GObject.h"
#include "platform/ui/NTexture.h"

namespace UIPackage {

class GImage : public GObject {
 public:
  const char* kind() const override { return "image"; }
  std::shared_ptr<NTexture> texture;
  std::string color = "#FFFFFF";
  std::string flip = "none";  // none, horizontal, vertical, both
};

}  // namespace UIPackage

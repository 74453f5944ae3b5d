#include "ui/CustomGLoader.h"

#include "platform/ui/UIObjectFactory.h"

namespace Halvorn::UI {

void CustomGLoader::Install() { UIPackage::UIObjectFactory::SetLoaderExtension(TypeName); }

void CustomGLoader::ClearCache() { ++clearCount_; }

}  // namespace Halvorn::UI

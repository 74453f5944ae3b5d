// Lua surface of ResourcePath (Halvorn.ResourcePath): ResourcePath(relativePath, withOutPrefab)
// makes a value owned by Lua; paths and contents are read-only properties (nil when absent).
#include "platform/lua/Class.h"
#include "resources/ResourcePath.h"

namespace Halvorn {

// Binds ResourcePath to Lua in one builder chain that ties each script name to a C++ member.
// RelativePath and PrePath are bound as data members, the path, content and MD5 lookups as
// properties of an object, and the three file helpers as static methods that need no object. The
// Lua asset tests call it once per suite, before their first Lua state exists.
void RegisterResourcePathLua() {
  using R = ResourcePath;
  // The quoted names are what scripts depend on: a changed string still compiles and breaks only
  // when a script uses it. Constructor arguments go by position, the string first and the bool
  // second.
  Lua::Class<ResourcePath>("Halvorn.ResourcePath")
      .Constructor<std::string, bool>()
      .Field("RelativePath", &R::RelativePath)
      .Field("PrePath", &R::PrePath)
      .StaticField("PreReleaseDirName", &R::PreReleaseDirName)
      .StaticProperty("IsAndroid", &R::IsAndroid)
      .Property("IsDynamic", &R::IsDynamic)
      .Property("BundleResPath", &R::BundleResPath)
      .Property("UnsafePathInApp", &R::UnsafePathInApp)
      .Property("UnsafePathInDocument", &R::UnsafePathInDocument)
      .Property("UnsafeInPreReleasePath", &R::UnsafeInPreReleasePath)
      .Property("UnsafeDynamicPath", &R::UnsafeDynamicPath)
      .Property("PathInApp", &R::PathInApp)
      .Property("PathInDocument", &R::PathInDocument)
      .Property("PathInPreRelease", &R::PathInPreRelease)
      .Property("DynamicPath", &R::DynamicPath)
      .Property("CurrentPath", &R::CurrentPath)
      .Property("DocumentContent", &R::DocumentContent)
      .Property("PreReleaseContent", &R::PreReleaseContent)
      .Property("InAppContent", &R::InAppContent)
      .Property("DocumentUnzipContent", &R::DocumentUnzipContent)
      .Property("PreReleaseUnzipContent", &R::PreReleaseUnzipContent)
      .Property("InAppUnzipContent", &R::InAppUnzipContent)
      .Property("UnzipContent", &R::UnzipContent)
      .Property("DocumentMD5", &R::DocumentMD5)
      .Property("PreReleaseMD5", &R::PreReleaseMD5)
      .StaticMethod("GetFileContent", &R::GetFileContent)
      .StaticMethod("GetUnzipFileContent", &R::GetUnzipFileContent)
      .StaticMethod("GetFileMD5", &R::GetFileMD5);
}

}  // namespace Halvorn

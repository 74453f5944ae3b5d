#pragma once
// A packed folder laid out as the update CDN serves one resource version of it: every file of
// its version list under "<base version>/<name>.<md5>" and the list itself (the same gzip bytes)
// as "<base version>/Bundles/<platform>/version_list.<version>", the base version being the
// version's first two parts. Files already there with the same name are replaced, so several
// versions of one base can share the folder.
#include <string>

namespace Halvorn::Pack {

struct CdnLayoutOptions {
  std::string packaged;  // the folder that holds Bundles/<platform>/version_list
  std::string platform = "Android";
  std::string version;   // three parts, e.g. 1.0.1
  std::string cdnRoot;
};

// The number of files laid out; throws std::runtime_error naming what is wrong (an unreadable
// or unsafe list, a missing file, a file whose MD5 is not the list's, a malformed version).
int LayOutCdn(const CdnLayoutOptions& options);

}  // namespace Halvorn::Pack

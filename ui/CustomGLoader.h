#pragma once
// The UI package's loader class (texture loading with a reference-counted cache). Until the UI
// subsystem is built it only names itself as the loader type and owns an empty cache.
#include <string>

namespace Halvorn::UI {

class CustomGLoader {
 public:
  static constexpr const char* TypeName = "Halvorn.UI.CustomGLoader";
  // Makes this class the UI package's loader class.
  static void Install();
  // Disposes every cached texture and forgets pending load callbacks.
  static void ClearCache();
  static int ClearCount() { return clearCount_; }

 private:
  static inline int clearCount_ = 0;
};

}  // namespace Halvorn::UI

#pragma once
// The UI package's global notification that a list scrolled: any list of any window raises it
// each time its scroll position changes, and every subscriber hears it. Main thread only.
#include <cstddef>
#include <functional>

namespace UIPackage {

class ListScrolled {
 public:
  // Adds a handler; calling what it returns removes it again (once; later calls do nothing).
  static std::function<void()> Subscribe(std::function<void()> handler);
  // A list scrolled: every handler runs once, those added or removed meanwhile included or not.
  static void Raise();
  static size_t Count();
};

}  // namespace UIPackage

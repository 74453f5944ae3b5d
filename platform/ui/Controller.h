#pragma once
// A component's controller: a set of named pages, one selected. Layouts that depend on it are
// the art's business; the model keeps the selection and tells listeners.
#include <string>
#include <vector>

#include "platform/ui/EventListener.h"

namespace UIPackage {

class GComponent;

class Controller {
 public:
  std::string name;
  EventListener onChanged;
  GComponent* parent = nullptr;

  const std::vector<std::string>& pages() const { return pages_; }
  void SetPages(std::vector<std::string> pages) {
    pages_ = std::move(pages);
    if (selectedIndex_ >= static_cast<int>(pages_.size())) selectedIndex_ = pages_.empty() ? -1 : 0;
  }
  int pageCount() const { return static_cast<int>(pages_.size()); }
  int selectedIndex() const { return selectedIndex_; }
  int previousIndex() const { return previousIndex_; }
  // An index outside the pages is ignored.
  void SetSelectedIndex(int index) {
    if (index < -1 || index >= pageCount() || index == selectedIndex_) return;
    previousIndex_ = selectedIndex_;
    selectedIndex_ = index;
    onChanged.Call();
  }
  std::string selectedPage() const { return selectedIndex_ < 0 ? "" : pages_[selectedIndex_]; }
  void SetSelectedPage(const std::string& page) {
    for (int i = 0; i < pageCount(); ++i)
      if (pages_[i] == page) return SetSelectedIndex(i);
  }

 private:
  std::vector<std::string> pages_;
  int selectedIndex_ = -1;
  int previousIndex_ = -1;
};

// A component's named animation. It has no frames here: playing counts, and completes at once
// when a duration of 0 is given, else when Complete is called (a tween driver would).
class Transition {
 public:
  std::string name;
  GComponent* owner = nullptr;
  bool autoPlay = false;

  bool playing() const { return playing_; }
  int playCount() const { return playCount_; }
  // times: how often to play (-1 forever); onComplete runs when it ends.
  void Play(int times = 1, float delay = 0, std::function<void()> onComplete = nullptr) {
    (void)delay;
    ++playCount_;
    times_ = times;
    playing_ = true;
    onComplete_ = std::move(onComplete);
  }
  void Stop() {
    if (!playing_) return;
    playing_ = false;
    auto done = std::move(onComplete_);
    onComplete_ = nullptr;
    if (done) done();
  }
  // The end of one play of a finite transition.
  void Complete() {
    if (times_ > 1) {
      --times_;
      return;
    }
    if (times_ != -1) Stop();
  }

 private:
  bool playing_ = false;
  int playCount_ = 0;
  int times_ = 0;
  std::function<void()> onComplete_;
};

}  // namespace UIPackage

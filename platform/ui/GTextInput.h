#pragma once
// A text input: a text field whose text the user edits, with a selection (UTF-8 byte offsets into
// the text; equal ends are the caret).
#include <algorithm>
#include <string>

#include "platform/ui/GTextField.h"

namespace UIPackage {

class GTextInput : public GTextField {
 public:
  const char* kind() const override { return "input"; }
  size_t selectionStart() const { return selectionStart_; }
  size_t selectionEnd() const { return selectionEnd_; }
  void SetSelection(size_t start, size_t end) {
    selectionStart_ = std::min(start, text().size());
    selectionEnd_ = std::clamp(end, selectionStart_, text().size());
  }
  // Replaces the selection by `value`; the caret ends after it.
  void ReplaceSelection(const std::string& value) {
    SetSelection(selectionStart_, selectionEnd_);
    std::string t = text();
    t.replace(selectionStart_, selectionEnd_ - selectionStart_, value);
    const size_t caret = selectionStart_ + value.size();
    SetText(t);
    selectionStart_ = selectionEnd_ = caret;
  }

 private:
  size_t selectionStart_ = 0, selectionEnd_ = 0;
};

}  // namespace UIPackage

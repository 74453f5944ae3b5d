/*
 * Start gives the text its own material, a coroutine then fills in the layout values, and play
 * keeps Update from writing the sweep rate before that.
 */
#include "ui/UguiColorText.h"

#include <stdexcept>

#include "platform/engine/RectTransform.h"
#include "platform/engine/UIText.h"

void UguiColorText::Start() {
  auto* text = GetComponent<Engine::UI::Text>();
  if (!text) throw std::logic_error("UguiColorText: " + gameObject()->name + " has no text");
  text->SetMaterial(mat ? mat->Clone() : std::make_shared<Engine::Material>());
  StartCoroutine(init());
}

Engine::Routine UguiColorText::init() {
  co_yield Engine::WaitForSeconds(0.f);
  auto* text = GetComponent<Engine::UI::Text>();
  auto* rect = GetComponent<Engine::RectTransform>();
  if (text && text->material()) {
    auto m = text->material();
    if (rect) {
      m->SetFloat("offset_x", rect->anchoredPosition.x);
      m->SetFloat("w_x", rect->rect().width);
    }
    const auto& generator = text->cachedTextGenerator();
    // lines[1] needs at least two lines; a single-line text leaves both line properties as the
    // material had them.
    if (generator.lineCount() > 1) {
      m->SetFloat("_LineCount", static_cast<float>(generator.lineCount()));
      m->SetFloat("_Line2YPos", generator.lines[1].topY);
    }
  }
  // Set even when no text or material was found, since Update checks both again.
  play = true;
}

void UguiColorText::Update() {
  if (!play) return;
  if (auto* text = GetComponent<Engine::UI::Text>(); text && text->material()) text->material()->SetFloat("_KtvRate", ktv);
}

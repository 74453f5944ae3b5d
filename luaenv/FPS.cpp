/*
 * Update gathers frame times until the countdown in _timeLeft runs out, then formats both label
 * texts and resets the window; OnGUI only draws the texts last made.
 */
#include "luaenv/FPS.h"

#include <algorithm>

#include "core/CompositeFormat.h"
#include "platform/engine/GUI.h"
#include "platform/engine/Time.h"

void FPS::Start() { _timeLeft = _updateInterval; }

void FPS::Update() {
  const float dt = Engine::Time::unscaledDeltaTime;
  _timeLeft -= dt;
  if (dt > 0.f) {
    _accum += Engine::Time::timeScale / dt;
    ++_frames;
  }
  minDeltaTime = std::max(minDeltaTime, dt);
  if (_timeLeft > 0.f) return;
  fpsFormat = Halvorn::CompositeFormat::Format("{0:F2}FPS", _frames > 0 ? _accum / _frames : 0.f);
  minfps = Halvorn::CompositeFormat::Format("{0:F2}Min FPS", 1.f / minDeltaTime);
  _timeLeft = _updateInterval;
  _accum = 0.f;
  _frames = 0;
  // A tiny positive start value keeps 1 / minDeltaTime finite even when no frame took time.
  minDeltaTime = 1e-7f;
}

void FPS::OnGUI() {
  Engine::GUIStyle style;
  style.fontSize = 60;
  style.normal.textColor = Engine::Color::red;
  Engine::GUI::DrawLabel({0.f, 0.f, 400.f, 800.f}, fpsFormat, style);
  Engine::GUI::DrawLabel({0.f, 80.f, 400.f, 800.f}, minfps, style);
}

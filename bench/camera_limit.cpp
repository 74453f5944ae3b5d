// The area limit's per-frame check (the city outline's points to screen, then the four screen
// corners clamped into that outline) against its baseline: the same points converted to screen
// alone, which any per-frame view test has to pay. Prints our time over the baseline's.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/RatioReporter.h"
#include "city/camera/CameraAreaLimit.h"
#include "platform/engine/Camera.h"
#include "platform/engine/FrameDriver.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"

namespace {

constexpr int kAreaPoints = 8;

std::vector<Engine::Vector3> Octagon() {
  std::vector<Engine::Vector3> points;
  for (int i = 0; i < kAreaPoints; ++i) {
    float a = 2.f * Engine::Mathf::PI * static_cast<float>(i) / kAreaPoints;
    points.push_back({40.f * std::cos(a), 0.f, 40.f * std::sin(a)});
  }
  return points;
}

Engine::GameObject* CityCamera() {
  Engine::FrameDriver::Reset();
  auto go = Engine::GameObject::Create("camera");
  go->transform()->SetPosition({3.f, 10.f, 2.f});
  go->transform()->SetEulerAngles({60.f, 0.f, 0.f});
  auto* cam = go->AddComponent<Engine::Camera>().Get();
  cam->orthographic = true;
  return go.Get();
}

void BM_AreaLimitCheck(benchmark::State& state) {
  Engine::GameObject* go = CityCamera();
  auto* limit = go->AddComponent<Halvorn::City::CameraAreaLimit>().Get();
  limit->SetPoints(Octagon());
  for (auto _ : state) {
    limit->CheckInArea();
    benchmark::ClobberMemory();
  }
  Engine::FrameDriver::Reset();
}

void BM_ScreenConversionsOnly(benchmark::State& state) {
  Engine::GameObject* go = CityCamera();
  auto* cam = go->GetComponent<Engine::Camera>();
  const std::vector<Engine::Vector3> points = Octagon();
  for (auto _ : state) {
    std::vector<Engine::Vector3> screen;
    screen.reserve(points.size());
    for (auto p : points) screen.push_back(cam->WorldToScreenPoint(p));
    benchmark::DoNotOptimize(screen.data());
    benchmark::ClobberMemory();
  }
  Engine::FrameDriver::Reset();
}

BENCHMARK(BM_AreaLimitCheck);
BENCHMARK(BM_ScreenConversionsOnly);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("area limit check vs the screen conversions alone", "BM_AreaLimitCheck", "BM_ScreenConversionsOnly");
  benchmark::Shutdown();
  return 0;
}

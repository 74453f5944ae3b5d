// The fog pass on a 1024 x 1024 mask (one blur iteration of radius 1 at full size, with its
// copies) against its baseline: a plain separable box blur of the same size and radius, run as
// often as the pass blurs (twice), written here. Prints our time over the baseline's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "bench/RatioReporter.h"
#include "city/masks/FogCameraParams.h"
#include "city/passes/FogPass.h"
#include "platform/engine/Application.h"
#include "platform/engine/FrameDriver.h"
#include "platform/render/CameraRenderData.h"

namespace {

// Both sides start from a square image with a red diagonal and do the same steps every iteration.
// The fog side sets up a camera scene once, then drives the pass by hand through setup, execute
// and cleanup. The baseline runs BoxLine over rows, then columns, of plain float pixels. main runs
// both and compares them by their registered names.
constexpr int kSize = 1024;

void BM_FogPass(benchmark::State& state) {
  Engine::FrameDriver::Reset();
  Engine::Screen::width = kSize;
  Engine::Screen::height = kSize;
  auto cam = Engine::GameObject::Create("TestCamera");
  auto camera = cam->AddComponent<Engine::Camera>();
  auto data = cam->AddComponent<Engine::CameraRenderData>();
  data->clearFlags = Engine::CameraClearFlags::Nothing;
  auto params = cam->AddComponent<Halvorn::City::FogCameraParams>();
  params->blur_mat = std::make_shared<Engine::Material>("Hidden/BoxBlur");
  params->blur_radius = 1.f;
  params->downSample = 0;
  Engine::FrameDriver driver;
  // This comes after the screen size, material, radius and downSample are set, so the components
  // start with those values.
  driver.Step(0.03);  // the params start: the mask textures
  auto image = data->ColorTarget();
  for (int i = 0; i < kSize; ++i) image->SetPixel(i, i, Engine::Color::red);
  auto feature = std::make_shared<Halvorn::City::FogPass>();
  Engine::RenderPipeline::AddFeature(feature);
  Engine::RenderingData frame{camera.Get(), image, {kSize, kSize, 1, 0, Engine::RenderTextureFormat::ARGB32}};
  auto& pass = *feature->m_ScriptablePass;
  for (auto _ : state) {
    // The command list is taken and released within each iteration, so its handling is part of the
    // measured time.
    pass.Setup(camera.Get());
    Engine::CommandList& cmd = Engine::RenderPipeline::GetCommandList("bench");
    pass.OnCameraSetup(cmd, frame);
    pass.Execute(frame);
    pass.OnCameraCleanup(&cmd);
    Engine::RenderPipeline::ReleaseCommandList(cmd);
    benchmark::DoNotOptimize(params->fog_mask->pixels().data());
  }
  // The feature was registered through a static call, so it has to be taken out here rather than
  // left to the end of this function.
  Engine::RenderPipeline::ClearFeatures();
  Engine::FrameDriver::Reset();
}

struct Rgba {
  float r, g, b, a;
};

// Radius 1: three equal taps, clamped at the edges.
void BoxLine(const Rgba* in, Rgba* out, int n, int stride) {
  for (int i = 0; i < n; ++i) {
    // At i = 0 the left tap is pixel 0 again, so a line starting 1, 0 gives (1 + 1 + 0) / 3 = 2/3
    // there. in and out must not overlap, since the next step still reads this pixel as its left
    // neighbour.
    const Rgba& l = in[static_cast<size_t>(std::max(i - 1, 0)) * stride];
    const Rgba& c = in[static_cast<size_t>(i) * stride];
    const Rgba& r = in[static_cast<size_t>(std::min(i + 1, n - 1)) * stride];
    out[static_cast<size_t>(i) * stride] = {(l.r + c.r + r.r) / 3.f, (l.g + c.g + r.g) / 3.f, (l.b + c.b + r.b) / 3.f,
                                            (l.a + c.a + r.a) / 3.f};
  }
}

void BM_SeparableBoxBlur(benchmark::State& state) {
  std::vector<Rgba> image(static_cast<size_t>(kSize) * kSize, Rgba{0, 0, 0, 0}), tmp(image.size());
  for (int i = 0; i < kSize; ++i) image[static_cast<size_t>(i) * kSize + i] = {1, 0, 0, 1};
  for (auto _ : state) {
    // Rows go from image to tmp and columns back to image, so each round ends where the next one
    // begins, with no extra copy.
    for (int round = 0; round < 2; ++round) {
      for (int y = 0; y < kSize; ++y) BoxLine(&image[static_cast<size_t>(y) * kSize], &tmp[static_cast<size_t>(y) * kSize], kSize, 1);
      // A column's neighbours lie kSize elements apart: for x = 1023 the last one is 1023 + 1023 *
      // 1024 = 1048575, the final element.
      for (int x = 0; x < kSize; ++x) BoxLine(&tmp[x], &image[x], kSize, kSize);
    }
    benchmark::DoNotOptimize(image.data());
  }
}

BENCHMARK(BM_FogPass)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SeparableBoxBlur)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // These strings must match the names of the functions registered above.
  reporter.PrintRatio("fog pass vs a plain separable box blur", "BM_FogPass", "BM_SeparableBoxBlur");
  benchmark::Shutdown();
  return 0;
}

// halvorn-pack: packs a project folder into the game's bundle files.
//   halvorn-pack --project <folder> --out <packaged-files folder> [--platform Android]
//                [--cdn <folder> --version <x.y.z>]
// With --cdn, the packed files are also laid out as the update CDN serves that version.
#include <cstring>
#include <iostream>

#include "platform/engine/EngineLog.h"
#include "tools/halvorn-pack/CdnLayout.h"
#include "tools/halvorn-pack/Packer.h"

// Turns the command line into two option sets, runs the packer, then builds the CDN folder out of
// what the packer has just written. Exit code 2 means the arguments were unusable and nothing ran,
// 1 that packing or the layout failed, 0 that all went through. The CDN step takes its source
// folder and platform from the packing options, so it has to come after a successful Run.
int main(int argc, char** argv) {
  Halvorn::Pack::Options options;
  Halvorn::Pack::CdnLayoutOptions cdn;
  const char* usage =
      "usage: halvorn-pack --project <folder> --out <folder> [--platform Android] [--cdn <folder> --version <x.y.z>]\n";
  for (int i = 1; i < argc; ++i) {
    // Guards the argv[++i] below. With "--project" as the last argument, i + 1 equals argc, no
    // branch matches and the usage text is printed.
    const bool hasValue = i + 1 < argc;
    if (!std::strcmp(argv[i], "--project") && hasValue) {
      options.projectRoot = argv[++i];
    } else if (!std::strcmp(argv[i], "--out") && hasValue) {
      options.outputRoot = argv[++i];
    } else if (!std::strcmp(argv[i], "--platform") && hasValue) {
      options.platform = argv[++i];
    } else if (!std::strcmp(argv[i], "--cdn") && hasValue) {
      cdn.cdnRoot = argv[++i];
    } else if (!std::strcmp(argv[i], "--version") && hasValue) {
      cdn.version = argv[++i];
    } else {
      std::cerr << usage;
      return 2;
    }
  }
  // The != between the two empty() results is an exclusive or: --cdn without --version is refused,
  // and so is the reverse.
  if (options.projectRoot.empty() || options.outputRoot.empty() || cdn.cdnRoot.empty() != cdn.version.empty()) {
    std::cerr << usage;
    return 2;
  }
  // Installed before the packer exists, so engine warnings and errors raised while packing reach
  // stderr. Plain log messages are dropped.
  Engine::EngineLog::SetSink([](const std::string& message, const std::string&, Engine::LogType type) {
    if (type != Engine::LogType::Log) std::cerr << message << "\n";
  });
  Halvorn::Pack::Packer packer(options);
  if (!packer.Run()) {
    for (const std::string& e : packer.Errors()) std::cerr << "halvorn-pack: " << e << "\n";
    return 1;
  }
  size_t assets = 0;
  for (const auto& [name, bundle] : packer.Bundles()) assets += bundle.assets.size();
  std::cout << "halvorn-pack: " << packer.Bundles().size() << " bundles, " << assets << " assets -> "
            << options.outputRoot << "/Bundles/" << options.platform << "/\n";
  if (!cdn.cdnRoot.empty()) {
    cdn.packaged = options.outputRoot;
    cdn.platform = options.platform;
    // LayOutCdn reports failure by throwing, where the packer returns false and keeps a list.
    try {
      const int files = Halvorn::Pack::LayOutCdn(cdn);
      std::cout << "halvorn-pack: version " << cdn.version << ", " << files << " files -> " << cdn.cdnRoot << "\n";
    } catch (const std::exception& e) {
      std::cerr << "halvorn-pack: " << e.what() << "\n";
      return 1;
    }
  }
  return 0;
}

// halvorn-pack: packs a project folder into the game's bundle files.
//   halvorn-pack --project <folder> --out <packaged-files folder> [--platform Android]
#include <cstring>
#include <iostream>

#include "platform/engine/EngineLog.h"
#include "tools/halvorn-pack/Packer.h"

int main(int argc, char** argv) {
  Halvorn::Pack::Options options;
  for (int i = 1; i < argc; ++i) {
    const bool hasValue = i + 1 < argc;
    if (!std::strcmp(argv[i], "--project") && hasValue) {
      options.projectRoot = argv[++i];
    } else if (!std::strcmp(argv[i], "--out") && hasValue) {
      options.outputRoot = argv[++i];
    } else if (!std::strcmp(argv[i], "--platform") && hasValue) {
      options.platform = argv[++i];
    } else {
      std::cerr << "usage: halvorn-pack --project <folder> --out <folder> [--platform Android]\n";
      return 2;
    }
  }
  if (options.projectRoot.empty() || options.outputRoot.empty()) {
    std::cerr << "usage: halvorn-pack --project <folder> --out <folder> [--platform Android]\n";
    return 2;
  }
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
  return 0;
}

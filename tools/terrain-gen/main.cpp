// halvorn-terrain-gen: writes the sample world's terrain grid.
//   halvorn-terrain-gen <output file>
#include <exception>
#include <filesystem>
#include <iostream>

#include "core/AtomicFile.h"
#include "tools/terrain-gen/TerrainGrid.h"

// The exit status is 2 for a wrong argument count, 1 when a standard exception ends the work and 0
// once Commit has returned.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: halvorn-terrain-gen <output file>\n";
    return 2;
  }
  try {
    const std::filesystem::path out(argv[1]);
    // A bare file name has no parent path, so there is no directory to make.
    if (out.has_parent_path()) std::filesystem::create_directories(out.parent_path());
    Halvorn::AtomicFile file(out.string());
    file.WriteAll(Halvorn::TerrainGen::TerrainGrid::Make());
    file.Commit();
  } catch (const std::exception& e) {
    std::cerr << "halvorn-terrain-gen: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

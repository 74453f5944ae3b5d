#pragma once
// The bundle packer: turns a project folder into the bundle files the game loads.
//
// Project:  Assets/BundleResources/...               resources, grouped into bundles by the rules
//           Assets/BundleResources/confs/bundle.txt  the packing rules (BundleConfig)
//           Product/Lua/...                          Lua sources (and Product/Lua/v2/...)
// Output:   Bundles/<platform>/<bundle>              each bundle, padded to Util::Offset(bundle)
//           Bundles/<platform>/confs                 "bundle", "bundlenamemap", "filetobundle"
//           Bundles/<platform>/lgame/<group>         Lua sources, named Util::MD5Path(lower path)
//           Bundles/<platform>/<platform>            the manifest "AssetBundleManifest"
//           Bundles/<platform>/SoundBanks/<platform>/<bank>.bnk   bank files (SoundBanks.h) of
//                                                    each resource named "SoundbanksInfo.json"
//           Bundles/<platform>/version_list          gzip of "name=md5=size" lines, one a file
//           Bundles/<platform>/dynamicres_version_list   the on-demand files' list: empty
//
// Bundle names come from BundleConfig::GetBundleSetting, the very code the game uses. Assets are
// named "assets/bundleresources/" + their lower-case path and stored by extension:
//   .png              texture; one sprite of the whole image unless "<file>.meta" says
//                     {"sprites": [{"name", "rect": [x, y, w, h], "pivot", "pixelsPerUnit",
//                     "border"}]} (an empty list: a plain texture)
//   .spriteatlas      {"sprites": [png file or folder, ...]} (paths below BaseDir): an atlas of
//                     those images' sprites, one page per image
//   .mat              material JSON (Material::FromJson); "textures" name files below BaseDir
//   .prefab           template JSON (GameObjectTemplate); {"$asset": path} values name files
//   .asset            {"type": text, "data": JSON}; {"$asset": path} values name files
//   .wav .mp3 .ogg    audio clip (format facts read from PCM WAV headers)
//   .fui              UI package description (text asset), checked with the UI package's reader:
//                     named as the file is, each image item's png file beside it
//   anything else     text asset (bytes as they are)
// A named file in another bundle makes that bundle a dependency. A Lua source's group is the first
// folder of its path below Product/Lua ("root" for files at the top). Before anything is written
// every asset is read back with the game's own bundle reader.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace Halvorn::Pack {

struct Options {
  std::string projectRoot;
  std::string outputRoot;  // the packaged-files folder; bundles go to Bundles/<platform>/
  std::string platform = "Android";
};

struct PackedBundle {
  std::vector<std::string> assets;       // asset names, in table order
  std::set<std::string> dependencies;    // direct
  std::string file;                      // written file
  int32_t offset = 0;                    // padding before the container
};

class Packer {
 public:
  explicit Packer(Options options) : options_(std::move(options)) {}

  // Packs everything; false when anything failed (Errors() says what). Nothing is written unless
  // every input was read without error. Not thread-safe (the rules are process-wide state).
  bool Run();
  const std::vector<std::string>& Errors() const { return errors_; }
  // Bundle name -> what was packed into it (after Run).
  const std::map<std::string, PackedBundle>& Bundles() const { return bundles_; }

 private:
  void Fail(std::string message) { errors_.push_back(std::move(message)); }

  Options options_;
  std::vector<std::string> errors_;
  std::map<std::string, PackedBundle> bundles_;
};

}  // namespace Halvorn::Pack

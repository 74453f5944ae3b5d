/*
 * Packs a project folder in phases: collect the files and assign bundles, turn each file into an
 * entry, build all bundles in memory, read them back, and only then write them out. PackJob
 * carries the state between phases, above all the entries and dependencies kept per bundle.
 * Problems are gathered rather than thrown where possible, and Clean() between phases decides
 * whether the run goes on. Collection has to be complete before packing, because a resource may
 * name a file that sorts after it. Packer::Run wraps the job in the process-wide rule settings and
 * turns exceptions into errors.
 */
#include "tools/halvorn-pack/Packer.h"
#include "platform/engine/BoundedJson.h"

#include <algorithm>
#include <filesystem>
#include <functional>

#include <nlohmann/json.hpp>

#include "core/FieldBlob.h"
#include "core/SafePath.h"
#include "core/Util.h"
#include "platform/engine/AssetBundle.h"
#include "platform/engine/AssetBundleManifest.h"
#include "platform/engine/BundleFormat.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/GameObjectTemplate.h"
#include "platform/engine/Material.h"
#include "platform/engine/Texture2D.h"
#include "platform/engine/Timeline.h"
#include "platform/ui/UIPackage.h"
#include "resources/BundleConfig.h"
#include "resources/BundleEditor.h"
#include "tools/halvorn-pack/SoundBanks.h"

namespace Halvorn::Pack {

namespace {

namespace fs = std::filesystem;
using Engine::BundleFormat::AssetKind;
using Engine::BundleFormat::Entry;
using nlohmann::json;

constexpr const char* kAssetPrefix = "assets/bundleresources/";
constexpr const char* kConfBundle = "confs";
constexpr const char* kLuaBundlePrefix = "lgame/";
// Bounds the recursion of the two functions that walk a template's JSON.
constexpr int kMaxJsonDepth = 256;
constexpr const char* kSoundbanksInfo = "SoundbanksInfo";

// Lower case and without the dot. A dot in a folder name does not count: "Icons/A.PNG" gives
// "png", "a.b/readme" gives an empty string.
std::string Extension(const std::string& path) {
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return BundleConfig::ToLower(path.substr(dot + 1));
}

// Cuts at the last dot only, so "ui/a.b.png" gives "a.b". A name whose only dot comes first, such
// as ".hidden", is kept whole. Without a slash, rfind gives npos and npos + 1 wraps to 0, which
// takes the whole path.
std::string Stem(const std::string& path) {
  std::string file = path.substr(path.rfind('/') + 1);
  const size_t dot = file.rfind('.');
  return dot == std::string::npos || dot == 0 ? file : file.substr(0, dot);
}

// Regular files below `root`, as "/"-separated paths relative to it, sorted; ignored files and
// sidecars (".meta") left out.
std::vector<std::string> ListFiles(const fs::path& root) {
  std::vector<std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (!e.is_regular_file()) continue;
    std::string rel = fs::relative(e.path(), root).generic_string();
    if (Util::IsIgnoreFile(rel) || Util::IsIgnoreFile(e.path().filename().string())) continue;
    files.push_back(std::move(rel));
  }
  // Directory iteration has no defined order; sorting keeps the order of entries, and so the
  // bundle bytes, the same from run to run.
  std::sort(files.begin(), files.end());
  return files;
}

// The channels, sample rate and sample count of a PCM WAV file; zeros when it is not one.
void WavFacts(const std::string& bytes, json& meta) {
  // Little-endian reads. The cast to uint8_t matters because char may be signed, and a byte of
  // 0x80 or more would otherwise spread its sign over the upper bits. Neither lambda checks
  // bounds; the callers do.
  auto u16 = [&](size_t at) { return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8); };
  auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) return;
  uint32_t channels = 0, rate = 0, blockAlign = 0;
  // Walks the chunks, each an 8-byte header (tag, size) and a body. `meta` is assigned only at a
  // "data" chunk that follows a usable "fmt " chunk; on every other way out it keeps what the
  // caller put there.
  for (size_t at = 12; at + 8 <= bytes.size();) {
    const uint32_t size = u32(at + 4);
    const size_t body = at + 8;
    if (bytes.compare(at, 4, "fmt ") == 0 && size >= 16 && body + 16 <= bytes.size()) {
      channels = u16(body + 2);
      rate = u32(body + 4);
      blockAlign = u16(body + 12);
    } else if (bytes.compare(at, 4, "data") == 0 && blockAlign > 0) {
      // A header may claim more data than the file holds, so the size is cut to the bytes present.
      // With 16-bit stereo, blockAlign is 4, and 176400 bytes give 44100 samples.
      const uint64_t dataSize = std::min<uint64_t>(size, bytes.size() - body);
      meta = {{"channels", channels}, {"frequency", rate}, {"samples", dataSize / blockAlign}};
      return;
    }
    // Stops before a chunk that runs past the end; the subtraction cannot wrap, since the loop
    // condition keeps `body` within the file.
    if (size > bytes.size() - body) return;
    // Chunks are padded to an even length: a body of 5 bytes moves `at` on by 8 + 5 + 1 = 14.
    at = body + size + (size & 1);
  }
}

struct SourceFile {
  std::string rel;        // below BaseDir, as found
  std::string assetName;  // in its bundle
  std::string bundle;
};

// One pack run. It keeps references to the options, errors, result map and log, which must outlive
// it, and its maps only accumulate, so each run needs a new job.
class PackJob {
 public:
  PackJob(const Options& options, std::vector<std::string>& errors, std::map<std::string, PackedBundle>& out,
          Engine::LogCapture& log)
      : options_(options), errors_(errors), out_(out), log_(log) {}

  // The order matters: Reference() looks files up in assetBundle_, so CollectResources must finish
  // before the first PackResource, and CheckBundleNames needs entries_ filled. PackResource does
  // not stop the loop on a bad file, so one run reports the problems of many files together.
  bool Go() {
    const fs::path project(options_.projectRoot);
    resources_ = project / BundleConfig::BaseDir;
    if (!fs::is_directory(resources_)) return Fail("no folder " + resources_.string());
    rulesText_ = ReadRules(project);
    if (!rulesText_) return false;
    CollectResources();
    CollectLua(project / "Product/Lua");
    if (!Clean()) return false;
    for (const SourceFile& f : files_) PackResource(f);
    AddConfBundle();
    CheckBundleNames();
    if (!Clean()) return false;
    return Write() && Clean();
  }

 private:
  // Returns false so that a bool function can record the error and leave in one statement.
  bool Fail(std::string message) {
    errors_.push_back(std::move(message));
    return false;
  }

  // No error so far, counting those the shared code logged (a malformed rule, a repeated rule
  // folder, a strip that does not compile).
  bool Clean() {
    for (const auto& entry : log_.Entries())
      if (entry.type == Engine::LogType::Error || entry.type == Engine::LogType::Exception) Fail(entry.message);
    // Cleared so that the next Clean() does not report the same entries again.
    log_.Clear();
    return errors_.empty();
  }

  std::optional<std::string> ReadRules(const fs::path& project) {
    const fs::path file = project / BundleEditor::kRulesFile;
    if (!fs::is_regular_file(file)) {
      Fail("no packing rules at " + file.string());
      return std::nullopt;
    }
    std::string text = Util::GetFileText(file.string());
    // Each strip is tried on an empty string merely to learn whether it compiles. A bad one does
    // not end the function: the rule text is still returned, and the Clean() after collection
    // stops the run.
    for (const BundleSetting& rule : BundleConfig::Packs()) {
      std::string error;
      for (const std::string* strip : {&rule.SingleNameStrip, &rule.SingleBundleStrip})
        if (!strip->empty() && !BundleSetting::RemoveMatches("", *strip, error))
          Fail("packing rule " + rule.Dir + ": " + error);
    }
    return text;
  }

  void CollectResources() {
    for (std::string& rel : ListFiles(resources_)) {
      if (rel.rfind("confs/", 0) == 0) continue;  // the rules, and the configuration the packer writes
      std::optional<std::string> bundle, key;
      if (!BundleConfig::GetBundleSetting(rel, bundle, key)) {
        // Only a warning, which Clean() ignores; but if a packed resource names this file,
        // Reference() makes that an error.
        Engine::EngineLog::LogWarning("halvorn-pack: no packing rule for " + rel + "; not packed");
        continue;
      }
      SourceFile f{rel, kAssetPrefix + BundleConfig::ToLower(rel), *bundle};
      // Asset names are lower case, so "UI/A.png" and "ui/a.png" would claim the same name. The
      // second one is refused, as a lookup could find only one of them.
      if (!assetBundle_.emplace(f.assetName, f.bundle).second) {
        Fail("two files differ only in letter case: " + f.assetName);
        continue;
      }
      // The info file is also packed as an ordinary resource; the banks come in addition to it.
      if (Stem(rel) == kSoundbanksInfo && Extension(rel) == "json") ReadSoundBanks(rel);
      files_.push_back(std::move(f));
    }
  }

  // The sound project's build output: its banks become bank files beside the bundles.
  void ReadSoundBanks(const std::string& rel) {
    std::string error;
    auto files = BankFilesFromInfo(Util::GetFileText((resources_ / rel).string()), error);
    if (!files) {
      Fail(rel + ": " + error);
      return;
    }
    // Catches a name shared by two info files; BankFilesFromInfo already refuses a repeat within
    // one.
    for (auto& [name, bytes] : *files)
      if (!bankFiles_.emplace(name, std::move(bytes)).second) Fail(rel + ": bank file " + name + " made twice");
  }

  void CollectLua(const fs::path& luaRoot) {
    // A project without Lua sources is valid and simply gets no Lua bundles.
    if (!fs::is_directory(luaRoot)) return;
    for (const std::string& rel : ListFiles(luaRoot)) {
      if (Extension(rel) != "lua") continue;
      const std::string key = BundleConfig::ToLower(rel);
      // "UI/Shop.lua" has key and value "ui/shop.lua" and goes to bundle "lgame/ui"; "Main.lua"
      // has key "main.lua", value "root/main.lua" and bundle "lgame/root". The entry's name is
      // made from the key, so "root/" is no part of it.
      const std::string value = key.find('/') == std::string::npos ? "root/" + key : key;
      if (!fileToBundle_.emplace(key, value).second) {
        Fail("two Lua sources differ only in letter case: " + key);
        continue;
      }
      const std::string bundle = kLuaBundlePrefix + value.substr(0, value.find('/'));
      entries_[bundle].push_back(
          {Util::MD5Path(key), AssetKind::Text, "", Util::GetFileBytes((luaRoot / rel).string())});
    }
  }

  // A file named by a resource (a material's texture, an "$asset" value): its asset name, and its
  // bundle as a dependency of `bundle` when that is another one.
  std::optional<std::string> Reference(const std::string& rel, const SourceFile& from) {
    const std::string assetName = kAssetPrefix + BundleConfig::ToLower(rel);
    // Relies on a complete assetBundle_. A file that exists but has no packing rule is missing
    // from it too, and is refused here.
    auto it = assetBundle_.find(assetName);
    if (it == assetBundle_.end()) {
      Fail(from.rel + ": names " + rel + ", which is not packed");
      return std::nullopt;
    }
    // Two files in one bundle need no dependency; the set takes repeated references to the same
    // bundle once.
    if (it->second != from.bundle) deps_[from.bundle].insert(it->second);
    return assetName;
  }

  // Rewrites every {"$asset": path} below `j` to the asset's name in its bundle.
  // Scene-configured Lua components carry their field values as blobs. A template may write them
  // readably, as "values": {"name": {"type": "int", "value": 5}, ...} among the component's
  // fields; they become "mount": {"datas": [{"name", "bytes"}]} with the runtime's own encoder.
  void EncodeLuaFieldValues(json& node, const SourceFile& from, int depth) {
    // Past the limit this returns without an error. RewriteAssetRefs runs first on the same tree,
    // counts array levels as well, and reports the depth: a grandchild node is at depth 2 here and
    // at depth 4 there.
    if (depth > kMaxJsonDepth || !node.is_object()) return;
    if (auto cs = node.find("components"); cs != node.end() && cs->is_array()) {
      for (json& c : *cs) {
        if (!c.is_object() || c.value("type", "") != "LuaBehaviour.LuaBehaviour") continue;
        json& fields = c["fields"];
        if (!fields.is_object() || !fields.contains("values")) continue;
        // A copy, since the erase on the next line would leave a reference dangling.
        const json values = fields["values"];
        fields.erase("values");
        if (!values.is_object()) {
          Fail(from.rel + ": the Lua component's \"values\" must be an object");
          continue;
        }
        // "mount" and "datas" are created when absent; a "datas" array already in the template is
        // kept and appended to.
        json& datas = fields["mount"]["datas"];
        if (!datas.is_array()) datas = json::array();
        for (const auto& [name, v] : values.items()) {
          if (!v.is_object() || !v.contains("type") || !v["type"].is_string() || !v.contains("value")) {
            Fail(from.rel + ": Lua field " + name + " needs {\"type\": word, \"value\": ...}");
            continue;
          }
          // The encoder's exceptions are caught per field, so that the message can name the file
          // and field and the remaining fields are still tried.
          try {
            datas.push_back({{"name", name}, {"bytes", LuaBehaviour::FieldBlob::Encode(v["type"].get<std::string>(), v["value"])}});
          } catch (const std::exception& e) {
            Fail(from.rel + ": Lua field " + name + ": " + e.what());
          }
        }
      }
    }
    if (auto children = node.find("children"); children != node.end() && children->is_array())
      for (json& child : *children) EncodeLuaFieldValues(child, from, depth + 1);
  }

  void RewriteAssetRefs(json& j, const SourceFile& from, int depth) {
    if (depth > kMaxJsonDepth) {
      Fail(from.rel + ": nested deeper than " + std::to_string(kMaxJsonDepth));
      return;
    }
    // An object with a textual "$asset" is treated as a leaf: its other members are not visited.
    // When Reference() fails, the path stays as it was, and the recorded error fails the pack.
    if (j.is_object() && j.contains("$asset") && j["$asset"].is_string()) {
      if (auto name = Reference(j["$asset"].get<std::string>(), from)) j["$asset"] = *name;
      return;
    }
    if (j.is_structured())
      for (auto& child : j) RewriteAssetRefs(child, from, depth + 1);
  }

  std::optional<json> ReadJsonFile(const SourceFile& f) {
    // Malformed text comes back as a discarded value, which has to be tested before the JSON is
    // used.
    json j = Engine::BoundedJson::Parse(Util::GetFileText((resources_ / f.rel).string()));
    if (j.is_discarded()) {
      Fail(f.rel + ": not JSON");
      return std::nullopt;
    }
    return j;
  }

  // The sprites of an image: its ".meta" sidecar's list, or one sprite of the whole image.
  std::optional<json> SpritesOf(const std::string& rel, const Engine::Texture2D& image) {
    const fs::path sidecar = resources_ / (rel + ".meta");
    if (!fs::exists(sidecar)) {
      // The rect is x, y, width, height: a 64 by 32 image gives [0, 0, 64, 32].
      json whole = {{"name", Stem(rel)}, {"rect", json::array({0, 0, image.width(), image.height()})}};
      return json::array({whole});
    }
    json meta = Engine::BoundedJson::Parse(Util::GetFileText(sidecar.string()));
    if (meta.is_discarded() || !meta.is_object() || !meta.contains("sprites") || !meta["sprites"].is_array()) {
      Fail(rel + ".meta: must be {\"sprites\": [...]}");
      return std::nullopt;
    }
    // Only the shape of the list is checked here; PackAtlas checks the sprite names for itself.
    return meta["sprites"];
  }

  // Decoding proves that the image loads and gives SpritesOf its size. What is returned, and later
  // packed, is the file's own PNG bytes and not the decoded pixels.
  std::optional<std::string> ReadImage(const std::string& rel, Engine::Texture2D& image) {
    if (Extension(rel) != "png") {
      Fail(rel + ": only PNG images are packed");
      return std::nullopt;
    }
    std::string bytes = Util::GetFileBytes((resources_ / rel).string());
    std::string error;
    if (!image.LoadImage(bytes, error)) {
      Fail(rel + ": " + error);
      return std::nullopt;
    }
    return bytes;
  }

  // Builds one entry: `meta` takes the JSON description and `data` the raw bytes, with Text as the
  // kind unless a branch changes it. A branch that fails has recorded its error and returns before
  // the push at the end, so no half-built entry reaches entries_.
  void PackResource(const SourceFile& f) {
    const std::string ext = Extension(f.rel);
    Entry entry{f.assetName, AssetKind::Text, "", ""};
    // "jpg" is listed so that ReadImage refuses it with a message; the last branch would pack it
    // as a text asset.
    if (ext == "png" || ext == "jpg") {
      Engine::Texture2D image;
      auto bytes = ReadImage(f.rel, image);
      auto sprites = bytes ? SpritesOf(f.rel, image) : std::nullopt;
      if (!sprites) return;
      entry.kind = AssetKind::Texture;
      entry.meta = json{{"sprites", *sprites}}.dump();
      entry.data = std::move(*bytes);
    } else if (ext == "spriteatlas") {
      if (!PackAtlas(f, entry)) return;
    } else if (ext == "mat") {
      auto j = ReadJsonFile(f);
      if (!j) return;
      std::map<std::string, std::string> textures;
      std::string error;
      if (!Engine::Material::FromJson(*j, textures, error)) {
        Fail(f.rel + ": " + error);
        return;
      }
      // Iterates over the separate map that FromJson filled, so the JSON can be changed inside the
      // loop. File paths become asset names, and textures from other bundles become dependencies.
      for (const auto& [property, rel] : textures)
        if (auto name = Reference(rel, f)) (*j)["textures"][property] = *name;
      entry.kind = AssetKind::Material;
      entry.meta = j->dump();
    } else if (ext == "prefab") {
      auto j = ReadJsonFile(f);
      if (!j) return;
      // Must come before EncodeLuaFieldValues: an "$asset" inside a Lua component's "values" has
      // to be replaced while it is still JSON, because afterwards it is part of an encoded blob.
      RewriteAssetRefs(*j, f, 0);
      EncodeLuaFieldValues(*j, f, 0);
      entry.kind = AssetKind::Template;
      entry.meta = j->dump();
      std::string error;
      // Checks the exact text that will be stored, after both rewrites.
      if (!Engine::GameObjectTemplate::FromJson(entry.meta, error)) {
        Fail(f.rel + ": " + error);
        return;
      }
    } else if (ext == "asset") {
      auto j = ReadJsonFile(f);
      if (!j) return;
      if (!j->is_object() || !j->contains("type") || !(*j)["type"].is_string()) {
        Fail(f.rel + ": a data asset is {\"type\": text, \"data\": ...}");
        return;
      }
      RewriteAssetRefs(*j, f, 0);
      entry.kind = AssetKind::Data;
      entry.meta = j->dump();
    } else if (ext == "playable") {
      // A timeline: its tracks and clips, stored as the timeline data asset the engine reads.
      auto j = ReadJsonFile(f);
      if (!j) return;
      Engine::Timeline::TimelineAsset timeline;
      std::string error;
      if (!timeline.FromJson(*j, error)) {
        Fail(f.rel + ": " + error);
        return;
      }
      entry.kind = AssetKind::Data;
      // Wrapped in the same {"type", "data"} shape that a ".asset" file has, so both are stored as
      // one kind of asset.
      entry.meta = json{{"type", Engine::Timeline::TimelineAsset::StaticType().Name()}, {"data", *j}}.dump();
    } else if (ext == "fui") {
      if (!CheckUIPackage(f)) return;
      entry.data = Util::GetFileBytes((resources_ / f.rel).string());
    } else if (ext == "wav" || ext == "mp3" || ext == "ogg") {
      entry.kind = AssetKind::AudioClip;
      entry.data = Util::GetFileBytes((resources_ / f.rel).string());
      json meta = json::object();
      // For the other formats, and for a WAV whose header gives no facts, the meta stays an empty
      // object.
      if (ext == "wav") WavFacts(entry.data, meta);
      entry.meta = meta.dump();
    } else {
      entry.data = Util::GetFileBytes((resources_ / f.rel).string());
    }
    entries_[f.bundle].push_back(std::move(entry));
  }

  // A UI package description: read as the game reads it, named as its file is, and every image
  // it names an image file beside it (which goes in as a texture like any other).
  bool CheckUIPackage(const SourceFile& f) {
    std::string error;
    auto package = UIPackage::UIPackage::Parse(Util::GetFileText((resources_ / f.rel).string()), error);
    if (!package) return Fail(f.rel + ": " + error);
    if (package->name() != Stem(f.rel)) return Fail(f.rel + ": the package inside is named " + package->name());
    const fs::path folder = (resources_ / f.rel).parent_path();
    for (const auto& item : package->items()) {
      if (item->type != UIPackage::PackageItemType::Image) continue;
      // SafePath::Problem is asked first, so a path it refuses is not looked up on disk.
      if (!SafePath::Problem(item->file).empty() || Extension(item->file) != "png" ||
          !fs::is_regular_file(folder / item->file))
        return Fail(f.rel + ": image " + item->name + " has no png file beside it (" + item->file + ")");
    }
    return true;
  }

  // {"sprites": [image or folder below BaseDir, ...]}: one page per image, its sprites on it.
  bool PackAtlas(const SourceFile& f, Entry& entry) {
    auto j = ReadJsonFile(f);
    if (!j) return false;
    if (!j->is_object() || !j->contains("sprites") || !(*j)["sprites"].is_array())
      return Fail(f.rel + ": an atlas is {\"sprites\": [image or folder, ...]}");
    std::vector<std::string> images;
    for (const json& item : (*j)["sprites"]) {
      if (!item.is_string()) return Fail(f.rel + ": atlas items are paths");
      const std::string rel = item.get<std::string>();
      if (!SafePath::Problem(rel).empty()) return Fail(f.rel + ": bad atlas path " + rel);
      const fs::path path = resources_ / rel;
      if (fs::is_directory(path)) {
        // A folder gives the PNG files at every depth below it and skips the rest without a word.
        // A file named directly is taken whatever its type, and ReadImage then rejects it if it is
        // not a PNG.
        for (const std::string& inner : ListFiles(path))
          if (Extension(inner) == "png") images.push_back((fs::path(rel) / inner).generic_string());
      } else if (fs::is_regular_file(path)) {
        images.push_back(rel);
      } else {
        return Fail(f.rel + ": atlas item " + rel + " does not exist");
      }
    }
    json pages = json::array(), sprites = json::array();
    // Sprite names must be unique over the whole atlas, not just within one image, so a sprite of
    // an image reached both by its own path and through its folder is refused as a repeat.
    std::set<std::string> names;
    for (const std::string& rel : images) {
      Engine::Texture2D image;
      auto bytes = ReadImage(rel, image);
      auto list = bytes ? SpritesOf(rel, image) : std::nullopt;
      if (!list) return false;
      for (json s : *list) {
        if (!s.is_object() || !s.contains("name") || !s["name"].is_string())
          return Fail(rel + ": a sprite needs a name");
        if (!names.insert(s["name"].get<std::string>()).second)
          return Fail(f.rel + ": two sprites named " + s["name"].get<std::string>());
        // The page is pushed after its sprites, so pages.size() is still this image's own index: 0
        // for the first image, 1 for the second.
        s["page"] = pages.size();
        sprites.push_back(std::move(s));
      }
      // Pages are stored as byte lengths and their bytes are joined in the same order, so a page's
      // start is the sum of the lengths before it: with [100, 250], the second page covers bytes
      // 100 to 349. The two lines must stay in step.
      pages.push_back(bytes->size());
      entry.data += *bytes;
    }
    entry.kind = AssetKind::SpriteAtlas;
    entry.meta = json{{"pages", pages}, {"sprites", sprites}}.dump();
    return true;
  }

  void AddConfBundle() {
    // Sorted maps, so that the same project always gives the same bytes.
    std::map<std::string, std::string> names;
    for (const auto& [k, v] : *BundleConfig::BundleNameMap()) names.emplace(k, v);
    std::map<std::string, std::string> lua(fileToBundle_.begin(), fileToBundle_.end());
    entries_[kConfBundle] = {
        {"bundle", AssetKind::Text, "", *rulesText_},
        {"bundlenamemap", AssetKind::Text, "", json(names).dump(1)},
        {"filetobundle", AssetKind::Text, "", json(lua).dump(1)},
    };
  }

  void CheckBundleNames() {
    for (const auto& [bundle, entries] : entries_) {
      if (!SafePath::Problem(bundle).empty()) Fail("bundle name " + bundle + ": " + SafePath::Problem(bundle));
      // Containers() assigns the platform's entry and Write() writes both lists into the same
      // folder, so a bundle with one of these names would be overwritten. The platform bundle is
      // not in entries_ yet, so it does not trip this check itself.
      if (bundle == options_.platform || bundle == "version_list" || bundle == "dynamicres_version_list")
        Fail("bundle name " + bundle + " is reserved for the packer's own files");
      // A bundle file cannot also be the folder of another bundle.
      auto next = entries_.upper_bound(bundle);
      if (next != entries_.end() && next->first.rfind(bundle + "/", 0) == 0)
        Fail("bundle " + bundle + " would be a file and the folder of bundle " + next->first);
    }
    // Tested on the name map and not on entries_, which by now holds the packer's own Lua and
    // "confs" bundles as well. A resource bundle called "confs" would already have lost its
    // entries to the assignment in AddConfBundle.
    for (const auto& [key, value] : *BundleConfig::BundleNameMap())
      if (value.rfind(kLuaBundlePrefix, 0) == 0 || value == kConfBundle)
        Fail("resources of " + key + " would go into bundle " + value + ", which the packer writes itself");
  }

  // Every bundle's bytes, the manifest's platform bundle last.
  std::optional<std::map<std::string, std::string>> Containers() {
    Engine::AssetBundleManifest::DirectMap direct;
    for (const auto& [bundle, entries] : entries_) {
      // operator[] adds an empty set for a bundle without dependencies, so every bundle gets a row
      // in the manifest.
      const auto& d = deps_[bundle];
      direct[bundle] = std::vector<std::string>(d.begin(), d.end());
    }
    // Added after the loop above, so the manifest does not list its own bundle; the loop below
    // then serializes it like the rest.
    entries_[options_.platform] = {
        {"assetbundlemanifest", AssetKind::Manifest, Engine::AssetBundleManifest(std::move(direct)).ToJson(), ""}};
    std::map<std::string, std::string> containers;
    for (const auto& [bundle, entries] : entries_) {
      std::string error;
      auto bytes = Engine::BundleFormat::Write(bundle, entries, error);
      if (!bytes) {
        Fail("bundle " + bundle + ": " + error);
        return std::nullopt;
      }
      containers[bundle] = std::move(*bytes);
    }
    return containers;
  }

  // Reads every asset back with the game's own reader, all bundles loaded together so that
  // references between them resolve; whatever it cannot read is logged as an error.
  void Verify(const std::map<std::string, std::string>& containers) {
    std::vector<std::shared_ptr<Engine::AssetBundle>> opened;
    // A bundle that does not open is skipped here. Write() calls Clean() straight after Verify(),
    // which turns the logged errors into a failed pack.
    for (const auto& [bundle, bytes] : containers)
      if (auto b = Engine::AssetBundle::LoadFromMemory(bytes, bundle)) opened.push_back(b);
    for (auto& b : opened) b->LoadAllAssets();
    // Unloaded in a separate loop, once everything has been read, because a bundle may still be
    // needed by references from another.
    for (auto& b : opened) b->Unload(true);
  }

  // Everything that can be checked in memory comes before remove_all, so a pack that fails up to
  // there leaves the previous output in place. A failure after that point can leave the folder
  // partly written.
  bool Write() {
    auto containers = Containers();
    if (!containers) return false;
    Verify(*containers);
    if (!Clean()) return false;
    const std::string relDir = "Bundles/" + options_.platform + "/";
    const fs::path dir = fs::path(options_.outputRoot) / relDir;
    fs::remove_all(dir);  // no bundle of an earlier pack survives
    fs::create_directories(dir);
    std::string list;
    for (const auto& [bundle, bytes] : *containers) {
      auto file = SafePath::Join(dir.string(), bundle);
      if (!file) return Fail("bundle " + bundle + " would lie outside " + dir.string());
      // The padding is written in front of the container, and its length is kept as the offset at
      // which the container starts. The MD5 and size in the list are taken from the finished file,
      // padding included.
      const std::string padding = Util::NameBytes(bundle);
      Util::WriteFile(*file, padding + bytes, false);
      PackedBundle& packed = out_[bundle];
      for (const Entry& e : entries_[bundle]) packed.assets.push_back(e.name);
      packed.dependencies = deps_[bundle];
      packed.file = *file;
      packed.offset = static_cast<int32_t>(padding.size());
      // Names in the list start at the output root, for example "Bundles/Android/lgame/ui", so
      // LayOutCdn can join them directly to its packaged folder.
      list += relDir + bundle + "=" + Util::md5file(*file) + "=" + std::to_string(Util::fileSize(*file)) + "\n";
    }
    const std::string bankDir = "SoundBanks/" + options_.platform + "/";
    // Bank files get no padding, and they appear in the list but not in the result map.
    for (const auto& [name, bytes] : bankFiles_) {
      const fs::path file = dir / bankDir / name;
      fs::create_directories(file.parent_path());
      Util::WriteFile(file.string(), bytes, false);
      list += relDir + bankDir + name + "=" + Util::md5file(file.string()) + "=" +
              std::to_string(Util::fileSize(file.string())) + "\n";
    }
    // Comes after the bundles and banks because its lines need their hashes. Neither list file is
    // named in it.
    Util::WriteFile((dir / "version_list").string(), list, true);
    // The list of on-demand files, which the game reads at every start: this packer makes none.
    Util::WriteFile((dir / "dynamicres_version_list").string(), "", true);
    return true;
  }

  const Options& options_;
  std::vector<std::string>& errors_;
  std::map<std::string, PackedBundle>& out_;
  Engine::LogCapture& log_;
  fs::path resources_;
  std::optional<std::string> rulesText_;
  std::vector<SourceFile> files_;
  std::map<std::string, std::string> assetBundle_;  // asset name -> bundle
  // Lower-case Lua path -> path with its group, such as "main.lua" -> "root/main.lua"; stored in
  // the "confs" bundle.
  std::map<std::string, std::string> fileToBundle_;
  // Bundle -> its assets, in the order they were packed, which PackedBundle::assets repeats.
  std::map<std::string, std::vector<Entry>> entries_;
  // Bundle -> the other bundles its assets name directly; filled by Reference().
  std::map<std::string, std::set<std::string>> deps_;
  std::map<std::string, std::string> bankFiles_;  // sound bank file name -> bytes
};

// The packer reads the rules as the editor does; the game's settings come back afterwards.
class EditorSetting {
 public:
  // The cached rules are dropped before the root changes, so the next use reads them from this
  // project.
  explicit EditorSetting(const std::string& projectRoot) : saved_(BundleEditor::ProjectRoot) {
    Clear();
    BundleEditor::ProjectRoot = projectRoot;
  }
  // Runs on every way out of Packer::Run, a caught exception included, so this project's rules do
  // not stay behind in the process.
  ~EditorSetting() {
    Clear();
    BundleEditor::ProjectRoot = saved_;
  }

 private:
  static void Clear() {
    BundleConfig::Reset();
    BundleConfig::BundleSettingDic.reset();
  }
  std::string saved_;
};

}  // namespace

// Clearing both results first lets one Packer run again. `editor` is declared outside the try
// block, so its settings last for the whole job. If writing fails midway, Bundles() may already
// hold the bundles handled up to then.
bool Packer::Run() {
  errors_.clear();
  bundles_.clear();
  EditorSetting editor(options_.projectRoot);
  Engine::LogCapture log;
  try {
    return PackJob(options_, errors_, bundles_, log).Go();
  } catch (const std::exception& e) {
    Fail(std::string("halvorn-pack: ") + e.what());
    return false;
  }
}

}  // namespace Halvorn::Pack

/*
 * Opens asset bundles from a file or from memory, keeps them in a process-wide list and decodes
 * their entries on first request. A load goes from a name through Find to entry numbers, through
 * Objects to the cached slot or to Decode, and then through a filter on the asset type.
 * Asynchronous requests do the same work in one piece, put off through MainThreadQueue. entries_,
 * blobs_ and slots_ share one index and must stay in step; Unload finishes the tracked requests,
 * empties all three and takes the bundle off the list.
 */
#include "platform/engine/AssetBundle.h"
#include "platform/engine/BoundedJson.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include <nlohmann/json.hpp>

#include "platform/engine/AssetBundleManifest.h"
#include "platform/engine/AudioClip.h"
#include "platform/engine/DataAsset.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/GameObjectTemplate.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/engine/Material.h"
#include "platform/engine/SpriteAtlas.h"
#include "platform/engine/TextAsset.h"
#include "platform/engine/Time.h"

namespace Engine {

namespace {

using nlohmann::json;

// The list owns its bundles: one stays alive without any caller holding it until Unload removes
// it. Order is that of opening, which is also the order in which materials search other bundles
// for textures.
std::vector<std::shared_ptr<AssetBundle>>& Loaded() {
  static std::vector<std::shared_ptr<AssetBundle>> loaded;
  return loaded;
}

// Changes ASCII letters only, so the result does not depend on the locale and UTF-8 bytes pass
// through untouched.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::string FileName(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Cuts at the last dot only: "hero.png" gives "hero" and "a.b.png" gives "a.b". A name that starts
// with its only dot is kept whole, since its stem would be empty.
std::string Stem(const std::string& fileName) {
  size_t dot = fileName.rfind('.');
  return dot == std::string::npos || dot == 0 ? fileName : fileName.substr(0, dot);
}

bool StartsWith(const std::string& s, std::string_view prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

// Demands exactly `n` numbers. On failure `out` may already be partly overwritten, so callers must
// give up and not fall back to their defaults.
bool Numbers(const json& j, float* out, size_t n) {
  if (!j.is_array() || j.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (!j[i].is_number()) return false;
    out[i] = j[i].get<float>();
  }
  return true;
}

// A sprite description on `texture`: {"name", "rect": [x, y, w, h], "pivot": [x, y],
// "pixelsPerUnit", "border": [l, b, r, t]}; the rect must lie on the texture.
std::shared_ptr<Sprite> ReadSprite(const json& j, const std::shared_ptr<Texture2D>& texture, std::string& error) {
  if (!j.is_object() || !j.contains("name") || !j["name"].is_string()) {
    error = "a sprite needs a \"name\" text";
    return nullptr;
  }
  const std::string spriteName = j["name"].get<std::string>();
  float r[4];
  if (!j.contains("rect") || !Numbers(j["rect"], r, 4)) {
    error = "sprite " + spriteName + ": \"rect\" must be [x, y, width, height]";
    return nullptr;
  }
  // Stated as the negation of what must hold, so a value that compares false with everything is
  // refused too. On a 64x64 texture [32, 0, 32, 64] passes, as 32 + 32 = 64, and a width of 33
  // fails.
  if (!(r[0] >= 0 && r[1] >= 0 && r[2] > 0 && r[3] > 0 && r[0] + r[2] <= texture->width() &&
        r[1] + r[3] <= texture->height())) {
    error = "sprite " + spriteName + ": rect lies outside its texture";
    return nullptr;
  }
  float pivot[2] = {0.5f, 0.5f};
  if (j.contains("pivot") && !Numbers(j["pivot"], pivot, 2)) {
    error = "sprite " + spriteName + ": \"pivot\" must be [x, y]";
    return nullptr;
  }
  float ppu = 100.f;
  if (j.contains("pixelsPerUnit")) {
    // The test is made on the converted float, so a tiny number such as 1e-50, which becomes 0, is
    // refused as well.
    if (!j["pixelsPerUnit"].is_number() || !(j["pixelsPerUnit"].get<float>() > 0)) {
      error = "sprite " + spriteName + ": \"pixelsPerUnit\" must be a positive number";
      return nullptr;
    }
    ppu = j["pixelsPerUnit"].get<float>();
  }
  float border[4] = {0, 0, 0, 0};
  if (j.contains("border") && !Numbers(j["border"], border, 4)) {
    error = "sprite " + spriteName + ": \"border\" must be [left, bottom, right, top]";
    return nullptr;
  }
  auto sprite = Sprite::Create(texture, Rect(r[0], r[1], r[2], r[3]), Vector2(pivot[0], pivot[1]), ppu,
                               Vector4(border[0], border[1], border[2], border[3]));
  sprite->name = spriteName;
  return sprite;
}

// Empty meta is valid and gives an empty object. A null result means failure and nothing else,
// because a text that holds a JSON null is no object and is refused too; callers therefore test
// is_null().
json ParseMeta(std::string_view meta, std::string& error) {
  if (meta.empty()) return json::object();
  json j = BoundedJson::Parse(meta);
  if (j.is_discarded() || !j.is_object()) {
    error = "meta is not a JSON object";
    return json();
  }
  return j;
}

}  // namespace

// --- AsyncOperation ---

void AsyncOperation::OnCompleted(std::function<void()> callback) {
  // A callback added after completion runs at once, inside this call, so the caller must be ready
  // for it before OnCompleted returns.
  if (done_) {
    callback();
    return;
  }
  callbacks_.push_back(std::move(callback));
}

void AsyncOperation::Complete() {
  // Execute can lead back here, for example when the load unloads its own bundle and Unload
  // completes the pending requests; running_ stops that second entry.
  if (done_ || running_) return;
  running_ = true;
  Execute();
  running_ = false;
  done_ = true;
  // done_ is already set and the list moved out, so a callback that adds another one gets it run
  // directly and does not change the vector being walked.
  auto callbacks = std::move(callbacks_);
  for (auto& cb : callbacks) cb();
}

void AsyncOperation::Schedule() {
  startFrame_ = Time::frameCount;
  // The queued function holds a shared pointer, so the operation lives until it finishes even if
  // the caller drops it.
  MainThreadQueue::Post([self = shared_from_this()] { self->FinishIfDue(); });
}

void AsyncOperation::FinishIfDue() {
  // Unload may have completed the operation while it was waiting in the queue; then nothing is
  // left to do. Otherwise a request made in frame 10 is queued again if its turn comes within
  // frame 10, and completes in frame 11.
  if (done_) return;
  if (Time::frameCount == startFrame_) {
    // Asked for in this very frame: finish at the next frame's point.
    MainThreadQueue::Post([self = shared_from_this()] { self->FinishIfDue(); });
    return;
  }
  Complete();
}

// The whole file is read here, when the request completes, so a missing or damaged file is logged
// then and leaves bundle_ null.
void AssetBundleCreateRequest::Execute() { bundle_ = AssetBundle::LoadFromFile(path_, offset_); }

void AssetBundleRequest::Execute() {
  switch (mode_) {
    case Mode::One:
      // A failed load adds nothing, so assets_ is empty then and does not hold a null pointer.
      if (auto a = bundle_->LoadAsset(name_, type_)) assets_.push_back(std::move(a));
      break;
    case Mode::WithSubAssets:
      assets_ = bundle_->LoadAssetWithSubAssets(name_, type_);
      break;
    case Mode::All:
      assets_ = bundle_->LoadAllAssets(type_);
      break;
  }
}

// --- AssetBundle: opening and unloading ---

AssetBundle::AssetBundle(BundleFormat::Index index, std::vector<std::string> blobs, std::string origin)
    : blobs_(std::move(blobs)), origin_(std::move(origin)), bundleName_(std::move(index.bundleName)),
      entries_(std::move(index.entries)) {
  name = bundleName_;
  // One slot per entry, each empty until Objects decodes it.
  slots_.resize(entries_.size());
  for (size_t i = 0; i < entries_.size(); ++i) {
    // emplace keeps the first entry if a full name occurs twice. The short names below collect
    // every entry instead, as files in different folders may share them: "ui/hero.png" is found as
    // "ui/hero.png", "hero.png" and "hero".
    byName_.emplace(entries_[i].name, i);
    const std::string file = FileName(entries_[i].name);
    byFileName_[file].push_back(i);
    const std::string stem = Stem(file);
    // Without an extension stem and file name are equal, and the entry would be listed twice under
    // one key.
    if (stem != file) byFileName_[stem].push_back(i);
  }
}

AssetBundle::~AssetBundle() = default;

namespace {
AssetBundle::PackagedFileResolver& Resolver() {
  static AssetBundle::PackagedFileResolver resolver;
  return resolver;
}
}  // namespace

void AssetBundle::SetPackagedFileResolver(PackagedFileResolver resolver) { Resolver() = std::move(resolver); }

std::optional<std::string> AssetBundle::FileSystemPath(const std::string& path) {
  // "jar:file://<package>!/..." and "<package>!/...": a file inside the app package.
  if (path.find("!/") == std::string::npos && !StartsWith(path, "jar:")) return path;
  // With no resolver installed a path into a package cannot be opened; LoadFromFile reports it as
  // a missing file.
  if (!Resolver()) return std::nullopt;
  return Resolver()(path);
}

std::shared_ptr<AssetBundle> AssetBundle::Open(BundleFormat::Index index, std::vector<std::string> blobs,
                                               const std::string& origin) {
  std::shared_ptr<AssetBundle> bundle(new AssetBundle(std::move(index), std::move(blobs), origin));
  // Nothing looks for an earlier bundle of the same origin, so opening a file twice gives two
  // independent bundles with separate assets.
  Loaded().push_back(bundle);
  return bundle;
}

namespace {

std::optional<BundleFormat::Index> ReadIndex(std::string_view head, uint64_t size, const std::string& origin) {
  std::string error;
  auto index = BundleFormat::Read(head, size, error);
  if (!index) EngineLog::LogError("AssetBundle: failed to read '" + origin + "': " + error);
  return index;
}

// A file open for reading, closed with its scope.
class InputFile {
 public:
  // O_NONBLOCK: opening a FIFO must not wait for a writer; reads of regular files ignore it.
  explicit InputFile(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {}
  ~InputFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  int fd() const { return fd_; }
  // `n` bytes at `at` into `out`; false when the file ends before them or reading fails.
  bool ReadAt(uint64_t at, size_t n, std::string& out) const {
    out.resize(n);
    // pread may deliver fewer bytes than asked, so the loop goes on from what has arrived. A
    // signal only repeats the call, and 0 means the file ended early. The position is passed each
    // time, so no read depends on an earlier one.
    for (size_t done = 0; done < n;) {
      const ssize_t got = ::pread(fd_, out.data() + done, n - done, static_cast<off_t>(at + done));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return false;
      done += static_cast<size_t>(got);
    }
    return true;
  }

 private:
  int fd_;
};

}  // namespace

std::shared_ptr<AssetBundle> AssetBundle::LoadFromFile(const std::string& path, uint64_t offset) {
  auto fail = [](const std::string& why) -> std::shared_ptr<AssetBundle> {
    EngineLog::LogError("AssetBundle: " + why);
    return nullptr;
  };
  const std::string noSuchFile = "unable to open '" + path + "': no such file";
  const std::optional<std::string> fileName = FileSystemPath(path);
  if (!fileName) return fail(noSuchFile);
  const InputFile file(*fileName);
  if (file.fd() < 0) return fail(errno == ENOENT || errno == ENOTDIR ? noSuchFile : "unable to open '" + path + "'");
  struct stat info {};
  // A directory can be opened for reading as well, so the open alone does not prove that this is a
  // file.
  if (::fstat(file.fd(), &info) != 0 || !S_ISREG(info.st_mode)) return fail(noSuchFile);
  const uint64_t fileSize = static_cast<uint64_t>(info.st_size);
  // An offset equal to the file size passes and leaves zero bytes, which ReadIndex then has to
  // judge.
  if (offset > fileSize)
    return fail("offset " + std::to_string(offset) + " lies past the end of '" + path + "'");

  // The header and table first, then each entry's bytes into a buffer of its own: a text asset
  // takes its buffer over instead of copying out of one for the whole file.
  const std::string readFailed = "reading '" + path + "' failed";
  // From here on the bundle is treated as starting at `offset`: a 1000-byte file with offset 100
  // leaves 900 bytes, and the table's blob offsets count from byte 100.
  const uint64_t size = fileSize - offset;
  std::string head;
  // The header is read first because IndexSize needs it to tell how long header and table are
  // together; the second read then fetches both from the start. Both lengths are capped at `size`,
  // so a short file or a huge stated size is not read past its end.
  if (!file.ReadAt(offset, std::min<uint64_t>(BundleFormat::kHeaderSize, size), head) ||
      !file.ReadAt(offset, std::min(BundleFormat::IndexSize(head), size), head))
    return fail(readFailed);
  auto index = ReadIndex(head, size, path);
  if (!index) return nullptr;
  std::vector<std::string> blobs(index->entries.size());
  for (size_t i = 0; i < blobs.size(); ++i) {
    const BundleFormat::EntryInfo& e = index->entries[i];
    // Meta and data of an entry lie next to each other and stay in one buffer, which SplitBlob
    // later divides.
    if (!file.ReadAt(offset + e.blobOffset, e.metaSize + e.dataSize, blobs[i])) return fail(readFailed);
  }
  return Open(std::move(*index), std::move(blobs), path);
}

std::shared_ptr<AssetBundleCreateRequest> AssetBundle::LoadFromFileAsync(const std::string& path, uint64_t offset) {
  std::shared_ptr<AssetBundleCreateRequest> request(new AssetBundleCreateRequest(path, offset));
  request->Schedule();
  return request;
}

// Copies each entry's bytes out of `bytes`, giving the same layout of separate buffers as
// LoadFromFile. `origin` labels the bundle and its errors and is not opened.
std::shared_ptr<AssetBundle> AssetBundle::LoadFromMemory(std::string bytes, const std::string& origin) {
  auto index = ReadIndex(bytes, bytes.size(), origin);
  if (!index) return nullptr;
  std::vector<std::string> blobs;
  blobs.reserve(index->entries.size());
  for (const BundleFormat::EntryInfo& e : index->entries) blobs.push_back(bytes.substr(e.blobOffset, e.metaSize + e.dataSize));
  return Open(std::move(*index), std::move(blobs), origin);
}

std::vector<std::shared_ptr<AssetBundle>> AssetBundle::GetAllLoadedAssetBundles() { return Loaded(); }

void AssetBundle::UnloadAllAssetBundles(bool unloadAllObjects) {
  // Works on a copy, since Unload erases from the list. A bundle that an earlier one's callbacks
  // have already unloaded returns at once.
  auto all = Loaded();
  for (auto& b : all) b->Unload(unloadAllObjects);
}

void AssetBundle::Unload(bool unloadAllLoadedObjects) {
  if (IsDestroyed()) return;
  // Pending loads finish first, as they would before the engine lets the bundle go.
  auto pending = std::move(pending_);
  // The list was moved out first, because a completion callback may start another request on this
  // bundle and so append to pending_ during the loop.
  for (auto& weak : pending)
    if (auto r = weak.lock()) r->Complete();
  if (unloadAllLoadedObjects) {
    for (Slot& slot : slots_) {
      // Without the flag the assets survive for callers who still hold them; the bundle merely
      // drops its own references below.
      for (auto& a : slot.objects) a->DestroyAsset();
      // Pages and sprites of an atlas are not among the slot's objects, so they need a pass of
      // their own.
      for (auto& a : slot.owned) a->DestroyAsset();
    }
  }
  slots_.clear();
  byName_.clear();
  byFileName_.clear();
  entries_.clear();
  blobs_.clear();
  auto& loaded = Loaded();
  auto it = std::find_if(loaded.begin(), loaded.end(), [this](const auto& b) { return b.get() == this; });
  std::shared_ptr<AssetBundle> keep;  // the registry may hold the last reference to this object
  if (it != loaded.end()) {
    keep = *it;
    loaded.erase(it);
  }
  // Set last, because the pending loads completed above go through CheckLoaded and would fail on a
  // bundle already marked.
  MarkDestroyed();
}

// --- AssetBundle: finding and decoding ---

bool AssetBundle::CheckLoaded(const char* call) const {
  if (!IsDestroyed()) return true;
  EngineLog::LogError(std::string("AssetBundle.") + call + ": bundle '" + bundleName_ + "' is unloaded");
  return false;
}

// Returns entry numbers, best match first. A full name gives one entry; a name with a "/" that is
// not a full name gives none; a bare name gives all entries that share it. Only the request is
// lowercased, so an entry is found only if its name in the table is lower case.
std::vector<size_t> AssetBundle::Find(const std::string& assetName) const {
  const std::string key = Lower(assetName);
  auto full = byName_.find(key);
  if (full != byName_.end()) return {full->second};
  if (key.find('/') != std::string::npos) return {};
  auto shortName = byFileName_.find(key);
  return shortName == byFileName_.end() ? std::vector<size_t>{} : shortName->second;
}

// Decodes an entry on first use and returns the cached objects from then on, which is why loading
// twice gives the same asset. Failure gives an empty list, so callers just iterate. The reference
// points into the slot and ends with Unload.
const std::vector<std::shared_ptr<Asset>>& AssetBundle::Objects(size_t i) {
  static const std::vector<std::shared_ptr<Asset>> none;
  if (slots_[i].loaded) return slots_[i].objects;
  if (slots_[i].decoding) return none;  // an entry that refers to itself, directly or not
  slots_[i].decoding = true;
  std::string error;
  // Decoding fills a local slot, so half the objects of a broken entry never become visible, and
  // the target survives if Unload clears slots_ meanwhile. For the same reason slots_[i] is looked
  // up anew each time and touched only after the IsDestroyed check.
  Slot fresh;
  const bool ok = Decode(i, fresh, error);
  if (IsDestroyed()) return none;  // a load it started unloaded this bundle
  slots_[i].decoding = false;
  // The slot stays unloaded and keeps its bytes, so a later request tries again and logs the error
  // again.
  if (!ok) {
    EngineLog::LogError("AssetBundle '" + bundleName_ + "': cannot load " + entries_[i].name + ": " + error);
    return none;
  }
  fresh.loaded = true;
  slots_[i] = std::move(fresh);
  blobs_[i] = std::string();  // an entry decodes once: its bytes are done with
  return slots_[i].objects;
}

// Builds the objects of one entry into `slot`. Kinds with a single object set `main`, which is
// named and stored at the end; a texture stores several and returns by itself. Returning false
// needs `error` filled, as Objects logs it.
bool AssetBundle::Decode(size_t i, Slot& slot, std::string& error) {
  using BundleFormat::AssetKind;
  const BundleFormat::EntryInfo& entry = entries_[i];
  std::string_view metaText, data;
  if (!BundleFormat::SplitBlob(blobs_[i], entry, metaText, data, error)) return false;
  const std::string objectName = Stem(FileName(entry.name));
  std::shared_ptr<Asset> main;

  switch (entry.kind) {
    case AssetKind::Text:
      // Without meta the text is the whole buffer, which the asset takes over.
      main = std::make_shared<TextAsset>(metaText.empty() ? std::move(blobs_[i]) : std::string(data));
      break;

    case AssetKind::Texture: {
      json meta = ParseMeta(metaText, error);
      if (meta.is_null()) return false;
      auto texture = std::make_shared<Texture2D>();
      if (!texture->LoadImage(data, error)) return false;
      texture->name = objectName;
      // The texture goes in front of its sprites, so a request for the root type gets the texture,
      // and a request for sprites gets the first one listed in the meta.
      slot.objects.push_back(texture);
      if (meta.contains("sprites")) {
        if (!meta["sprites"].is_array()) {
          error = "\"sprites\" must be a list";
          return false;
        }
        for (const json& s : meta["sprites"]) {
          auto sprite = ReadSprite(s, texture, error);
          if (!sprite) return false;
          slot.objects.push_back(std::move(sprite));
        }
      }
      return true;
    }

    case AssetKind::SpriteAtlas: {
      json meta = ParseMeta(metaText, error);
      if (meta.is_null()) return false;
      if (!meta.contains("pages") || !meta["pages"].is_array() || !meta.contains("sprites") ||
          !meta["sprites"].is_array()) {
        error = "an atlas needs \"pages\" and \"sprites\" lists";
        return false;
      }
      std::vector<std::shared_ptr<Texture2D>> pages;
      std::string_view rest = data;
      // Page images lie one after another in the data, and each size cuts its piece off the front.
      // With 300 bytes, [100, 200] fits exactly, [100, 250] fails as only 200 are left, and [100,
      // 150] fails after the loop with 50 left over.
      for (const json& size : meta["pages"]) {
        if (!size.is_number_unsigned() || size.get<uint64_t>() > rest.size()) {
          error = "atlas page sizes do not match its data";
          return false;
        }
        const size_t n = size.get<size_t>();
        auto page = std::make_shared<Texture2D>();
        if (!page->LoadImage(rest.substr(0, n), error)) return false;
        page->name = objectName + "_page" + std::to_string(pages.size());
        pages.push_back(page);
        // Owned objects are reached through the atlas only; LoadAsset and LoadAllAssets do not
        // return them, but Unload can still destroy them.
        slot.owned.push_back(page);
        rest.remove_prefix(n);
      }
      if (!rest.empty()) {
        error = "atlas page sizes do not match its data";
        return false;
      }
      std::vector<std::shared_ptr<Sprite>> sprites;
      for (const json& s : meta["sprites"]) {
        // The page number is checked before it is used as an index. An atlas without pages
        // therefore cannot have sprites.
        if (!s.is_object() || !s.contains("page") || !s["page"].is_number_unsigned() ||
            s["page"].get<uint64_t>() >= pages.size()) {
          error = "an atlas sprite needs a \"page\" of the atlas";
          return false;
        }
        auto sprite = ReadSprite(s, pages[s["page"].get<size_t>()], error);
        if (!sprite) return false;
        slot.owned.push_back(sprite);
        sprites.push_back(std::move(sprite));
      }
      main = std::make_shared<SpriteAtlas>(std::move(sprites));
      break;
    }

    case AssetKind::Material: {
      json meta = ParseMeta(metaText, error);
      if (meta.is_null()) return false;
      std::map<std::string, std::string> textureNames;
      auto material = Material::FromJson(meta, textureNames, error);
      if (!material) return false;
      for (const auto& [property, assetName] : textureNames) {
        // The texture lies in this bundle or in a loaded one (a dependency).
        std::shared_ptr<Asset> texture = Contains(assetName) ? LoadAsset(assetName, Texture::StaticType()) : nullptr;
        // This bundle comes first, then the others in the order they were opened. A name that
        // exists but is no texture leaves the pointer empty, so the search goes on.
        for (const auto& other : Loaded()) {
          if (texture) break;
          if (other.get() != this && other->Contains(assetName)) texture = other->LoadAsset(assetName, Texture::StaticType());
        }
        if (!texture)
          EngineLog::LogWarning("Material " + entry.name + ": texture " + assetName + " of " + property +
                                " is in no loaded bundle");
        // A texture not found is set as null and the material still loads. The static cast holds
        // because LoadAsset was asked for Texture and returns nothing else.
        material->SetTexture(property, std::static_pointer_cast<Texture>(texture));
      }
      main = material;
      break;
    }

    case AssetKind::AudioClip: {
      json meta = ParseMeta(metaText, error);
      if (meta.is_null()) return false;
      // A missing, negative or fractional value counts as 0 and does not fail the clip.
      auto number = [&](const char* key) -> int64_t {
        return meta.contains(key) && meta[key].is_number_unsigned() ? meta[key].get<int64_t>() : 0;
      };
      // The samples are copied, because `data` is a view into the blob that Objects releases after
      // decoding.
      main = std::make_shared<AudioClip>(std::string(data), static_cast<int>(number("channels")),
                                         static_cast<int>(number("frequency")), number("samples"));
      break;
    }

    case AssetKind::Data: {
      json meta = ParseMeta(metaText, error);
      if (meta.is_null()) return false;
      if (!meta.contains("type") || !meta["type"].is_string()) {
        error = "a data asset needs a \"type\" text";
        return false;
      }
      // Without a "data" member the asset type receives a JSON null.
      main = DataAsset::Create(meta["type"].get<std::string>(), meta.value("data", json()), error);
      if (!main) return false;
      break;
    }

    case AssetKind::Template:
      // Templates and manifests parse the meta text themselves; the data part of such an entry is
      // ignored.
      main = GameObjectTemplate::FromJson(metaText, error);
      if (!main) return false;
      break;

    case AssetKind::Manifest:
      main = AssetBundleManifest::FromJson(metaText, error);
      if (!main) return false;
      break;
  }
  main->name = objectName;
  slot.objects.push_back(std::move(main));
  return true;
}

// --- AssetBundle: loading ---

std::shared_ptr<Asset> AssetBundle::LoadAsset(const std::string& assetName, const AssetType& type) {
  if (!CheckLoaded("LoadAsset")) return nullptr;
  // The type chooses among entries that share a short name: with "hero.png" and "hero.json" both
  // found as "hero", a request for a sprite passes over the second. Candidates are decoded as they
  // are tried, and finding none returns null without a log.
  for (size_t i : Find(assetName))
    for (const auto& a : Objects(i))
      if (a->GetType().IsA(type)) return a;
  return nullptr;
}

std::vector<std::shared_ptr<Asset>> AssetBundle::LoadAssetWithSubAssets(const std::string& assetName,
                                                                        const AssetType& type) {
  std::vector<std::shared_ptr<Asset>> out;
  if (!CheckLoaded("LoadAssetWithSubAssets")) return out;
  for (size_t i : Find(assetName)) {
    for (const auto& a : Objects(i))
      if (a->GetType().IsA(type)) out.push_back(a);
    // Stops at the first entry that yields a match, so objects of different files with the same
    // short name are not mixed.
    if (!out.empty()) break;
  }
  return out;
}

std::vector<std::shared_ptr<Asset>> AssetBundle::LoadAllAssets(const AssetType& type) {
  std::vector<std::shared_ptr<Asset>> out;
  if (!CheckLoaded("LoadAllAssets")) return out;
  // Decodes every entry not yet loaded, in table order. Entries that fail are logged and left out,
  // so the result may be shorter than expected.
  for (size_t i = 0; i < entries_.size(); ++i)
    for (const auto& a : Objects(i))
      if (a->GetType().IsA(type)) out.push_back(a);
  return out;
}

void AssetBundle::TrackRequest(const std::shared_ptr<AssetBundleRequest>& request) {
  // Finished and abandoned requests are dropped here, which keeps the list from growing with each
  // load. It holds weak pointers because it only serves Unload; the queued function keeps a
  // request alive.
  std::erase_if(pending_, [](const auto& w) {
    auto r = w.lock();
    return !r || r->isDone();
  });
  pending_.push_back(request);
  request->Schedule();
}

// Does not check whether the bundle is loaded. On an unloaded one the request still completes, but
// LoadAsset logs the error then and the result is empty.
std::shared_ptr<AssetBundleRequest> AssetBundle::LoadAssetAsync(const std::string& assetName, const AssetType& type) {
  std::shared_ptr<AssetBundleRequest> r(new AssetBundleRequest(
      shared_from_this(), assetName, type, AssetBundleRequest::Mode::One));
  TrackRequest(r);
  return r;
}

std::shared_ptr<AssetBundleRequest> AssetBundle::LoadAssetWithSubAssetsAsync(const std::string& assetName,
                                                                             const AssetType& type) {
  std::shared_ptr<AssetBundleRequest> r(new AssetBundleRequest(shared_from_this(), assetName, type,
                                                               AssetBundleRequest::Mode::WithSubAssets));
  TrackRequest(r);
  return r;
}

// The name stays empty because Mode::All does not read it.
std::shared_ptr<AssetBundleRequest> AssetBundle::LoadAllAssetsAsync(const AssetType& type) {
  std::shared_ptr<AssetBundleRequest> r(
      new AssetBundleRequest(shared_from_this(), "", type, AssetBundleRequest::Mode::All));
  TrackRequest(r);
  return r;
}

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
  std::vector<std::string> names;
  names.reserve(entries_.size());
  for (const auto& e : entries_) names.push_back(e.name);
  return names;
}

// Looks at names only and decodes nothing, so true does not promise that the asset loads or has
// the wanted type. On an unloaded bundle it answers false without logging.
bool AssetBundle::Contains(const std::string& assetName) const { return !IsDestroyed() && !Find(assetName).empty(); }

}  // namespace Engine

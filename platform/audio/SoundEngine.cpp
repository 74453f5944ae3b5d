/*
 * Simulates an audio engine by bookkeeping: it loads banks, keeps plays on a clock and reports
 * their ends. LoadBank parses a file and indexes its events, which lets PostEvent find an event
 * and add a play. Stops by id, object, bank or elapsed time go through End, which queues a notice
 * if one was asked for, and ProcessCallbacks runs the callbacks later. Init must come before
 * loading, registering or posting. The event index points into the loaded banks, so it has to be
 * rebuilt or cleared whenever they change.
 */
#include "platform/audio/SoundEngine.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/android/AssetHelper.h"

namespace AudioEngine {

namespace {

// Null selects the built-in engine. The pointer is not owned: an engine set here must outlive its
// use as the current one.
ISoundEngine* g_current = nullptr;

// A bank name is a plain file name: it never leads out of a base path.
bool IsPlainName(const std::string& name) {
  // The leading dot rules out "..", and slashes fail the character test below: "music.v2" passes,
  // "a/b" does not.
  if (name.empty() || name.front() == '.' || name.size() > 128) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.';
  });
}

std::optional<std::string> ReadFile(const std::filesystem::path& path) {
  std::error_code ec;
  // The error_code overloads make a missing or unreadable path give none instead of throwing.
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) return std::nullopt;
  // Too large to be a bank: read only enough for the reader to refuse it.
  const size_t take = static_cast<size_t>(std::min<uintmax_t>(size, BankFile::kMaxSize + 1));
  std::string bytes(take, '\0');
  std::ifstream in(path, std::ios::binary);
  // Fewer bytes than expected, as when the file shrinks meanwhile, also give none. An empty file
  // passes and is refused later for its missing magic.
  if (!in.read(bytes.data(), static_cast<std::streamsize>(take))) return std::nullopt;
  return bytes;
}

}  // namespace

const char* ResultName(Result result) {
  switch (result) {
    case Result::Success: return "Success";
    case Result::Fail: return "Fail";
    case Result::NotInitialized: return "NotInitialized";
    case Result::FileNotFound: return "FileNotFound";
    case Result::InvalidFile: return "InvalidFile";
    case Result::BankNotLoaded: return "BankNotLoaded";
    case Result::IdNotFound: return "IdNotFound";
    case Result::InvalidGameObject: return "InvalidGameObject";
    case Result::InvalidParameter: return "InvalidParameter";
  }
  return "Unknown";
}

ISoundEngine& Current() { return g_current ? *g_current : SoundEngine::Instance(); }
void SetCurrent(ISoundEngine* engine) { g_current = engine; }

SoundEngine& SoundEngine::Instance() {
  static SoundEngine engine;
  return engine;
}

Result SoundEngine::Init(const InitSettings& settings) {
  // A second Init succeeds but keeps the first settings; Term has to come between to change them.
  if (initialized_) return Result::Success;
  settings_ = settings;
  initialized_ = true;
  return Result::Success;
}

// Clears the plays directly rather than through End, so they leave no notices. Base paths go too
// and must be added again after the next Init. Playing ids restart at 1, so ids from before must
// not be used any more.
void SoundEngine::Term() {
  plays_.clear();
  notices_.clear();
  banks_.clear();
  events_.clear();
  objects_.clear();
  listeners_.clear();
  states_.clear();
  globalParameters_.clear();
  busVolumes_.clear();
  mutedBuses_.clear();
  basePaths_.clear();
  allPaused_ = false;
  settings_ = {};
  initialized_ = false;
  nextPlayingID_ = 1;
  clock_ = 0;
}

Result SoundEngine::AddBasePath(const std::string& folder) {
  if (!initialized_) return Result::NotInitialized;
  std::error_code ec;
  if (folder.empty() || !std::filesystem::is_directory(folder, ec)) return Result::FileNotFound;
  // A folder added twice keeps its first place in the search order.
  if (std::find(basePaths_.begin(), basePaths_.end(), folder) == basePaths_.end()) basePaths_.push_back(folder);
  return Result::Success;
}

// A file in an added folder hides the packaged one of the same name. A base path whose file cannot
// be read is passed over for the next, and an empty package path means the package is not
// searched.
std::optional<std::string> SoundEngine::ReadBankFile(const std::string& name) const {
  const std::string file = name + ".bnk";
  for (const std::string& base : basePaths_)
    if (auto bytes = ReadFile(std::filesystem::path(base) / file)) return bytes;
  if (settings_.packagedBankPath.empty()) return std::nullopt;
  return Android::AssetHelper::getAssetBytes(settings_.packagedBankPath + "/" + file);
}

Result SoundEngine::LoadBank(const std::string& name) {
  if (!initialized_) return Result::NotInitialized;
  if (!IsPlainName(name)) return Result::InvalidParameter;
  // Loads are not counted: a bank loaded twice is gone after one UnloadBank.
  if (banks_.count(name)) return Result::Success;
  auto bytes = ReadBankFile(name);
  if (!bytes) return Result::FileNotFound;
  std::string error;
  auto bank = BankFile::Read(*bytes, error);
  if (!bank) return Result::InvalidFile;
  banks_.emplace(name, std::move(*bank));
  // Comes after the move into the map, because the index keeps the addresses of the events stored
  // there.
  IndexEvents();
  return Result::Success;
}

Result SoundEngine::LoadInitBank(bool clearFirst) {
  // Clearing makes LoadBank read the file again; otherwise an "Init" already loaded is kept as it
  // is.
  if (clearFirst) ClearBanks();
  return LoadBank("Init");
}

Result SoundEngine::UnloadBank(const std::string& name) {
  auto it = banks_.find(name);
  if (it == banks_.end()) return Result::BankNotLoaded;
  std::set<UniqueID> events;
  for (const BankEvent& e : it->second.events) events.insert(e.id);
  // Plays are matched by event id, not by bank, so they end even if another loaded bank holds the
  // same event.
  EndWhere([&](const Play& p) { return events.count(p.info.eventID) > 0; });
  banks_.erase(it);
  // Must follow the erase directly: until then the index still points at events of the bank just
  // dropped.
  IndexEvents();
  return Result::Success;
}

// Forgets the banks and ends all plays, with their notices queued. States, parameter values, bus
// volumes and mutes stay as they were set.
void SoundEngine::ClearBanks() {
  EndWhere([](const Play&) { return true; });
  banks_.clear();
  events_.clear();
}

Result SoundEngine::RegisterGameObj(GameObjectID id, const std::string& name) {
  if (!initialized_) return Result::NotInitialized;
  if (id == kNoGameObject) return Result::InvalidGameObject;
  // Registering an id again only renames the object; its switches and parameters stay.
  objects_[id].name = name;
  return Result::Success;
}

Result SoundEngine::UnregisterGameObj(GameObjectID id) {
  if (!objects_.count(id)) return Result::InvalidGameObject;
  EndWhere([&](const Play& p) { return p.info.gameObject == id; });
  // The object can be on either side of a pair, so both are checked.
  std::erase_if(listeners_, [&](const ListenerInfo& l) { return l.listener == id || l.emitter == id; });
  objects_.erase(id);
  return Result::Success;
}

Result SoundEngine::SetListener(GameObjectID listener, ListenerNumber number, GameObjectID emitter, bool isDefault) {
  if (!initialized_) return Result::NotInitialized;
  if (!objects_.count(listener) || !objects_.count(emitter)) return Result::InvalidGameObject;
  // A listener and an emitter form at most one pair: setting them again with number 2 replaces the
  // entry with number 0.
  std::erase_if(listeners_, [&](const ListenerInfo& l) { return l.listener == listener && l.emitter == emitter; });
  listeners_.push_back({listener, number, emitter, isDefault});
  return Result::Success;
}

// When several banks hold the same event id, emplace keeps the first one met. The pointers last
// until the banks next change.
void SoundEngine::IndexEvents() {
  events_.clear();
  for (const auto& [name, bank] : banks_)
    for (const BankEvent& e : bank.events) events_.emplace(e.id, &e);
}

const BankEvent* SoundEngine::FindEvent(UniqueID id) const {
  auto it = events_.find(id);
  return it == events_.end() ? nullptr : it->second;
}

// Switch and state groups are searched apart, so the same id may occur once as each. The result
// points into a bank and must not be kept past its unloading.
const BankGroup* SoundEngine::FindGroup(UniqueID id, bool states) const {
  for (const auto& [name, bank] : banks_)
    for (const BankGroup& g : states ? bank.stateGroups : bank.switchGroups)
      if (g.id == id) return &g;
  return nullptr;
}

const BankParameter* SoundEngine::FindParameter(UniqueID id) const {
  for (const auto& [name, bank] : banks_)
    for (const BankParameter& p : bank.gameParameters)
      if (p.id == id) return &p;
  return nullptr;
}

// Makes all checks before changing anything, so a refused post uses up no id and its callback is
// dropped without a notice. Bus and pause actions take effect here at once, not at the next
// update. The play copies the name, bus and duration out of the bank.
PlayingID SoundEngine::PostEvent(UniqueID eventId, GameObjectID gameObject, uint32_t flags, EventCallback callback,
                                 uint64_t cookie) {
  if (!initialized_) return kInvalidPlayingID;
  if (gameObject != kNoGameObject && !objects_.count(gameObject)) return kInvalidPlayingID;
  const BankEvent* event = FindEvent(eventId);
  if (!event) return kInvalidPlayingID;
  // After id 4294967295 the counter wraps to 0, which means "no play", so it goes on from 1.
  if (nextPlayingID_ == kInvalidPlayingID) nextPlayingID_ = 1;
  const PlayingID id = nextPlayingID_++;
  Play play{{id, event->id, event->name, gameObject, event->bus, false, 0, event->duration}, flags, std::move(callback),
            cookie};
  switch (event->action) {
    case EventAction::Play: break;
    case EventAction::MuteBus: mutedBuses_.insert(event->bus); break;
    case EventAction::UnmuteBus: mutedBuses_.erase(event->bus); break;
    case EventAction::PauseAll:
      // The flag makes later posts start paused; the loop pauses those already playing.
      allPaused_ = true;
      for (auto& [pid, p] : plays_) p.info.paused = true;
      break;
    case EventAction::ResumeAll:
      allPaused_ = false;
      // Also resumes plays that were paused one by one.
      for (auto& [pid, p] : plays_) p.info.paused = false;
      break;
  }
  // An action event has done its work: it ends at the next update.
  if (event->action != EventAction::Play) play.info.duration = 0;
  // An action event is never held back: otherwise the play of PauseAll itself would wait paused,
  // and its end notice with it.
  play.info.paused = allPaused_ && event->action == EventAction::Play;
  plays_.emplace(id, std::move(play));
  return id;
}

// Moves the callback into the notice, so it outlives the play. It is only queued, never called
// here, so no callback can change the plays while EndWhere walks over them. The iterator is
// invalid afterwards.
void SoundEngine::End(std::map<PlayingID, Play>::iterator it) {
  Play& p = it->second;
  if ((p.flags & EndOfEvent) && p.callback)
    notices_.push_back({std::move(p.callback), p.cookie, {p.info.playingID, p.info.eventID, p.info.gameObject}});
  plays_.erase(it);
}

void SoundEngine::EndWhere(const std::function<bool(const Play&)>& match) {
  for (auto it = plays_.begin(); it != plays_.end();) {
    // Taken before End erases the current entry; erasing from a map leaves the other iterators
    // valid.
    auto next = std::next(it);
    if (match(it->second)) End(it);
    it = next;
  }
}

Result SoundEngine::StopAll(GameObjectID gameObject) {
  if (!initialized_) return Result::NotInitialized;
  // Here kNoGameObject means every play, not only the global ones.
  EndWhere([&](const Play& p) { return gameObject == kNoGameObject || p.info.gameObject == gameObject; });
  return Result::Success;
}

void SoundEngine::StopPlayingID(PlayingID id) { ExecuteActionOnPlayingID(ActionOnEvent::Stop, id); }

void SoundEngine::ExecuteActionOnPlayingID(ActionOnEvent action, PlayingID id) {
  auto it = plays_.find(id);
  // An id that is 0 or has already ended is ignored, so stopping twice gives only one notice.
  if (it == plays_.end()) return;
  switch (action) {
    case ActionOnEvent::Stop: End(it); break;
    case ActionOnEvent::Pause: it->second.info.paused = true; break;
    // Works on a single play even while all are paused, since that flag only decides how new posts
    // start.
    case ActionOnEvent::Resume: it->second.info.paused = false; break;
  }
}

Result SoundEngine::SetSwitch(UniqueID group, UniqueID switchId, GameObjectID gameObject) {
  if (!initialized_) return Result::NotInitialized;
  auto obj = objects_.find(gameObject);
  // kNoGameObject can't be registered, so it is refused here: switches belong to single objects.
  if (obj == objects_.end()) return Result::InvalidGameObject;
  const BankGroup* g = FindGroup(group, false);
  // The value has to be a member of this very group; one from another group is refused and the old
  // switch stays.
  if (!g || std::none_of(g->members.begin(), g->members.end(), [&](const BankItem& m) { return m.id == switchId; }))
    return Result::IdNotFound;
  obj->second.switches[group] = switchId;
  return Result::Success;
}

Result SoundEngine::SetState(UniqueID group, UniqueID state) {
  if (!initialized_) return Result::NotInitialized;
  const BankGroup* g = FindGroup(group, true);
  if (!g || std::none_of(g->members.begin(), g->members.end(), [&](const BankItem& m) { return m.id == state; }))
    return Result::IdNotFound;
  // The state is kept until it is set again or Term runs, even when its bank is unloaded.
  states_[group] = state;
  return Result::Success;
}

// The parameter and the object are checked before anything is stored, so a failed call leaves the
// bus volume alone too.
Result SoundEngine::SetRTPCValue(UniqueID parameter, float value, GameObjectID gameObject) {
  if (!initialized_) return Result::NotInitialized;
  const BankParameter* p = FindParameter(parameter);
  if (!p) return Result::IdNotFound;
  if (gameObject == kNoGameObject) {
    globalParameters_[parameter] = value;
  } else {
    auto obj = objects_.find(gameObject);
    if (obj == objects_.end()) return Result::InvalidGameObject;
    obj->second.parameters[parameter] = value;
  }
  // A bus has one volume for everything, so the last value set wins, whether it came from an
  // object or globally.
  if (!p->bus.empty()) busVolumes_[p->bus] = value;
  return Result::Success;
}

void SoundEngine::Update(double seconds) {
  // The clock never runs backwards.
  if (seconds < 0) seconds = 0;
  clock_ += seconds;
  for (auto& [id, p] : plays_)
    if (!p.info.paused) p.info.elapsed += seconds;
  // Time is added first, so a play of 2 seconds under updates of 0.5 ends in the fourth one.
  // Negative durations never match, and neither do paused plays, even when their time is up.
  EndWhere([](const Play& p) { return p.info.duration >= 0 && !p.info.paused && p.info.elapsed >= p.info.duration; });
}

void SoundEngine::ProcessCallbacks() {
  // Notices a callback causes (a repeat stopped at once) wait for the next call.
  std::deque<Notice> batch;
  // Emptying the queue first lets callbacks post and stop freely: new notices go to notices_, not
  // into the batch being walked.
  batch.swap(notices_);
  for (Notice& n : batch) n.callback(n.cookie, CallbackType::EndOfEvent, n.info);
}

// Gives copies, so the list stays valid while plays come and go.
std::vector<PlayingInfo> SoundEngine::Playing() const {
  std::vector<PlayingInfo> out;
  for (const auto& [id, p] : plays_) out.push_back(p.info);
  return out;
}

// Gives text such as "Rain#3 on Door (paused), Wind#4 on all", where "all" marks a global play.
std::string SoundEngine::DescribePlaying() const {
  std::string out;
  for (const auto& [id, p] : plays_) {
    if (!out.empty()) out += ", ";
    out += p.info.eventName + "#" + std::to_string(id) + " on " +
           (p.info.gameObject == kNoGameObject ? std::string("all") : ObjectName(p.info.gameObject));
    if (p.info.paused) out += " (paused)";
  }
  return out.empty() ? "nothing" : out;
}

std::vector<std::string> SoundEngine::LoadedBanks() const {
  std::vector<std::string> out;
  for (const auto& [name, bank] : banks_) out.push_back(name);
  return out;
}

std::vector<ListenerInfo> SoundEngine::Listeners() const { return listeners_; }

std::string SoundEngine::ObjectName(GameObjectID id) const {
  auto it = objects_.find(id);
  return it == objects_.end() ? std::string() : it->second.name;
}

// None means an unknown object or a switch never set there, which keeps it apart from a switch set
// to id 0.
std::optional<UniqueID> SoundEngine::GetSwitch(UniqueID group, GameObjectID gameObject) const {
  auto obj = objects_.find(gameObject);
  if (obj == objects_.end()) return std::nullopt;
  auto it = obj->second.switches.find(group);
  if (it == obj->second.switches.end()) return std::nullopt;
  return it->second;
}

std::optional<UniqueID> SoundEngine::GetState(UniqueID group) const {
  auto it = states_.find(group);
  if (it == states_.end()) return std::nullopt;
  return it->second;
}

// There is no fallback: a parameter set only globally gives none when asked for on an object.
std::optional<float> SoundEngine::GetRTPCValue(UniqueID parameter, GameObjectID gameObject) const {
  const std::map<UniqueID, float>* values = &globalParameters_;
  if (gameObject != kNoGameObject) {
    auto obj = objects_.find(gameObject);
    if (obj == objects_.end()) return std::nullopt;
    values = &obj->second.parameters;
  }
  auto it = values->find(parameter);
  if (it == values->end()) return std::nullopt;
  return it->second;
}

// A bus counts as 100 until a parameter sets it. Mutes are kept apart and don't change the value
// given here.
float SoundEngine::BusVolume(const std::string& bus) const {
  auto it = busVolumes_.find(bus);
  return it == busVolumes_.end() ? 100.f : it->second;
}

}  // namespace AudioEngine

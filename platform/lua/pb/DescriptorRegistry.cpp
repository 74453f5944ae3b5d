/*
 * Keeps the protobuf files loaded for a Lua state and answers lookups of message types and enum
 * values in them. A load parses the set, skips known files, orders the rest by import and builds
 * them into the current TypeSet. Since a pool cannot give up files, a drop, a clear or a failed
 * build makes a fresh TypeSet from the remaining files. This relies on the file list staying in
 * build order and on the name-to-bytes map covering the same files.
 */
#include "platform/lua/pb/DescriptorRegistry.h"

#include <unordered_set>

namespace Lua::Pb {

namespace gpb = google::protobuf;

namespace {

// Keeps the first error of a file build as one line of text.
class FirstError : public gpb::DescriptorPool::ErrorCollector {
 public:
  void AddError(const std::string& file, const std::string& element, const gpb::Message*,
                ErrorLocation, const std::string& message) override {
    // One bad file can report several errors; later ones are dropped. The text reads like
    // "a.proto: pkg.M: message", without the middle part when no element is named.
    if (text.empty()) {
      text = file + ": " + (element.empty() ? "" : element + ": ") + message;
    }
  }
  std::string text;
};

}  // namespace

// The factory takes the pool's address, so pool_ has to be declared before factory_.
TypeSet::TypeSet() : factory_(&pool_) {}

bool TypeSet::Add(const gpb::FileDescriptorProto& file, std::string& error) {
  FirstError errors;
  if (pool_.BuildFileCollectingErrors(file, &errors) != nullptr) {
    return true;
  }
  error = errors.text;
  return false;
}

const MessageType* TypeSet::FindMessage(std::string_view name) {
  if (name.starts_with('.')) {
    name.remove_prefix(1);
  }
  if (auto it = byName_.find(name); it != byName_.end()) {
    return it->second;
  }
  const gpb::Descriptor* descriptor = pool_.FindMessageTypeByName(std::string(name));
  // Misses are not cached, so a type added by a later load is found on the next lookup.
  if (descriptor == nullptr) {
    return nullptr;
  }
  const MessageType& type = Of(descriptor);
  // The key must view the descriptor's own name, which lives as long as the pool; the caller's
  // text may be gone after this call. The dot is already stripped, so ".a.B" and "a.B" share one
  // entry.
  byName_.emplace(descriptor->full_name(), &type);
  return &type;
}

// Fills the entry on first use and returns it as is afterwards. Elements of an unordered_map do
// not move on rehash, so the references returned here and the pointers in byName_ stay valid as
// the cache grows.
const MessageType& TypeSet::Of(const gpb::Descriptor* descriptor) {
  auto [it, added] = byDescriptor_.try_emplace(descriptor);
  MessageType& type = it->second;
  if (added) {
    type.descriptor = descriptor;
    type.prototype = factory_.GetPrototype(descriptor);
    for (int i = 0; i < descriptor->field_count(); ++i) {
      const gpb::FieldDescriptor* field = descriptor->field(i);
      type.fields.emplace(field->name(), field);
    }
  }
  return type;
}

// The first lookup in an enum indexes all its names, so later ones cost one hash lookup. Aliases,
// two names for one number, each keep their own entry.
const gpb::EnumValueDescriptor* TypeSet::FindEnumValue(const gpb::EnumDescriptor* type,
                                                       std::string_view name) {
  auto [it, added] = enumValues_.try_emplace(type);
  EnumValues& values = it->second;
  if (added) {
    for (int i = 0; i < type->value_count(); ++i) {
      values.emplace(type->value(i)->name(), type->value(i));
    }
  }
  auto found = values.find(name);
  return found == values.end() ? nullptr : found->second;
}

DescriptorRegistry::DescriptorRegistry() : current_(std::make_shared<TypeSet>()) {}

bool DescriptorRegistry::Load(std::string_view serializedSet, std::string& error) {
  if (serializedSet.size() > kMaxInputBytes) {
    error = "descriptor set of " + std::to_string(serializedSet.size()) +
            " bytes exceeds the limit of " + std::to_string(kMaxInputBytes);
    return false;
  }
  gpb::FileDescriptorSet set;
  // The size check above keeps the length within 64 MiB, so the cast to int cannot overflow.
  if (!set.ParseFromArray(serializedSet.data(), static_cast<int>(serializedSet.size()))) {
    error = "bytes are not a serialized FileDescriptorSet";
    return false;
  }

  // Sort out the files that are new; the same name twice must mean the same content.
  std::unordered_map<std::string, std::string> fresh;
  std::vector<gpb::FileDescriptorProto*> pending;
  for (gpb::FileDescriptorProto& file : *set.mutable_file()) {
    file.clear_source_code_info();  // comments and positions only: not part of the definition
    std::string bytes = file.SerializeAsString();
    // Compares against files loaded earlier and then against earlier files of this same set, so a
    // repeated identical file is skipped in both cases.
    const std::string* seen = nullptr;
    if (auto it = serialized_.find(file.name()); it != serialized_.end()) {
      seen = &it->second;
    } else if (auto it2 = fresh.find(file.name()); it2 != fresh.end()) {
      seen = &it2->second;
    }
    if (seen != nullptr) {
      if (*seen != bytes) {
        error = "conflicting definitions of file '" + file.name() + "'";
        return false;
      }
      continue;
    }
    fresh.emplace(file.name(), std::move(bytes));
    // These pointers refer to elements of set, which must stay unresized until the files are moved
    // out at the end.
    pending.push_back(&file);
  }

  // A file builds only after the files it imports.
  std::vector<gpb::FileDescriptorProto*> ordered;
  std::unordered_set<std::string> placed;
  auto ready = [&](const gpb::FileDescriptorProto& file) {
    for (const std::string& dependency : file.dependency()) {
      if (!serialized_.contains(dependency) && !placed.contains(dependency)) {
        return false;
      }
    }
    return true;
  };
  // Each pass places the files whose imports are ready. If c imports b, b imports a, and the set
  // lists c, b, a, the passes place a, then b, then c.
  while (!pending.empty()) {
    std::vector<gpb::FileDescriptorProto*> waiting;
    for (gpb::FileDescriptorProto* file : pending) {
      if (ready(*file)) {
        ordered.push_back(file);
        placed.insert(file->name());
      } else {
        waiting.push_back(file);
      }
    }
    // A pass that placed nothing would repeat forever, so the load ends here, before anything has
    // been built.
    if (waiting.size() == pending.size()) {
      const gpb::FileDescriptorProto& stuck = *waiting.front();
      for (const std::string& dependency : stuck.dependency()) {
        if (!serialized_.contains(dependency) && !fresh.contains(dependency)) {
          error = "file '" + stuck.name() + "' imports '" + dependency + "', which is not loaded";
          return false;
        }
      }
      error = "import cycle involving file '" + stuck.name() + "'";
      return false;
    }
    pending = std::move(waiting);
  }

  for (const gpb::FileDescriptorProto* file : ordered) {
    if (!current_->Add(*file, error)) {
      Rebuild();  // take back the files of this set already built
      return false;
    }
  }
  // Recorded only after every file has built, which is what lets Rebuild undo a failed load from
  // files_ alone.
  for (gpb::FileDescriptorProto* file : ordered) {
    files_.push_back(std::move(*file));
  }
  // Names in fresh were checked to be absent from serialized_, so every entry moves over.
  serialized_.merge(fresh);
  return true;
}

bool DescriptorRegistry::Drop(std::string_view name) {
  std::string fileName(name);
  // An exact file name wins; only otherwise is the name tried as a message type and then as an
  // enum type.
  if (!serialized_.contains(fileName)) {
    if (name.starts_with('.')) {
      name.remove_prefix(1);
    }
    const std::string typeName(name);
    const gpb::DescriptorPool& pool = current_->Pool();
    if (const gpb::Descriptor* message = pool.FindMessageTypeByName(typeName)) {
      fileName = message->file()->name();
    } else if (const gpb::EnumDescriptor* type = pool.FindEnumTypeByName(typeName)) {
      fileName = type->file()->name();
    } else {
      return false;
    }
  }
  // Files come after what they import, so one pass finds every dependent.
  std::unordered_set<std::string> dropped{fileName};
  // With a, b importing a, and c importing b, dropping a adds b and then c in this single pass.
  for (const gpb::FileDescriptorProto& file : files_) {
    for (const std::string& dependency : file.dependency()) {
      if (dropped.contains(dependency)) {
        dropped.insert(file.name());
        break;
      }
    }
  }
  // Erasing keeps the remaining files in their relative order, which Rebuild needs.
  std::erase_if(files_, [&](const gpb::FileDescriptorProto& file) {
    return dropped.contains(file.name());
  });
  for (const std::string& file : dropped) {
    serialized_.erase(file);
  }
  Rebuild();
  return true;
}

void DescriptorRegistry::Clear() {
  files_.clear();
  serialized_.clear();
  // With no files left this installs an empty TypeSet, so current_ is never null.
  Rebuild();
}

void DescriptorRegistry::Rebuild() {
  auto types = std::make_shared<TypeSet>();
  std::string error;
  for (const gpb::FileDescriptorProto& file : files_) {
    // Each of these files built before, in this order, so building it again cannot fail.
    types->Add(file, error);
  }
  // Replaced only once complete. Calls still holding the old set keep using it, but pointers
  // obtained from it do not belong to the new one.
  current_ = std::move(types);
}

}  // namespace Lua::Pb

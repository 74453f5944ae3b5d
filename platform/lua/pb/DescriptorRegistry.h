#pragma once

// The message types one Lua state has loaded: the descriptor files, a pool built from them and the
// dynamic-message prototypes, with lookups cached for the encode/decode hot path.

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Lua::Pb {

// Largest descriptor set or message accepted, checked before anything is parsed.
inline constexpr std::size_t kMaxInputBytes = 64u << 20;

// One message type with its prototype and its fields by name.
struct MessageType {
  const google::protobuf::Descriptor* descriptor = nullptr;
  const google::protobuf::Message* prototype = nullptr;
  std::unordered_map<std::string_view, const google::protobuf::FieldDescriptor*> fields;
};

// A descriptor pool with its message factory and lookup caches. Never shrinks: dropping files
// builds a new TypeSet. Holders of a shared_ptr keep every descriptor and prototype alive, so a
// set replaced in the middle of an encode or decode stays valid until that call ends.
class TypeSet {
 public:
  TypeSet();
  TypeSet(const TypeSet&) = delete;
  TypeSet& operator=(const TypeSet&) = delete;

  // Builds one file into the pool; on failure the pool is unchanged and `error` says why.
  bool Add(const google::protobuf::FileDescriptorProto& file, std::string& error);

  // A message type by full name, with or without a leading "."; nullptr when unknown.
  const MessageType* FindMessage(std::string_view name);
  const MessageType& Of(const google::protobuf::Descriptor* descriptor);
  // An enum value by name; nullptr when the enum has no such value.
  const google::protobuf::EnumValueDescriptor* FindEnumValue(
      const google::protobuf::EnumDescriptor* type, std::string_view name);

  const google::protobuf::DescriptorPool& Pool() const { return pool_; }
  google::protobuf::MessageFactory& Factory() { return factory_; }

 private:
  using EnumValues = std::unordered_map<std::string_view, const google::protobuf::EnumValueDescriptor*>;

  // Destroyed in reverse: caches, then prototypes, then the descriptors they point into.
  google::protobuf::DescriptorPool pool_;
  google::protobuf::DynamicMessageFactory factory_;
  std::unordered_map<const google::protobuf::Descriptor*, MessageType> byDescriptor_;
  std::unordered_map<std::string_view, const MessageType*> byName_;
  std::unordered_map<const google::protobuf::EnumDescriptor*, EnumValues> enumValues_;
};

// The loaded files of one Lua state. A load either adds all its new files or none of them.
class DescriptorRegistry {
 public:
  DescriptorRegistry();

  // Adds the files of a serialized google.protobuf.FileDescriptorSet. A file already loaded with
  // the same content is skipped; one with a different content under the same name, a type defined
  // twice or an import that is neither loaded nor in the set fails the whole load.
  bool Load(std::string_view serializedSet, std::string& error);
  // Unloads the file named `name` ("a/b.proto"), or the file that defines the message or enum
  // type `name`, together with every loaded file that imports it directly or indirectly. False
  // when nothing loaded matches.
  bool Drop(std::string_view name);
  // Unloads every file.
  void Clear();

  std::shared_ptr<TypeSet> Current() const { return current_; }

 private:
  void Rebuild();

  std::vector<google::protobuf::FileDescriptorProto> files_;  // in build order
  std::unordered_map<std::string, std::string> serialized_;   // file name -> its bytes
  std::shared_ptr<TypeSet> current_;
};

}  // namespace Lua::Pb

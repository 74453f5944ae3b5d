#pragma once
// A data asset: a stored type name and its fields as JSON. Game code derives its own data classes
// from DataAsset and registers them by type name; a bundle then loads an entry of that type as
// that class, and a request for the class (or DataAsset) finds it.
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/engine/Asset.h"

namespace Engine {

class DataAsset : public Asset {
  HALVORN_ASSET_TYPE(DataAsset, Asset)

 public:
  const std::string& typeName() const { return typeName_; }
  const nlohmann::json& data() const { return data_; }

  // Called once the stored fields are in data(): a subclass reads its members here and answers
  // false, with an error text, when the fields do not fit it.
  virtual bool FromJson(const nlohmann::json& data, std::string& error);

  using Factory = std::function<std::shared_ptr<DataAsset>()>;
  // Entries stored with `typeName` load as the class the factory makes. Call at start-up.
  static void RegisterType(const std::string& typeName, Factory factory);
  template <class T>
  static void RegisterType() {
    RegisterType(T::StaticType().Name(), [] { return std::make_shared<T>(); });
  }
  // The asset of a stored type name: the registered class, else a plain DataAsset. None (with an
  // error text) when the class refuses the fields.
  static std::shared_ptr<DataAsset> Create(const std::string& typeName, const nlohmann::json& data,
                                           std::string& error);

 private:
  std::string typeName_;
  nlohmann::json data_;
};

}  // namespace Engine

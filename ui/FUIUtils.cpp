/*
 * Lets Lua supply peer tables for UI package components and keeps a bounded list of log messages.
 * For the console, StartLogConsole subscribes HandleLog, which fills linkList as messages arrive,
 * and GetConsole copies it out; mutex_ guards the list and the subscription id there.
 */
#include "ui/FUIUtils.h"

#include "platform/lua/Error.h"
#include "platform/lua/Function.h"
#include "platform/ui/UIObjectFactory.h"

namespace Halvorn::UI {

void FUIUtils::SetExtension(const std::string& url, const std::string& baseType, const Lua::Table& table) {
  UIPackage::UIObjectFactory::SetPackageItemExtension(url, [url, baseType, table]() -> std::shared_ptr<UIPackage::GObject> {
    auto instance = UIPackage::UIObjectFactory::NewOfType(baseType);
    if (!instance) {
      Engine::EngineLog::LogError("创建扩展" + url + "失败！" + "no object class " + baseType);
      return nullptr;
    }
    try {
      // A failing Extend costs only the peer table; the instance is still returned, just without
      // one.
      auto extend = table.GetPath<Lua::Function>("Extend");
      Lua::Value peer = extend.Call(instance, url);
      if (peer.GetType() == Lua::Value::Type::Table)
        instance->peerTable = peer.As<Lua::Table>();
      else
        instance->peerTable.reset();
    } catch (const Lua::Error& e) {
      instance->peerTable.reset();
      Engine::EngineLog::LogError("创建扩展" + url + "失败！" + e.Message() + "\n" + e.Traceback());
    } catch (const std::exception& e) {
      instance->peerTable.reset();
      Engine::EngineLog::LogError("创建扩展" + url + "失败！" + e.what() + "\n");
    }
    return instance;
  });
}

void FUIUtils::StartLogConsole() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Testing and storing the id under one lock keeps two callers from both subscribing.
  if (listener_ >= 0) return;
  listener_ = Engine::EngineLog::AddThreadedListener(&FUIUtils::HandleLog);
}

void FUIUtils::HandleLog(const std::string& message, const std::string&, Engine::LogType) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A lowered limit takes effect at the next message: with 100 stored and logMaxCount set to 50,
  // the loop drops 51.
  linkList.push_front(message);
  while (static_cast<int>(linkList.size()) > logMaxCount && !linkList.empty()) linkList.pop_back();
}

std::vector<std::string> FUIUtils::GetConsole() {
  std::lock_guard<std::mutex> lock(mutex_);
  return {linkList.begin(), linkList.end()};
}

void FUIUtils::ResetForTests() {
  int listener;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    listener = listener_;
    listener_ = -1;
    linkList.clear();
    logMaxCount = 100;
  }
  // HandleLog takes mutex_, so a removal that waits for a running listener would deadlock if
  // called under it.
  if (listener >= 0) Engine::EngineLog::RemoveThreadedListener(listener);
}

}  // namespace Halvorn::UI

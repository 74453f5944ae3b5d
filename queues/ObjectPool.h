#pragma once
// A stack of released objects for reuse, with optional callbacks on taking and returning. The
// pool never creates objects: they enter it only through Release. Main thread only, no lock.
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/engine/EngineLog.h"

namespace Halvorn {

template <class T>
class ObjectPool {
 public:
  using Callback = std::function<void(const std::shared_ptr<T>&)>;

  explicit ObjectPool(Callback actionOnGet = nullptr, Callback actionOnRelease = nullptr)
      : m_ActionOnGet(std::move(actionOnGet)), m_ActionOnRelease(std::move(actionOnRelease)) {}

  // Objects waiting in the pool.
  int countInactive() const { return static_cast<int>(m_Stack.size()); }

  // The object released last. Throws std::out_of_range on an empty pool (nothing is logged).
  std::shared_ptr<T> Get() {
    if (m_Stack.empty()) throw std::out_of_range("Stack empty.");
    std::shared_ptr<T> element = std::move(m_Stack.back());
    m_Stack.pop_back();
    if (m_ActionOnGet) m_ActionOnGet(element);
    return element;
  }

  // Takes an object back. Releasing the object that is already on top is reported and ignored:
  // pushing it again would later hand one object to two owners.
  void Release(std::shared_ptr<T> element) {
    if (!m_Stack.empty() && m_Stack.back() == element) {
      Engine::EngineLog::LogError("Internal error. Trying to destroy object that is already released to pool.");
      return;
    }
    if (m_ActionOnRelease) m_ActionOnRelease(element);
    m_Stack.push_back(std::move(element));
  }

 private:
  std::vector<std::shared_ptr<T>> m_Stack;  // last released on top (back)
  Callback m_ActionOnGet;
  Callback m_ActionOnRelease;
};

}  // namespace Halvorn

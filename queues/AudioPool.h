#pragma once
// A FIFO of reusable objects with a generator for when it is empty and a destroyer for objects it
// has no room for. It keeps a returned object while it holds at most maxPool objects, so it can
// reach maxPool + 1. Main thread only, no lock.
#include <deque>
#include <functional>
#include <stdexcept>

namespace Halvorn {

template <class T>
class AudioPool {
 public:
  // Throws std::invalid_argument naming the missing function.
  AudioPool(std::function<T()> objectGenerator, std::function<void(T)> objectDestroy, int maxPool)
      : _objectGenerator(std::move(objectGenerator)), _objectDestroy(std::move(objectDestroy)), _maxPool(maxPool) {
    if (!_objectGenerator) throw std::invalid_argument("Value cannot be null. (Parameter 'objectGenerator')");
    if (!_objectDestroy) throw std::invalid_argument("Value cannot be null. (Parameter 'objectDestroy')");
  }

  // The oldest pooled object, or a new one.
  T GetObject() {
    if (_objects.empty()) return _objectGenerator();
    T item = std::move(_objects.front());
    _objects.pop_front();
    return item;
  }

  void PutObject(T item) {
    if (static_cast<int>(_objects.size()) > _maxPool)
      _objectDestroy(std::move(item));
    else
      _objects.push_back(std::move(item));
  }

 private:
  std::deque<T> _objects;  // oldest first
  std::function<T()> _objectGenerator;
  std::function<void(T)> _objectDestroy;
  int _maxPool;
};

}  // namespace Halvorn

#pragma once
// Placement of a scene object and its place in the hierarchy. Every object has exactly one; it
// holds the object's children in sibling order (and owns them, through their objects).
//
// Local values are relative to the parent; world values are composed through every parent: a
// point p of this object's space is at parent.TransformPoint(localRotation * (localScale * p) +
// localPosition). World rotation is parent.rotation * localRotation; lossyScale is the product of
// the scales (exact while no parent is both rotated and non-uniformly scaled). Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector3.h"

namespace Engine {

class GameObject;

class Transform : public Component {
 public:
  Transform();
  ~Transform() override;

  // Set by every change of placement or parent (and of a RectTransform's size); only its readers
  // reset it, as the engine's flag.
  bool hasChanged = true;

  Vector3 localPosition() const { return localPosition_; }
  void SetLocalPosition(Vector3 v) {
    localPosition_ = v;
    hasChanged = true;
  }
  Quaternion localRotation() const { return localRotation_; }
  void SetLocalRotation(Quaternion q) {
    localRotation_ = q.normalized();
    hasChanged = true;
  }
  Vector3 localScale() const { return localScale_; }
  void SetLocalScale(Vector3 v) {
    localScale_ = v;
    hasChanged = true;
  }
  Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
  void SetLocalEulerAngles(Vector3 e) { SetLocalRotation(Quaternion::Euler(e)); }

  Vector3 position() const;
  void SetPosition(Vector3 world);
  Quaternion rotation() const;
  void SetRotation(Quaternion world);
  Vector3 eulerAngles() const { return rotation().eulerAngles(); }
  void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }
  void SetPositionAndRotation(Vector3 position, Quaternion rotation);
  Vector3 lossyScale() const;

  Vector3 forward() const { return rotation() * Vector3::forward; }
  Vector3 right() const { return rotation() * Vector3::right; }
  Vector3 up() const { return rotation() * Vector3::up; }

  // Space conversions: points take position, rotation and scale; directions rotation only;
  // vectors rotation and scale.
  Vector3 TransformPoint(Vector3 p) const;
  Vector3 InverseTransformPoint(Vector3 p) const;
  Vector3 TransformDirection(Vector3 d) const { return rotation() * d; }
  Vector3 InverseTransformDirection(Vector3 d) const { return Quaternion::Inverse(rotation()) * d; }
  Vector3 TransformVector(Vector3 v) const;
  Vector3 InverseTransformVector(Vector3 v) const;

  // Moves by `translation` in world space (or, with `relativeToSelf`, along the local axes).
  void Translate(Vector3 translation, bool relativeToSelf = true);
  // Turns by Euler angles about the local axes (or the world axes).
  void Rotate(Vector3 eulers, bool relativeToSelf = true);
  void LookAt(Vector3 worldPosition, Vector3 worldUp = Vector3::up);

  // Hierarchy.
  Transform* parent() const { return parent_; }
  Transform* root() const;
  // Re-parents under `parent` (nullptr: a root of the object's scene). With worldPositionStays
  // the world position, rotation and scale are kept; otherwise the local values are. Refused with
  // an error log: a parent in this object's subtree, a parent being destroyed, crossing between a
  // scene and a detached template.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  int childCount() const { return static_cast<int>(children_.size()); }
  // nullptr out of range.
  Transform* GetChild(int index) const;
  // A descendant by path of child names ("a/b/c"), inactive ones included; nullptr if none.
  Transform* Find(const std::string& path) const;
  int GetSiblingIndex() const;
  // Moves this object among its siblings (clamped into range).
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling() { SetSiblingIndex(1 << 30); }
  // Every child becomes a root, keeping its world placement.
  void DetachChildren();
  // This transform or one of its parents is `ancestor`.
  bool IsChildOf(const Transform* ancestor) const;

 private:
  friend class GameObject;
  friend class Lifecycle;
  friend class Scene;
  friend class Object;

  // The sibling list that holds this object: the parent's children or its scene's roots.
  std::vector<std::unique_ptr<GameObject>>* SiblingList() const;
  std::unique_ptr<GameObject> TakeFromSiblings();
  // Local scale that gives this world scale under the current parent (0 where the parent's is 0).
  void SetLossyScale(Vector3 world);
  // Tells the object's other components that its children changed.
  void NotifyChildrenChanged();

  Vector3 localPosition_;
  Quaternion localRotation_;
  Vector3 localScale_ = Vector3::one;
  Transform* parent_ = nullptr;
  std::vector<std::unique_ptr<GameObject>> children_;
};

}  // namespace Engine

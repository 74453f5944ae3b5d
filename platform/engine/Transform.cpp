/*
 * Composes world placement by walking up the parent chain, and moves objects between the sibling
 * lists that own them. Only local values are stored; world getters recurse through the parents,
 * and world setters convert back into the parent's space. An object sits in its parent's child
 * list or, as a root, in the active scene's root list, so parent_ and list membership must change
 * together. SetParent does this, then restores the placement if asked and tells both parents.
 */
#include "platform/engine/Transform.h"

#include <algorithm>

#include "platform/engine/EngineLog.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Lifecycle.h"
#include "platform/engine/SceneManager.h"

namespace Engine {

namespace {
// A zero scale cannot be undone, so that axis becomes 0 instead of infinity.
float SafeDiv(float a, float b) { return b == 0.f ? 0.f : a / b; }
Vector3 Divide(Vector3 a, Vector3 b) { return {SafeDiv(a.x, b.x), SafeDiv(a.y, b.y), SafeDiv(a.z, b.z)}; }
}  // namespace

Transform::Transform() { isBehaviour_ = false; }
Transform::~Transform() = default;

Vector3 Transform::TransformPoint(Vector3 p) const {
  // Scale, then rotation, then offset. With scale 2, no rotation and position (5, 0, 0), the point
  // (1, 0, 0) goes to (7, 0, 0).
  Vector3 local = localRotation_ * Vector3::Scale(localScale_, p) + localPosition_;
  return parent_ ? parent_->TransformPoint(local) : local;
}

Vector3 Transform::InverseTransformPoint(Vector3 p) const {
  // Undoes the outermost parent first, then each level's offset, rotation and scale, the reverse
  // of TransformPoint.
  Vector3 inParent = parent_ ? parent_->InverseTransformPoint(p) : p;
  return Divide(Quaternion::Inverse(localRotation_) * (inParent - localPosition_), localScale_);
}

Vector3 Transform::TransformVector(Vector3 v) const {
  Vector3 local = localRotation_ * Vector3::Scale(localScale_, v);
  return parent_ ? parent_->TransformVector(local) : local;
}

Vector3 Transform::InverseTransformVector(Vector3 v) const {
  Vector3 inParent = parent_ ? parent_->InverseTransformVector(v) : v;
  return Divide(Quaternion::Inverse(localRotation_) * inParent, localScale_);
}

Vector3 Transform::position() const { return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_; }

void Transform::SetPosition(Vector3 world) {
  localPosition_ = parent_ ? parent_->InverseTransformPoint(world) : world;
  hasChanged = true;
}

Quaternion Transform::rotation() const { return parent_ ? parent_->rotation() * localRotation_ : localRotation_; }

void Transform::SetRotation(Quaternion world) {
  // Cancels the parent's rotation on the left, because rotation() multiplies the parent's on that
  // side.
  localRotation_ = (parent_ ? Quaternion::Inverse(parent_->rotation()) * world : world).normalized();
  hasChanged = true;
}

void Transform::SetPositionAndRotation(Vector3 p, Quaternion q) {
  SetPosition(p);
  SetRotation(q);
}

Vector3 Transform::lossyScale() const {
  return parent_ ? Vector3::Scale(parent_->lossyScale(), localScale_) : localScale_;
}

void Transform::SetLossyScale(Vector3 world) {
  localScale_ = parent_ ? Divide(world, parent_->lossyScale()) : world;
  hasChanged = true;
}

void Transform::Translate(Vector3 translation, bool relativeToSelf) {
  // TransformDirection ignores scale, so a step of 1 along a local axis is 1 world unit even on a
  // scaled object.
  SetPosition(position() + (relativeToSelf ? TransformDirection(translation) : translation));
}

void Transform::Rotate(Vector3 eulers, bool relativeToSelf) {
  Quaternion q = Quaternion::Euler(eulers);
  // Multiplying on the right turns about the object's own axes, on the left about the world's.
  if (relativeToSelf)
    SetLocalRotation(localRotation_ * q);
  else
    SetRotation(q * rotation());
}

void Transform::LookAt(Vector3 worldPosition, Vector3 worldUp) {
  Vector3 dir = worldPosition - position();
  // Closer than about a millionth of a unit there is no usable direction, so the rotation stays.
  if (dir.sqrMagnitude() < 1e-12f) return;
  SetRotation(Quaternion::LookRotation(dir, worldUp));
}

Transform* Transform::root() const {
  const Transform* t = this;
  while (t->parent_) t = t->parent_;
  return const_cast<Transform*>(t);
}

bool Transform::IsChildOf(const Transform* ancestor) const {
  // Starts at this object, so a transform counts as its own child.
  for (const Transform* t = this; t; t = t->parent_)
    if (t == ancestor) return true;
  return false;
}

// Null for the root of a detached template, which is in no list; callers must allow for that or
// rule it out first.
std::vector<std::unique_ptr<GameObject>>* Transform::SiblingList() const {
  if (parent_) return &parent_->children_;
  if (gameObject_->detached_) return nullptr;
  return &SceneManager::GetActiveScene().roots_;
}

// Removes the object from its list and hands over ownership. The list is found through parent_, so
// this must run before parent_ changes.
std::unique_ptr<GameObject> Transform::TakeFromSiblings() {
  auto* list = SiblingList();
  auto it = std::find_if(list->begin(), list->end(), [&](auto& p) { return p.get() == gameObject_; });
  std::unique_ptr<GameObject> me = std::move(*it);
  list->erase(it);
  return me;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  GameObject* go = gameObject_;
  if (newParent == parent_ || IsDestroyed()) return;
  auto refuse = [&](const std::string& why) {
    EngineLog::LogError("SetParent of '" + go->name + "' refused: " + why);
  };
  if (go->destroying_) return refuse("it is being destroyed");
  if (go->detached_) return refuse("a detached template has no parent");
  if (newParent) {
    // A cycle would make the walks up the parent chain endless.
    if (newParent->IsChildOf(this)) return refuse("the new parent is the object itself or one of its children");
    if (newParent->IsDestroyed() || newParent->gameObject_->destroying_) return refuse("the new parent is being destroyed");
    if (newParent->gameObject_->isDetached() != go->isDetached()) return refuse("it would cross between a template and the scene");
  } else if (go->isDetached()) {
    return refuse("a part of a detached template stays in it");
  }
  // Taken before parent_ changes, since these getters read through the current parent.
  Vector3 worldPos = position();
  Quaternion worldRot = rotation();
  Vector3 worldScale = lossyScale();
  Transform* oldParent = parent_;
  std::unique_ptr<GameObject> me = TakeFromSiblings();
  parent_ = newParent;
  hasChanged = true;
  // SiblingList now follows the new parent, so the object becomes its last child, or the last
  // root.
  SiblingList()->push_back(std::move(me));
  if (worldPositionStays) {
    SetPosition(worldPos);
    SetRotation(worldRot);
    // World scale 2 under a parent of scale 4 becomes local scale 0.5.
    SetLossyScale(worldScale);
  }
  // Other code is told only now, when list, parent and placement agree.
  Lifecycle::Scope scope;
  Lifecycle::Refresh(*go);
  for (Transform* p : {oldParent, newParent})
    if (p && !p->IsDestroyed()) p->NotifyChildrenChanged();
}

void Transform::NotifyChildrenChanged() {
  // By id: a handler may add or destroy components of the object.
  std::vector<Ref<Component>> targets;
  for (Component* c : gameObject_->GetComponents<Component>())
    if (c != this) targets.emplace_back(c);
  for (auto& c : targets)
    if (c) c->OnTransformChildrenChanged();
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return children_[index]->transform();
}

// Follows the first child with each name and does not go back: if two children are called "a" and
// only the second has a "b", "a/b" finds nothing.
Transform* Transform::Find(const std::string& path) const {
  if (path.empty()) return nullptr;
  const Transform* t = this;
  size_t start = 0;
  while (t) {
    size_t slash = path.find('/', start);
    std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    const Transform* next = nullptr;
    for (auto& child : t->children_)
      if (child->name == part) {
        next = child->transform();
        break;
      }
    t = next;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return const_cast<Transform*>(t);
}

int Transform::GetSiblingIndex() const {
  auto* list = SiblingList();
  if (!list) return 0;
  for (size_t i = 0; i < list->size(); ++i)
    if ((*list)[i].get() == gameObject_) return static_cast<int>(i);
  return 0;
}

void Transform::SetSiblingIndex(int index) {
  auto* list = SiblingList();
  if (!list) return;
  int from = GetSiblingIndex();
  // The upper clamp lets SetAsLastSibling pass a huge index.
  int to = std::clamp(index, 0, static_cast<int>(list->size()) - 1);
  if (from == to) return;
  std::unique_ptr<GameObject> me = std::move((*list)[from]);
  list->erase(list->begin() + from);
  // The index is the final position, counted after removal: moving A to 2 in A, B, C leaves B, C
  // and inserts at the end, giving B, C, A.
  list->insert(list->begin() + to, std::move(me));
}

void Transform::DetachChildren() {
  // SetParent removes each child from children_, so the loop runs over a copy.
  std::vector<Transform*> kids;
  for (auto& c : children_) kids.push_back(c->transform());
  for (Transform* k : kids) k->SetParent(nullptr, true);
}

}  // namespace Engine

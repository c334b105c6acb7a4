#include "port/Component.h"

#include <algorithm>

namespace port {

TComponent::TComponent(TComponent* owner) : owner_(nullptr) {
  if (owner != nullptr) owner->Insert(this);
}

TComponent::~TComponent() {
  destroying_ = true;
  // Last created first; the owner goes away as a whole, so the siblings are
  // not told one by one.
  while (!components_.empty()) {
    TComponent* last = components_.back();
    components_.pop_back();
    last->owner_ = nullptr;
    delete last;
  }
  if (owner_ != nullptr) owner_->Remove(this);
}

void TComponent::BeginLoad() { loading_ = true; }

void TComponent::EndLoad() {
  loading_ = false;
  for (TComponent* c : components_) c->loading_ = false;
  // A hook may create or destroy components: walk a snapshot and skip the
  // ones that are gone.
  const std::vector<TComponent*> created = components_;
  auto alive = [this](TComponent* c) {
    return std::find(components_.begin(), components_.end(), c) != components_.end();
  };
  for (TComponent* c : created)
    if (alive(c)) c->Loaded();
  for (TComponent* c : created)
    if (alive(c)) c->AfterFormLoaded();
}

void TComponent::Notification(TComponent* component, TOperation operation) {
  // The owner passes the news on to every component it owns, newest first.
  for (std::size_t i = components_.size(); i-- > 0;) {
    if (i >= components_.size()) continue;
    components_[i]->Notification(component, operation);
  }
}

void TComponent::AnnounceInsertion() {
  if (owner_ != nullptr) owner_->Notification(this, TOperation::opInsert);
}

void TComponent::Insert(TComponent* component) {
  components_.push_back(component);
  component->owner_ = this;
  component->loading_ = loading_;
  Notification(component, TOperation::opInsert);
}

void TComponent::Remove(TComponent* component) {
  Notification(component, TOperation::opRemove);
  components_.erase(std::remove(components_.begin(), components_.end(), component), components_.end());
  component->owner_ = nullptr;
}

}  // namespace port

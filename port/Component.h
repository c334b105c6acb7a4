#pragma once
// The small component model the detectors and the port rely on: an owner that
// destroys its components (last created first), a loading state during which
// the components wait, and notifications when a sibling comes or goes.
#include <functional>
#include <string>
#include <vector>

namespace port {

enum class TOperation { opInsert, opRemove };

class TComponent {
public:
  explicit TComponent(TComponent* owner);
  virtual ~TComponent();
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  TComponent* Owner() const { return owner_; }
  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  long Tag() const { return tag_; }
  void SetTag(long tag) { tag_ = tag; }

  // csLoading: the owner's description is being read.
  bool Loading() const { return loading_; }
  // csDesigning: never true in this program; kept so that the rules that
  // depend on it read as they are meant.
  bool Designing() const { return false; }
  // csDestroying: destruction has begun.
  bool Destroying() const { return destroying_; }

  // Called on the owner around creating its components from a description:
  // EndLoad clears the loading state, then calls Loaded and AfterFormLoaded
  // of each component in creation order.
  void BeginLoad();
  void EndLoad();

  const std::vector<TComponent*>& Components() const { return components_; }

protected:
  virtual void Loaded() {}
  virtual void AfterFormLoaded() {}
  // Told of every component inserted into or removed from the same owner.
  virtual void Notification(TComponent* component, TOperation operation);
  // Subclasses call this first thing in their destructor, so that what they
  // do while going away sees Destroying() true.
  void BeginDestroy() { destroying_ = true; }
  // Tells the owner's components of this one's insertion again. The notice
  // from this class's constructor went out before a subclass was one, so a
  // sibling that looks for that subclass missed it.
  void AnnounceInsertion();

private:
  void Insert(TComponent* component);
  void Remove(TComponent* component);

  TComponent* owner_;
  std::vector<TComponent*> components_;
  std::string name_;
  long tag_ = 0;
  bool loading_ = false;
  bool destroying_ = false;
};

using TNotifyEvent = std::function<void(TComponent* sender)>;

}  // namespace port

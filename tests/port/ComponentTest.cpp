// The component model: ownership, destruction order, notifications, loading.
#include "port/Component.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace port {
namespace {

// Probes write what happens to them into two shared lists, and the tests compare those lists with
// the exact order expected. Lifecycle hooks and removals go to the journal as text; insertions go
// to the other list as pairs of the listener's name and the newcomer's address. Both lists outlive
// the tests, so the fixture empties them before each one, and a test clears the journal again
// where its setup would add noise.
std::vector<std::string> journal;
std::vector<std::pair<std::string, const TComponent*>> inserts;  // who was told, of whom

class TProbe : public TComponent {
public:
  TProbe(TComponent* owner, std::string name) : TComponent(owner) { SetName(std::move(name)); }
  ~TProbe() override { journal.push_back("destroy " + Name()); }

protected:
  void Loaded() override { journal.push_back("loaded " + Name() + (Loading() ? " (loading)" : "")); }
  void AfterFormLoaded() override { journal.push_back("after " + Name()); }
  void Notification(TComponent* component, TOperation operation) override {
    TComponent::Notification(component, operation);
    if (component == this) return;
    // A new component is announced from its owner's side of its constructor,
    // before it has a name.
    if (operation == TOperation::opInsert)
      inserts.emplace_back(Name(), component);
    else
      journal.push_back(Name() + " sees -" + component->Name());
  }
};

class ComponentTest : public ::testing::Test {
protected:
  void SetUp() override {
    journal.clear();
    inserts.clear();
  }
};

TEST_F(ComponentTest, OwnerDestroysItsComponentsLastCreatedFirst) {
  {
    TComponent owner(nullptr);
    new TProbe(&owner, "a");
    new TProbe(&owner, "b");
    new TProbe(&owner, "c");
    journal.clear();
  }
  EXPECT_EQ(journal, (std::vector<std::string>{"destroy c", "destroy b", "destroy a"}));
}

TEST_F(ComponentTest, SiblingsAreToldOfComingAndGoing) {
  TComponent owner(nullptr);
  auto* a = new TProbe(&owner, "a");
  auto* b = new TProbe(&owner, "b");
  auto* c = new TProbe(&owner, "c");
  using TTold = std::pair<std::string, const TComponent*>;
  // Creating b tells a; creating c tells b and then a. Three probes therefore give 0 + 1 + 2 = 3
  // entries, the newest listener first.
  EXPECT_EQ(inserts, (std::vector<TTold>{{"a", b}, {"b", c}, {"a", c}}));
  delete c;
  // The destructor body of c writes its line before the base destructor runs, so the siblings'
  // lines come after it. By then only the TComponent part of c is left, and its name must still be
  // readable there.
  EXPECT_EQ(journal, (std::vector<std::string>{"destroy c", "b sees -c", "a sees -c"}));
  EXPECT_EQ(owner.Components().size(), 2u);
  EXPECT_EQ(owner.Components()[0], a);
}

TEST_F(ComponentTest, EndLoadClearsLoadingThenRunsTheHooksInCreationOrder) {
  TComponent owner(nullptr);
  owner.BeginLoad();
  auto* a = new TProbe(&owner, "a");
  new TProbe(&owner, "b");
  EXPECT_TRUE(a->Loading());
  journal.clear();
  owner.EndLoad();
  EXPECT_FALSE(owner.Loading());
  EXPECT_EQ(journal, (std::vector<std::string>{"loaded a", "loaded b", "after a", "after b"}));
}

}  // namespace
}  // namespace port

/*
 * Tests for the tree view, forms and cursor widgets. TreeView cases check that items get pre-order
 * absolute indices and levels whatever the order they are added in, and that the view renders as
 * indented text. They also check that selection raises change events and expands ancestors, and
 * that BeginUpdate/EndUpdate pairs turn many changes into one repaint. Form cases check close
 * actions and that a freed form is destroyed only at the next ProcessMessages. They also check
 * that InitWidgets frees every form and resets the cursor, and that WaitCursor restores the arrow
 * through the cursor hook even when an exception unwinds.
 */
#include "platform/widgets.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace tessel::platform {
namespace {

// Lines of the view in absolute-index order, each with its level.
std::vector<std::string> Lines(const TreeView& view) {
  // Also asserts that each item's AbsoluteIndex equals its position k, so every test that uses
  // this helper checks indexing as well.
  std::vector<std::string> lines;
  for (int k = 0; k < view.Count(); ++k) {
    const TreeItem* item = view.ItemAt(k);
    EXPECT_EQ(item->AbsoluteIndex(), k);
    // A second-level item "a1" becomes "1:a1".
    lines.push_back(std::to_string(item->Level()) + ":" + item->Text());
  }
  return lines;
}

TEST(TreeView, AbsoluteIndexIsPreOrderWhateverTheOrderOfAdding) {
  TreeView view;
  TreeItem* a = view.AddTop("a");
  // c is added before b and a1, so the final order depends on where each Add call inserts, not on
  // call order.
  TreeItem* c = view.AddSibling(a, "c");
  TreeItem* a1 = view.AddChild(a, "a1");
  view.AddChild(a1, "a1x");
  view.AddSibling(a, "b");  // lands between a's subtree and c
  view.AddChild(c, "c1");
  // a2 goes after a1's whole subtree (a1x) and before b, the next top-level sibling of its parent.
  view.AddSibling(a1, "a2");
  view.AddChild(nullptr, "d");  // no parent: the top level

  EXPECT_EQ(Lines(view), (std::vector<std::string>{"0:a", "1:a1", "2:a1x", "1:a2", "0:b", "0:c", "1:c1", "0:d"}));
  // Text indents two spaces per level and ends every line, the last one too, with "\n".
  EXPECT_EQ(view.Text(), "a\n  a1\n    a1x\n  a2\nb\nc\n  c1\nd\n");
  EXPECT_EQ(a->ChildCount(), 2);
  EXPECT_EQ(view.ItemAt(-1), nullptr);
  // 8 equals Count, so it is one past the last index.
  EXPECT_EQ(view.ItemAt(8), nullptr);
  EXPECT_EQ(view.AbsoluteIndex(nullptr), -1);
}

// Along a single chain each child directly follows its parent, so at every depth the absolute
// index equals the level; Count 152 is the root, 150 descendants and "last".
TEST(TreeView, DeepChainKeepsItsOrderAndLevels) {
  TreeView view;
  TreeItem* item = view.AddTop("0");
  for (int level = 1; level <= 150; ++level) item = view.AddChild(item, std::to_string(level));
  view.AddTop("last");
  ASSERT_EQ(view.Count(), 152);
  EXPECT_EQ(item->AbsoluteIndex(), 150);
  EXPECT_EQ(item->Level(), 150);
  EXPECT_EQ(view.ItemAt(151)->Text(), "last");
}

// Builds root > child > leaf plus a top-level "other", at absolute indices 0, 1, 2 and 3; the
// handler records text@SelectedIndex for each change event.
class TreeSelection : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = view_.AddTop("root");
    child_ = view_.AddChild(root_, "child");
    leaf_ = view_.AddChild(child_, "leaf");
    other_ = view_.AddSibling(root_, "other");
    view_.SetOnChange([this](TreeItem& item) {
      // The handler reads the view as it stands after the change.
      events_.push_back(item.Text() + "@" + std::to_string(view_.SelectedIndex()));
    });
  }

  TreeView view_;
  TreeItem* root_ = nullptr;
  TreeItem* child_ = nullptr;
  TreeItem* leaf_ = nullptr;
  TreeItem* other_ = nullptr;
  std::vector<std::string> events_;
};

TEST_F(TreeSelection, ChangeEventOnlyWhenTheSelectionMoves) {
  view_.Select(leaf_);
  // Reselecting the item already selected must not raise a second event.
  view_.Select(leaf_);
  // Index 3 is other_.
  view_.Select(view_.ItemAt(3));
  EXPECT_EQ(events_, (std::vector<std::string>{"leaf@2", "other@3"}));
  EXPECT_TRUE(other_->Selected());
  EXPECT_FALSE(leaf_->Selected());
}

TEST_F(TreeSelection, SelectingExpandsTheAncestorsOnly) {
  EXPECT_FALSE(root_->Expanded());
  // Only the ancestors of the selected item open; the selected leaf and unrelated items stay
  // collapsed.
  view_.Select(leaf_);
  EXPECT_TRUE(root_->Expanded());
  EXPECT_TRUE(child_->Expanded());
  EXPECT_FALSE(leaf_->Expanded());
  EXPECT_FALSE(other_->Expanded());
}

TEST_F(TreeSelection, ClearingAndDeselectingRaiseNoEvent) {
  view_.Select(child_);
  // Deselecting with nullptr and the Clear below raise no event, so only the two real selections
  // of child appear.
  view_.Select(nullptr);
  EXPECT_EQ(view_.Selected(), nullptr);
  view_.Select(child_);
  view_.Clear();
  EXPECT_EQ(events_, (std::vector<std::string>{"child@1", "child@1"}));
  EXPECT_EQ(view_.Count(), 0);
  EXPECT_EQ(view_.Selected(), nullptr);
  EXPECT_EQ(view_.SelectedIndex(), -1);
  EXPECT_EQ(view_.FirstItem(), nullptr);
  EXPECT_EQ(view_.ItemAt(0), nullptr);
  EXPECT_EQ(view_.Text(), "");
  // Usable again after clearing.
  TreeItem* fresh = view_.AddTop("fresh");
  view_.Select(fresh);
  // After clearing, the first new item is at index 0 again.
  EXPECT_EQ(events_.back(), "fresh@0");
}

TEST_F(TreeSelection, HandlerMayClearTheView) {
  // The handler runs inside Select; the view must survive having every item, including the one
  // being reported, removed from under it.
  view_.SetOnChange([this](TreeItem&) { view_.Clear(); });
  view_.Select(leaf_);
  EXPECT_EQ(view_.Count(), 0);
  EXPECT_EQ(view_.Selected(), nullptr);
}

TEST(TreeView, FillingInsideOneUpdateRepaintsOnce) {
  TreeView view;
  view.AddTop("before");
  // A change outside an update repaints immediately.
  EXPECT_EQ(view.RepaintCount(), 1);

  view.BeginUpdate();
  view.Clear();
  // Updates nest by depth; the repaint waits for the matching outermost EndUpdate.
  view.BeginUpdate();  // nested: only the outermost end repaints
  TreeItem* line = view.AddTop("x");
  // 1001 items are added in all, with no repaint until the update ends.
  for (int i = 0; i < 1000; ++i) line = view.AddSibling(line, "y");
  view.EndUpdate();
  EXPECT_TRUE(view.Updating());
  EXPECT_EQ(view.RepaintCount(), 1);
  view.EndUpdate();
  EXPECT_FALSE(view.Updating());
  EXPECT_EQ(view.RepaintCount(), 2);

  view.BeginUpdate();  // nothing changed: nothing to repaint
  view.EndUpdate();
  view.EndUpdate();  // unmatched: ignored, and no later update is broken by it
  EXPECT_EQ(view.RepaintCount(), 2);
  view.BeginUpdate();
  // A selection inside an update is also held back until EndUpdate.
  view.Select(view.ItemAt(5));
  EXPECT_EQ(view.RepaintCount(), 2);
  view.EndUpdate();
  EXPECT_EQ(view.RepaintCount(), 3);
}

// A form that frees itself when closed, with a button that closes it, and a
// flag that lives from its creation to its destruction.
class SelfFreeingForm : public Form {
 public:
  // Sets the caller's flag on construction; the cancel button's handler closes its own form.
  explicit SelfFreeingForm(bool& exists) : Form("Fa megjelenit\xE9s", 406, 408), exists_(exists) {
    exists_ = true;
    cancel.SetText("Kil\xE9p");
    cancel.SetOnClick([this] { Close(); });
  }
  // Clearing the flag lets tests see the moment of destruction without touching the freed object.
  ~SelfFreeingForm() override { exists_ = false; }

  Button cancel;
  Edit info;

 protected:
  // kFree asks for the form to be freed rather than hidden.
  void OnClose(CloseAction& action) override { action = CloseAction::kFree; }

 private:
  bool& exists_;
};

class KeptForm : public Form {
 public:
  explicit KeptForm(CloseAction action) : Form("kept", 100, 50), action_(action) {}

 protected:
  // For kHide the incoming action is left as it is, so the test shows what the default close does;
  // any other value replaces it.
  void OnClose(CloseAction& action) override {
    if (action_ != CloseAction::kHide) action = action_;
  }

 private:
  CloseAction action_;
};

// InitWidgets in both SetUp and TearDown frees any form a test left behind. The pending-messages
// hook is emptied for the test and the saved one is restored afterwards.
class Forms : public ::testing::Test {
 protected:
  void SetUp() override {
    InitWidgets();
    saved_pump_ = SetPendingMessagesHook({});
  }
  void TearDown() override {
    SetPendingMessagesHook(saved_pump_);
    InitWidgets();
  }
  std::function<void()> saved_pump_;
};

TEST_F(Forms, CloseHidesUnlessTheFormAsksOtherwise) {
  KeptForm& hide = CreateForm<KeptForm>(CloseAction::kHide);
  KeptForm& none = CreateForm<KeptForm>(CloseAction::kNone);
  EXPECT_FALSE(hide.Visible());  // a new form waits to be shown
  hide.Show();
  none.Show();
  // The default action hides hide; kNone keeps none visible; neither is freed, so both are still
  // counted.
  hide.Close();
  none.Close();
  ProcessMessages();
  EXPECT_FALSE(hide.Visible());
  EXPECT_TRUE(none.Visible());
  EXPECT_FALSE(hide.Released());
  EXPECT_EQ(FormCount(), 2u);
}

TEST_F(Forms, ButtonThatClosesItsFormFreesItAtTheNextPump) {
  bool exists = false;
  SelfFreeingForm& form = CreateForm<SelfFreeingForm>(exists);
  EXPECT_EQ(form.Caption(), "Fa megjelenit\xE9s");
  EXPECT_EQ(form.Width(), 406);
  form.Show();

  // Close marks the form released and hides it at once, but destruction waits for the next
  // ProcessMessages; FormCount still includes it.
  form.cancel.Click();
  EXPECT_TRUE(exists);  // the handler that closed it has returned through it
  EXPECT_TRUE(form.Released());
  EXPECT_FALSE(form.Visible());
  form.Close();  // closing again changes nothing
  EXPECT_EQ(FormCount(), 1u);

  ProcessMessages();
  EXPECT_FALSE(exists);
  EXPECT_EQ(FormCount(), 0u);
}

// The way a trace stop waits: pump until the driver (installed as the
// pending-messages hook) has closed the window.
TEST_F(Forms, DriverInsideThePumpClosesTheWindowAndTheWaitEnds) {
  bool exists = false;
  SelfFreeingForm* form = &CreateForm<SelfFreeingForm>(exists);
  CreateForm<KeptForm>(CloseAction::kFree).Show();  // stays: never closed
  int pumps = 0;
  // The hook runs from within ProcessMessages. On the third pump the click releases the form, and
  // that same pump frees it, so the loop stops at exactly three.
  SetPendingMessagesHook([&] {
    if (++pumps == 3) {
      form->info.SetText("seen");
      form->cancel.Click();
    }
  });
  while (exists && pumps < 100) ProcessMessages();
  EXPECT_EQ(pumps, 3);
  EXPECT_EQ(FormCount(), 1u);
}

// Freeing covers hidden and shown forms alike, and the cursor returns to the arrow.
TEST_F(Forms, InitFreesEveryFormAndShowsTheArrow) {
  bool first = false;
  bool second = false;
  CreateForm<SelfFreeingForm>(first);
  CreateForm<SelfFreeingForm>(second).Show();
  SetCursor(Cursor::kHourglass);
  InitWidgets();
  EXPECT_FALSE(first);
  EXPECT_FALSE(second);
  EXPECT_EQ(FormCount(), 0u);
  EXPECT_EQ(CurrentCursor(), Cursor::kArrow);
}

TEST(Cursor, WaitCursorReachesTheHookAndEndsOnTheArrowAlsoAfterAnError) {
  std::vector<Cursor> seen;
  // The hook is replaced only for this test and restored before the expectations are checked.
  auto saved = SetCursorHook([&](Cursor c) { seen.push_back(c); });
  Cursor during = Cursor::kArrow;
  EXPECT_THROW(
      {
        WaitCursor wait;
        during = CurrentCursor();
        throw std::runtime_error("listing failed");
      },
      std::runtime_error);
  SetCursorHook(saved);
  EXPECT_EQ(during, Cursor::kHourglass);
  EXPECT_EQ(CurrentCursor(), Cursor::kArrow);
  // WaitCursor's constructor sends the hourglass and its destructor sends the arrow during
  // unwinding: exactly two hook calls.
  EXPECT_EQ(seen, (std::vector<Cursor>{Cursor::kHourglass, Cursor::kArrow}));
}

}  // namespace
}  // namespace tessel::platform

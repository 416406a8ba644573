// The search-tree debug window: while the deep search stands still at a trace
// stop, every move entry of every node is a line of a tree view, the selected
// entry's figures stand beside it, and its position is replayed on the board.
// Only trace modes 2 to 4 (or a player's debug view) open it; nothing in the
// console engine sets them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/widgets.h"
#include "search/tree.h"

namespace tessel::search {
class TDeepSearch;
}

namespace tessel::fadbgz {

using search::TMelyNode;

// What one line of the tree view shows.
struct TTreeItemLink {
  TMelyNode* Node = nullptr;
  int32_t EntryIndex = 0;   // 1-based entry of Node
  int32_t ParentIndex = -1;  // list index of the line leading to Node; -1 under the root
};

// The records of the lines, in the order the lines were added (the tree
// view's pre-order), so that a line's absolute index is its record's index.
class TFaKeresList {
 public:
  // Returns the new record's 0-based index.
  int Add(TMelyNode* node, int entry_index, int parent_index);
  // An index outside the list throws std::out_of_range.
  const TTreeItemLink& Get(int index) const;
  const TTreeItemLink& Get2(int index) const { return Get(index); }
  void Clear() { items_.clear(); }
  int Count() const { return static_cast<int>(items_.size()); }

 private:
  std::vector<TTreeItemLink> items_;
};

class TFaDbgZForm : public platform::Form {
 public:
  // Creation: the window exists from here (DebugForm, DebugFormExists).
  TFaDbgZForm();
  ~TFaDbgZForm() override;

  // Replays the selected line on the board and shows its figures.
  void LepesTvChange(platform::TreeItem& item);
  void CancelBtClick() { Close(); }

  // Expires when the form is freed: a pump may free it under its caller.
  std::weak_ptr<const int> AliveToken() const { return alive_; }

  TFaKeresList Links;
  int32_t MaxTreeDepth = 99;  // deepest level listed; the root's entries are level 0

  platform::TreeView LepesTv;
  platform::Label ErtekLb{"\xC9rt\xE9k :"};
  platform::Edit ErtekEd;  // the entry's value
  platform::Label ZLb{"Z :"};
  platform::Edit ZEd;  // the entry's share
  platform::Label ZOsszLb{"ZOssz :"};
  platform::Edit ZOsszEd;  // the node's mass
  platform::Label ZLMaxLb{"ZLMax :"};
  platform::Edit ZLMaxEd;
  platform::Label SzelsoErtekLb{"Sz\xE9ls\xF6\xE9rt\xE9k:"};
  platform::Edit SzelsoErtekEd;  // the node's value
  platform::Label AgSzamLb{"\xC1ll\xE1ssz\xE1m:"};
  platform::Edit AgSzamEd;  // leaves below the entry
  platform::Label MelysegLb{"M\xE9lys\xE9g :"};
  platform::Edit MelysegEd;  // depth below the entry
  platform::Label VCTMelyLb{"VCT m\xE9ly.:"};
  platform::Edit VCTMelyEd;
  platform::Label NodeLb{"M\xE9ly node:"};
  platform::Edit NodeEd;  // nodes listed
  platform::Label AllasLb{"Sorok :"};
  platform::Edit AllasEd;  // lines listed
  platform::Label MaxMelyLb{"Max.m\xE9lys\xE9g:"};
  platform::Edit MaxMelyEd;  // depth of the whole tree
  platform::Edit InfoEd;     // the moves to the trace stop's entry
  platform::Panel MuvPanel;  // the search's last step
  platform::Button CancelBt{"Kil\xE9p"};

 protected:
  // Closing releases the window.
  void OnClose(platform::CloseAction& action) override { action = platform::CloseAction::kFree; }

 private:
  std::shared_ptr<const int> alive_ = std::make_shared<const int>(0);
};

// --- Module state ---
extern TFaDbgZForm* DebugForm;  // the window while it exists; owned by the widget layer
extern bool DebugFormExists;

// Start-up step (also resets the module for tests): closes a window left
// open, forgets the controller and installs the trace stop's view into the
// deep search.
void InitDebugWindow();

// The window, created first when it does not exist, and shown.
TFaDbgZForm& ShowDebugForm();

// Fills the window from the search's tree (large trees are thinned).
void ShowSearchTree(TFaDbgZForm& form, search::TDeepSearch& search);
// The moves from the root to the node's entry, each followed by a blank, cut
// to 255 characters.
void ShowNodeInfo(TFaDbgZForm& form, const TMelyNode* node, int entry_index);
// Empties the tree view and the records; they point into the search's tree
// and must go before the tree changes.
void ClearSearchTree(TFaDbgZForm& form);

// --- Trace stops ---
// What drives the window during a trace stop's wait: called once per round
// of the message loop with the window; it ends the stop by changing
// decl::TraceMode from 1, by RequestTraceCancel, or by closing the window.
// With no controller the wait runs a few rounds of the message loop and then
// ends by itself, giving decl::TraceMode its value from before the stop.
using TraceController = std::function<void(TFaDbgZForm&)>;
TraceController SetTraceController(TraceController controller);
void RequestTraceCancel();

// Rounds of the message loop a stop waits without a controller.
constexpr int kUnattendedRounds = 100;

// The view of a trace stop (the deep search's stop handler): shows the tree
// and the stop's entry, waits, then takes every search move back.
void TraceStopView(search::TDeepSearch& search, std::string_view text, TMelyNode* node, int entry);

// The window as text for a developer: caption, the figures, the panel, the
// path, then the tree indented by level.
std::string DebugFormText(const TFaDbgZForm& form);

}  // namespace tessel::fadbgz

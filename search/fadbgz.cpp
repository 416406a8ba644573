/*
 * Fills and drives the search-tree debug window. ShowSearchTree walks the tree in pre-order
 * through Lister, adding one tree-view line and one TFaKeresList record per listed entry, so a
 * line's absolute index is its record's index. LepesTvChange follows the records' ParentIndex
 * chain back to the root and replays those moves on the board. TraceStopView, installed by
 * InitDebugWindow, shows and lists the tree, waits on the controller, then clears the records and
 * takes the search moves back. Any message pump can free the form, so callers hold its alive token
 * and stop once it expires.
 */
#include "search/fadbgz.h"

#include <cstdio>
#include <stdexcept>
#include <utility>

#include "brain/declarations.h"
#include "brain/util.h"
#include "search/board_view.h"
#include "search/melyz.h"

namespace tessel::fadbgz {

TFaDbgZForm* DebugForm = nullptr;
bool DebugFormExists = false;

namespace {

// Created on the first call, so every caller, in any order, reaches the same controller object.
TraceController& Controller() {
  static auto* controller = new TraceController();
  return *controller;
}

// Set by RequestTraceCancel; TraceStopView clears it before and after each wait, so a request only
// ends the stop in progress.
bool cancel_requested = false;

using util::Format;

// One round of the message loop; false when it freed the form.
bool Pump(const std::weak_ptr<const int>& alive) {
  platform::ProcessMessages();
  // The token expires when the pump freed the form; the caller must then touch nothing of it.
  return !alive.expired();
}

std::string LineText(const search::TNodeEntry& e) {
  // The cell, then the value in six columns with two decimals (1.5 gives "  1.50"); " }" marks a
  // child with a single leaf, and the bonus is appended only when nonzero.
  std::string text = util::CellToText(e.Cell) + Format("%6.2f", static_cast<double>(e.Value));
  if (e.Child != nullptr && e.Child->LeafCount == 1) text += " }";
  if (e.Bonus != 0.0f) text += Format(" %6.2f", static_cast<double>(e.Bonus));
  return text;
}

// Lists a tree into the window: the lines and their records in one pre-order.
class Lister {
 public:
  Lister(TFaDbgZForm& form, const TMelyNode& root) : form_(form), root_(root), alive_(form.AliveToken()) {}

  // False when a pump freed the window (nothing more may touch it).
  bool Add(TMelyNode& node, platform::TreeItem* parent_line, int parent_index) {
    // An empty node, or one deeper than MaxTreeDepth, is skipped without failing; the root is
    // called at level 0.
    if (node.EntryCount <= 0 || level_ > form_.MaxTreeDepth) return true;
    ++level_;
    ++nodes_;
    // Every 200th node pumps the message loop so the window stays live during a long listing.
    if (nodes_ % 200 == 0 && !Pump(alive_)) return false;
    // In a big tree the deeper nodes list only their first moves and the
    // moves that lead somewhere.
    const int32_t leaves = root_.LeafCount;
    platform::TreeItem* previous = nullptr;
    for (int i = 1; i <= node.EntryCount; ++i) {
      search::TNodeEntry& e = node.E(i);
      // The root is never thinned. Above 30000 leaves only the first 25 entries are kept, above
      // 100000 only the first 15, unless the child has more than one leaf: with 50000 leaves,
      // entry 20 is listed and entry 30 only if its child branches.
      if (&node != &root_ && ((leaves > 30000 && i > 25) || (leaves > 100000 && i > 15)) &&
          !(e.Child != nullptr && e.Child->LeafCount > 1))
        continue;
      platform::TreeView& view = form_.LepesTv;
      std::string text = LineText(e);
      // A node's first line goes under its parent line (or at top level for the root); later lines
      // follow the previous one as siblings.
      platform::TreeItem* line = previous != nullptr       ? view.AddSibling(previous, std::move(text))
                                 : parent_line != nullptr ? view.AddChild(parent_line, std::move(text))
                                                          : view.AddTop(std::move(text));
      previous = line;
      // Added right after its line so the two stay in the same pre-order; the index becomes the
      // children's ParentIndex.
      const int index = form_.Links.Add(&node, i, parent_index);
      ++lines_;
      if (e.Child != nullptr && !Add(*e.Child, line, index)) return false;
    }
    --level_;
    return true;
  }

  int nodes() const { return nodes_; }
  int lines() const { return lines_; }

 private:
  TFaDbgZForm& form_;
  const TMelyNode& root_;
  std::weak_ptr<const int> alive_;
  int level_ = 0;
  int nodes_ = 0;
  int lines_ = 0;
};

}  // namespace

// ---------------------------------------------------------------- list

int TFaKeresList::Add(TMelyNode* node, int entry_index, int parent_index) {
  items_.push_back(TTreeItemLink{node, entry_index, parent_index});
  return Count() - 1;
}

const TTreeItemLink& TFaKeresList::Get(int index) const {
  // Rejects indices outside 0 to Count()-1 instead of reading past the vector.
  if (index < 0 || index >= Count()) throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
  return items_[static_cast<std::size_t>(index)];
}

// ---------------------------------------------------------------- form

TFaDbgZForm::TFaDbgZForm() : Form("Fa megjelenit\xE9s", 406, 408) {
  // Registers itself as the module's window.
  DebugForm = this;
  DebugFormExists = true;
  LepesTv.SetReadOnly(true);
  LepesTv.SetIndent(19);
  LepesTv.SetOnChange([this](platform::TreeItem& item) { LepesTvChange(item); });
  CancelBt.SetOnClick([this] { CancelBtClick(); });
}

TFaDbgZForm::~TFaDbgZForm() {
  // The module state is cleared only while it still names this form.
  if (DebugForm == this) {
    DebugForm = nullptr;
    DebugFormExists = false;
  }
  // The board goes back to the position the view started from.
  if (boardview::BoardViewOn && boardview::BoardViewForm != nullptr)
    boardview::SetStoneAndShow(*boardview::BoardViewForm);
}

void TFaDbgZForm::LepesTvChange(platform::TreeItem& item) {
  // Valid because Links was filled in the tree view's pre-order.
  const int k = LepesTv.AbsoluteIndex(&item);
  const TTreeItemLink& link = Links.Get(k);
  const TMelyNode& node = *link.Node;
  const search::TNodeEntry& e = search::EntryAt(*link.Node, link.EntryIndex);
  ErtekEd.SetText(Format("%7.3f", static_cast<double>(e.Value)));
  ZEd.SetText(Format("%8.6f", static_cast<double>(e.Share)));
  ZOsszEd.SetText(Format("%8.6f", static_cast<double>(node.Z)));
  ZLMaxEd.SetText(Format("%8.6f", static_cast<double>(node.ZLMax)));
  SzelsoErtekEd.SetText(Format("%6.2f", static_cast<double>(node.Value)));
  if (e.Child != nullptr) {
    AgSzamEd.SetText(std::to_string(e.Child->LeafCount));
    MelysegEd.SetText(std::to_string(e.Child->SubtreeDepth));
    VCTMelyEd.SetText(std::to_string(e.Child->VctDepth));
  } else {
    AgSzamEd.SetText("0");
    MelysegEd.SetText("0");
    VCTMelyEd.SetText(std::to_string(e.ZUtLevel));
  }

  // The whole line from the root: a line holds at most one move per empty
  // cell, and the listing stops at level 99 anyway.
  int path[kCellCount];
  int count = 0;
  // Collects the line and its ancestors, leaf first, until ParentIndex -1; at most kCellCount
  // steps.
  for (int r = k; r >= 0 && count < kCellCount; r = Links.Get(r).ParentIndex) path[count++] = r;
  // The board returns to the game before the replay.
  util::UnmakeAll();
  decl::SearchMoveCount = 0;
  // Reading the path backwards plays the moves from the root outward.
  while (count > 0) {
    const TTreeItemLink& step = Links.Get(path[--count]);
    util::MakeMove(search::EntryAt(*step.Node, step.EntryIndex).Cell);
  }
  if (boardview::BoardViewOn && boardview::BoardViewForm != nullptr)
    boardview::ShowPosition(*boardview::BoardViewForm);
}

// ---------------------------------------------------------------- module

void InitDebugWindow() {
  // Closing releases the form, and freeing it now runs the destructor, which clears DebugForm
  // before the reset.
  if (DebugForm != nullptr) {
    DebugForm->Close();
    platform::FreeReleasedForms();
  }
  Controller() = {};
  cancel_requested = false;
  search::SetTraceStopHandler(TraceStopView);
}

TFaDbgZForm& ShowDebugForm() {
  // A window closed outside the message loop is not shown again: it goes now.
  if (DebugForm != nullptr && DebugForm->Released()) platform::FreeReleasedForms();
  // The constructor sets DebugForm, so it is valid on the next line.
  if (!DebugFormExists || DebugForm == nullptr) platform::CreateForm<TFaDbgZForm>();
  DebugForm->Show();
  return *DebugForm;
}

void ShowSearchTree(TFaDbgZForm& form, search::TDeepSearch& search) {
  platform::WaitCursor wait;
  const std::weak_ptr<const int> alive = form.AliveToken();
  TMelyNode* const root = search.Root;
  // SubtreeStats refreshes the depths before the depth field reads them.
  if (root != nullptr) search.SubtreeStats(*root);
  form.MaxMelyEd.SetText(std::to_string(root != nullptr ? root->SubtreeDepth : 0));
  if (!Pump(alive)) return;

  form.LepesTv.BeginUpdate();
  form.LepesTv.Clear();
  form.LepesTv.EndUpdate();
  form.Links.Clear();
  if (!Pump(alive)) return;

  int nodes = 0;
  int lines = 0;
  if (root != nullptr) {
    Lister lister(form, *root);
    form.LepesTv.BeginUpdate();
    // When a pump freed the form, the listing stops without EndUpdate: the view is gone.
    if (!lister.Add(*root, nullptr, -1)) return;
    form.LepesTv.EndUpdate();
    nodes = lister.nodes();
    lines = lister.lines();
  }
  form.NodeEd.SetText(std::to_string(nodes));
  form.AllasEd.SetText(std::to_string(lines));
  // Steps other than 1 to 3 leave the panel's text as it was.
  switch (search.LastStep) {
    case 1:
      form.MuvPanel.SetText("Sz\xE9les\xEDt\xE9s");
      break;
    case 2:
      form.MuvPanel.SetText("M\xE9lyit");
      break;
    case 3:
      form.MuvPanel.SetText("VCT");
      break;
    default:
      break;
  }
}

void ShowNodeInfo(TFaDbgZForm& form, const TMelyNode* node, int entry_index) {
  std::string text;
  for (; node != nullptr; node = node->Parent) {
    // An entry index outside the node's range ends the walk; prepending builds the text root
    // first.
    if (entry_index < 1 || entry_index > node->EntryCount) break;
    text = util::CellToText(node->E(entry_index).Cell) + " " + text;
    entry_index = node->IndexInParent;
  }
  // The moves nearest the root are the ones kept.
  if (text.size() > 255) text.resize(255);
  form.InfoEd.SetText(std::move(text));
}

void ClearSearchTree(TFaDbgZForm& form) {
  form.LepesTv.BeginUpdate();
  form.LepesTv.Clear();
  form.LepesTv.EndUpdate();
  form.Links.Clear();
  platform::ProcessMessages();
}

TraceController SetTraceController(TraceController controller) {
  // Returns the previous controller so a caller can put it back.
  return std::exchange(Controller(), std::move(controller));
}

void RequestTraceCancel() { cancel_requested = true; }

void TraceStopView(search::TDeepSearch& search, std::string_view text, TMelyNode* node, int entry) {
  TFaDbgZForm& form = ShowDebugForm();
  form.SetCaption(std::string(text));
  // The tree is sorted before listing, so the lines follow the sorted entry order.
  search.SortTreeKeepSelection();
  ShowSearchTree(form, search);
  // ShowSearchTree may have freed the window, so the flag is checked again and DebugForm is used
  // instead of form.
  if (DebugFormExists) ShowNodeInfo(*DebugForm, node, entry);
  platform::SetCursor(platform::Cursor::kArrow);

  // The wait also ends when the window is gone: nothing could end it then.
  const int32_t mode_before = decl::TraceMode;
  // Mode 1 holds the wait; a controller ends it by setting another mode.
  decl::TraceMode = 1;
  cancel_requested = false;
  for (int round = 0; DebugFormExists && decl::TraceMode == 1 && !cancel_requested; ++round) {
    // A copy: the controller may install another one.
    const TraceController controller = Controller();
    if (controller) {
      controller(*DebugForm);
    } else if (round >= kUnattendedRounds) {
      decl::TraceMode = mode_before;
      break;
    }
    platform::ProcessMessages();
  }
  cancel_requested = false;

  // The records point into the tree, so they go before the search resumes and changes it.
  if (DebugFormExists) ClearSearchTree(*DebugForm);
  util::UnmakeAll();
  platform::SetCursor(platform::Cursor::kHourglass);
}

std::string DebugFormText(const TFaDbgZForm& form) {
  std::string text = form.Caption() + "\n";
  const auto field = [&text](const platform::Label& label, const platform::Edit& edit) {
    // Each figure becomes one line: the label, a blank, the edit's text.
    text += label.Text() + " " + edit.Text() + "\n";
  };
  field(form.ErtekLb, form.ErtekEd);
  field(form.ZLb, form.ZEd);
  field(form.ZOsszLb, form.ZOsszEd);
  field(form.ZLMaxLb, form.ZLMaxEd);
  field(form.SzelsoErtekLb, form.SzelsoErtekEd);
  field(form.AgSzamLb, form.AgSzamEd);
  field(form.MelysegLb, form.MelysegEd);
  field(form.VCTMelyLb, form.VCTMelyEd);
  field(form.NodeLb, form.NodeEd);
  field(form.AllasLb, form.AllasEd);
  field(form.MaxMelyLb, form.MaxMelyEd);
  text += form.MuvPanel.Text() + "\n";
  text += form.InfoEd.Text() + "\n";
  text += form.LepesTv.Text();
  return text;
}

}  // namespace tessel::fadbgz

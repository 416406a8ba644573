/*
 * Owns every form in one global list; CreateForm adopts them, and they are freed newest first when
 * released, reset or shut down. A released form stays listed until ProcessMessages or
 * FreeReleasedForms moves it out. Tree items sit in a deque and are linked as sibling chains; a
 * cached pre-order list, rebuilt lazily after an insertion, gives the absolute indices. Changes
 * count repaints, which BeginUpdate and EndUpdate batch into one.
 */
#include "platform/widgets.h"

#include <algorithm>
#include <utility>

namespace tessel::platform {

namespace {

// Never destroyed at exit: a form's destructor may reach other modules whose
// state is gone by then. DoneWidgets frees the forms in order.
std::vector<std::unique_ptr<Form>>& Forms() {
  static auto* forms = new std::vector<std::unique_ptr<Form>>();
  return *forms;
}

Cursor screen_cursor = Cursor::kArrow;

// Newest first, like a window system tearing down; the list is detached first
// so that a destructor may create or release forms meanwhile.
void FreeForms(std::vector<std::unique_ptr<Form>> forms) {
  while (!forms.empty()) forms.pop_back();
}

}  // namespace

void InitWidgets() {
  FreeForms(std::exchange(Forms(), {}));
  screen_cursor = Cursor::kArrow;
}

void DoneWidgets() { FreeForms(std::exchange(Forms(), {})); }

void Button::Click() const {
  if (on_click_) {
    // A copy: a handler that pumps messages may free this button's form.
    const std::function<void()> handler = on_click_;
    handler();
  }
}

// ---------------------------------------------------------------- tree items

int TreeItem::ChildCount() const {
  int count = 0;
  // Walks the sibling chain, so the cost grows with the number of children.
  for (const TreeItem* c = first_child_; c != nullptr; c = c->next_) ++count;
  return count;
}

int TreeItem::Level() const {
  int level = 0;
  // Counts ancestors: a child of a top-level line gives 1.
  for (const TreeItem* p = parent_; p != nullptr; p = p->parent_) ++level;
  return level;
}

void TreeItem::SetExpanded(bool expanded) {
  // Unchanged state adds no repaint.
  if (expanded_ == expanded) return;
  expanded_ = expanded;
  if (view_ != nullptr) view_->Changed();
}

int TreeItem::AbsoluteIndex() const { return view_ != nullptr ? view_->AbsoluteIndex(this) : -1; }

bool TreeItem::Selected() const { return view_ != nullptr && view_->Selected() == this; }

// ---------------------------------------------------------------- tree view

TreeItem* TreeView::NewItem(std::string text) {
  // Appending to a deque keeps references to earlier items valid, which the sibling links rely on.
  TreeItem& item = items_.emplace_back();
  item.view_ = this;
  item.text_ = std::move(text);
  order_valid_ = false;
  Changed();
  return &item;
}

TreeItem* TreeView::AddTop(std::string text) { return AddChild(nullptr, std::move(text)); }

TreeItem* TreeView::AddChild(TreeItem* parent, std::string text) {
  TreeItem* item = NewItem(std::move(text));
  // References to the link fields let one path update either a parent's children or the top level.
  TreeItem*& last = parent != nullptr ? parent->last_child_ : last_top_;
  TreeItem*& first = parent != nullptr ? parent->first_child_ : first_top_;
  item->parent_ = parent;
  item->prev_ = last;
  if (last != nullptr)
    last->next_ = item;
  else
    first = item;
  last = item;
  return item;
}

TreeItem* TreeView::AddSibling(TreeItem* sibling, std::string text) {
  if (sibling == nullptr) return AddTop(std::move(text));
  TreeItem* item = NewItem(std::move(text));
  TreeItem* parent = sibling->parent_;
  item->parent_ = parent;
  item->prev_ = sibling;
  item->next_ = sibling->next_;
  // When the sibling was last, the new line becomes the last of its list.
  if (sibling->next_ != nullptr)
    sibling->next_->prev_ = item;
  else
    (parent != nullptr ? parent->last_child_ : last_top_) = item;
  sibling->next_ = item;
  return item;
}

void TreeView::Clear() {
  // An empty view counts no repaint.
  if (items_.empty()) return;
  selected_ = nullptr;
  first_top_ = last_top_ = nullptr;
  // Every item is destroyed here, so pointers to them held elsewhere must be dropped.
  items_.clear();
  order_.clear();
  order_valid_ = true;
  Changed();
}

void TreeView::EndUpdate() {
  if (update_depth_ == 0) return;
  // Only the outermost EndUpdate counts, and only if something changed: two BeginUpdate calls,
  // three insertions and two EndUpdate calls add one repaint.
  if (--update_depth_ == 0 && dirty_) {
    dirty_ = false;
    ++repaint_count_;
  }
}

void TreeView::Changed() {
  if (update_depth_ > 0)
    dirty_ = true;
  else
    ++repaint_count_;
}

const std::vector<TreeItem*>& TreeView::Order() const {
  if (order_valid_) return order_;
  order_.clear();
  order_.reserve(items_.size());
  // Pre-order without recursion: a listed tree can be a hundred levels deep.
  for (TreeItem* item = first_top_; item != nullptr;) {
    // index_ is filled as a side effect; AbsoluteIndex relies on it.
    item->index_ = static_cast<int>(order_.size());
    order_.push_back(item);
    if (item->first_child_ != nullptr) {
      item = item->first_child_;
      continue;
    }
    while (item != nullptr && item->next_ == nullptr) item = item->parent_;
    if (item != nullptr) item = item->next_;
  }
  order_valid_ = true;
  return order_;
}

TreeItem* TreeView::ItemAt(int absolute_index) const {
  const std::vector<TreeItem*>& order = Order();
  if (absolute_index < 0 || absolute_index >= static_cast<int>(order.size())) return nullptr;
  return order[static_cast<std::size_t>(absolute_index)];
}

int TreeView::AbsoluteIndex(const TreeItem* item) const {
  if (item == nullptr) return -1;
  // Called only to refresh index_.
  Order();
  return item->index_;
}

void TreeView::Select(TreeItem* item) {
  if (item == selected_) return;
  selected_ = item;
  if (item == nullptr) {
    Changed();
    return;
  }
  // Sets expanded_ directly, not through SetExpanded, so one Changed covers the whole move.
  for (TreeItem* p = item->parent_; p != nullptr; p = p->parent_) p->expanded_ = true;
  Changed();
  if (on_change_) on_change_(*item);
}

std::string TreeView::Text() const {
  std::string text;
  for (const TreeItem* item : Order()) {
    text.append(2 * static_cast<std::size_t>(item->Level()), ' ');
    text += item->text_;
    text += '\n';
  }
  return text;
}

// ---------------------------------------------------------------- forms

Form::Form(std::string caption, int width, int height)
    : Control(false), caption_(std::move(caption)), width_(width), height_(height) {}

void Form::Close() {
  if (released_) return;
  // The default is hide; OnClose may change it.
  CloseAction action = CloseAction::kHide;
  OnClose(action);
  switch (action) {
    case CloseAction::kNone:
      break;
    case CloseAction::kHide:
      Hide();
      break;
    case CloseAction::kFree:
      Hide();
      // The form stays in the list, and in FormCount, until it is freed.
      released_ = true;
      break;
  }
}

void detail::AdoptForm(std::unique_ptr<Form> form) { Forms().push_back(std::move(form)); }

std::size_t FormCount() { return Forms().size(); }

void FreeReleasedForms() {
  std::vector<std::unique_ptr<Form>>& forms = Forms();
  // Keeps live forms at the front, in their creation order.
  const auto alive = std::stable_partition(forms.begin(), forms.end(),
                                           [](const std::unique_ptr<Form>& f) { return !f->Released(); });
  std::vector<std::unique_ptr<Form>> released(std::make_move_iterator(alive),
                                              std::make_move_iterator(forms.end()));
  // Removed from the list before any destructor runs, so a destructor that reaches the list finds
  // only live forms.
  forms.erase(alive, forms.end());
  FreeForms(std::move(released));
}

void ProcessMessages() {
  // The hook runs first, so forms its handlers release are freed in the same round.
  ProcessPendingMessages();
  FreeReleasedForms();
}

// ---------------------------------------------------------------- cursor

void SetCursor(Cursor cursor) {
  // Recorded before the hook runs, so CurrentCursor shows it even inside the hook.
  screen_cursor = cursor;
  SetScreenCursor(cursor);
}

Cursor CurrentCursor() { return screen_cursor; }

}  // namespace tessel::platform

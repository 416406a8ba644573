// The window system of the debug views, headless: forms and their controls are
// plain objects whose state tests read and drive (select a tree line, click a
// button, close a form). Nothing is drawn; the board picture goes through a
// canvas (platform/canvas.h). Worker thread only, like the views.
//
// Texts are code page 1250 bytes, as the engine writes them.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/window_hooks.h"

namespace tessel::platform {

// Start-up step of the widget layer (also resets it for tests): frees every
// form and shows the arrow cursor. DoneWidgets frees every form.
void InitWidgets();
void DoneWidgets();

// ---------------------------------------------------------------- controls

class Control {
 public:
  explicit Control(bool visible = true) : visible_(visible) {}
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;
  virtual ~Control() = default;

  bool Visible() const { return visible_; }
  void SetVisible(bool visible) { visible_ = visible; }
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }

 private:
  bool visible_;
};

// A control that shows one text: its caption or its contents.
class TextControl : public Control {
 public:
  TextControl() = default;
  explicit TextControl(std::string text) : text_(std::move(text)) {}

  const std::string& Text() const { return text_; }
  void SetText(std::string text) { text_ = std::move(text); }

 private:
  std::string text_;
};

class Label : public TextControl {
  using TextControl::TextControl;
};

class Panel : public TextControl {
  using TextControl::TextControl;
};

// A one-line edit field; a test types into it with SetText.
class Edit : public TextControl {
  using TextControl::TextControl;
};

class CheckBox : public TextControl {
 public:
  using TextControl::TextControl;

  bool Checked() const { return checked_; }
  void SetChecked(bool checked) { checked_ = checked; }

 private:
  bool checked_ = false;
};

class Button : public TextControl {
 public:
  using TextControl::TextControl;

  void SetOnClick(std::function<void()> handler) { on_click_ = std::move(handler); }
  // What a press of the button does. The handler may close and release the
  // button's form: nothing here is touched after it returns.
  void Click() const;

 private:
  std::function<void()> on_click_;
};

// ---------------------------------------------------------------- tree view

class TreeView;

// One line of a tree view. Items live as long as their view keeps them
// (until Clear or the view's end); pointers to them are stable meanwhile.
class TreeItem {
 public:
  TreeItem() = default;
  TreeItem(const TreeItem&) = delete;
  TreeItem& operator=(const TreeItem&) = delete;

  const std::string& Text() const { return text_; }
  TreeItem* Parent() const { return parent_; }
  TreeItem* FirstChild() const { return first_child_; }
  TreeItem* NextSibling() const { return next_; }
  bool HasChildren() const { return first_child_ != nullptr; }
  int ChildCount() const;
  int Level() const;  // 0 for a top-level line

  // Lines are added collapsed; the view's selection expands its ancestors.
  bool Expanded() const { return expanded_; }
  void SetExpanded(bool expanded);

  int AbsoluteIndex() const;
  bool Selected() const;

 private:
  friend class TreeView;
  TreeView* view_ = nullptr;
  std::string text_;
  TreeItem* parent_ = nullptr;
  TreeItem* first_child_ = nullptr;
  TreeItem* last_child_ = nullptr;
  TreeItem* prev_ = nullptr;
  TreeItem* next_ = nullptr;
  bool expanded_ = false;
  mutable int index_ = -1;  // pre-order position, valid while the view's order is
};

class TreeView : public Control {
 public:
  TreeView() = default;

  bool ReadOnly() const { return read_only_; }
  void SetReadOnly(bool read_only) { read_only_ = read_only; }
  int Indent() const { return indent_; }
  void SetIndent(int pixels) { indent_ = pixels; }

  // New lines. AddChild appends to the parent's children (a null parent means
  // the top level); AddSibling puts the line right after the given one (a null
  // one means at the end of the top level). Items must belong to this view.
  TreeItem* AddTop(std::string text);
  TreeItem* AddChild(TreeItem* parent, std::string text);
  TreeItem* AddSibling(TreeItem* item, std::string text);

  // Removes every line. The selection goes with them without a change event:
  // a handler must never see a line that no longer exists.
  void Clear();

  // Changes between the outermost BeginUpdate and its EndUpdate repaint the
  // view once, at the EndUpdate. An unmatched EndUpdate is ignored.
  void BeginUpdate() { ++update_depth_; }
  void EndUpdate();
  bool Updating() const { return update_depth_ > 0; }
  int RepaintCount() const { return repaint_count_; }

  // Lines in pre-order, the order of the absolute index.
  int Count() const { return static_cast<int>(items_.size()); }
  TreeItem* FirstItem() const { return first_top_; }
  TreeItem* ItemAt(int absolute_index) const;  // null outside 0..Count()-1
  int AbsoluteIndex(const TreeItem* item) const;  // -1 for null

  TreeItem* Selected() const { return selected_; }
  int SelectedIndex() const { return AbsoluteIndex(selected_); }
  // Moves the selection, as a click on the line does: its ancestors expand,
  // and the change handler runs when the selection moved to another line.
  // Null clears the selection without an event.
  void Select(TreeItem* item);
  void SetOnChange(std::function<void(TreeItem&)> handler) { on_change_ = std::move(handler); }

  // Every line, in pre-order, indented by two blanks per level, each ended by
  // a line feed: the tree as text for a developer to read.
  std::string Text() const;

 private:
  friend class TreeItem;
  TreeItem* NewItem(std::string text);
  void Changed();
  const std::vector<TreeItem*>& Order() const;

  std::deque<TreeItem> items_;
  TreeItem* first_top_ = nullptr;
  TreeItem* last_top_ = nullptr;
  TreeItem* selected_ = nullptr;
  std::function<void(TreeItem&)> on_change_;
  mutable std::vector<TreeItem*> order_;
  mutable bool order_valid_ = true;
  bool read_only_ = false;
  int indent_ = 19;
  int update_depth_ = 0;
  bool dirty_ = false;
  int repaint_count_ = 0;
};

// ---------------------------------------------------------------- forms

enum class CloseAction { kNone, kHide, kFree };

// A window. Derived forms hold their controls as members; their constructor is
// the form's creation step and their destructor its destruction step.
class Form : public Control {
 public:
  // A new form is hidden until shown.
  Form(std::string caption, int width, int height);

  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption) { caption_ = std::move(caption); }
  int Width() const { return width_; }
  int Height() const { return height_; }

  // Asks OnClose what closing means (hide, by default). kFree releases the
  // form: it is hidden now and freed by the next ProcessMessages, so the
  // handler that closed it can still return through it.
  void Close();
  bool Released() const { return released_; }

 protected:
  virtual void OnClose(CloseAction& action) { (void)action; }

 private:
  std::string caption_;
  int width_;
  int height_;
  bool released_ = false;
};

namespace detail {
void AdoptForm(std::unique_ptr<Form> form);
}

// Makes a form that the widget layer owns and frees when it is released (or
// at InitWidgets / DoneWidgets).
template <class F, class... Args>
F& CreateForm(Args&&... args) {
  auto form = std::make_unique<F>(std::forward<Args>(args)...);
  F& made = *form;
  detail::AdoptForm(std::move(form));
  return made;
}

// Forms alive, released ones included until they are freed.
std::size_t FormCount();

// One round of the message loop: the pending-messages hook runs (whoever
// drives the windows: a trace controller, a test), then the forms released
// meanwhile are freed. The searches' own calls of ProcessPendingMessages free
// nothing; a released form lives on until this runs.
void ProcessMessages();
void FreeReleasedForms();

// ---------------------------------------------------------------- cursor

// The screen cursor: kept for tests to read, and passed to the cursor hook.
void SetCursor(Cursor cursor);
Cursor CurrentCursor();

// The hourglass while it lives; the default arrow again when it ends, also
// when an error leaves the work it covers.
class WaitCursor {
 public:
  WaitCursor() { SetCursor(Cursor::kHourglass); }
  ~WaitCursor() { SetCursor(Cursor::kArrow); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace tessel::platform

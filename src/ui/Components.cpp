/*
 * Implements the component setters and the menu machinery. Control setters store the value first
 * and then call Notify, so a bound peer sees the new state, while the timer, tray icon and image
 * list call their own peers. Menus are item trees read in depth-first order: Popup tracks one
 * opening, ImageOf fetches deferred icons as items are drawn, and RefreshImage re-checks the
 * queued ones afterwards, one per call.
 */
#include "ui/Components.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace oxm::ui {

// Out of line, so that a form's constructor and its clean-up paths stay small.
TComponent::TComponent(ComponentKind kind, const char* name) : Name(name), kind_(kind) {}
TControl::~TControl() = default;
TPanel::TPanel(const char* name) : TControl(kKind, name) {}
TButton::TButton(const char* name) : TControl(kKind, name) {}
TButton::~TButton() = default;
TLabel::TLabel(const char* name) : TControl(kKind, name) {}
TLabel::~TLabel() = default;
TImage::TImage(const char* name) : TControl(kKind, name) {}
TImage::~TImage() = default;
TTimer::TTimer(const char* name) : TComponent(kKind, name) {}
TTimer::~TTimer() = default;

const char* TComponent::ClassName() const {
    // In ComponentKind's order.
    static constexpr const char* kNames[] = {"TPanel",       "TGroupBox",  "TButton",  "TLabel",
                                             "TImage",       "TCheckBox",  "THotKey",  "TStatusBar",
                                             "TPageControl", "TListView",  "TTimer",   "TMenuItem",
                                             "TImageList",   "TPopupMenu", "TTrayIcon"};
    // Only the count is checked, so the names must be kept in the enum's order by hand.
    static_assert(std::size(kNames) == std::size_t(kLastKind) + 1);
    return kNames[std::size_t(kind_)];
}

void TControl::SetCaption(const Text& c) {
    caption_ = c;
    Notify(Prop::Caption);
}
void TControl::SetEnabled(bool e) {
    enabled_ = e;
    Notify(Prop::Enabled);
}
void TControl::SetVisible(bool v) {
    visible_ = v;
    Notify(Prop::Visible);
}
void TControl::SetBounds(int left, int top, int width, int height) {
    // Width and height become right and bottom: SetBounds(10, 20, 100, 30) stores {10, 20, 110,
    // 50}.
    bounds_ = {left, top, left + width, top + height};
    Notify(Prop::Bounds);
}

// A real timer restarts when it is set again: only a change reaches the peer.
void TTimer::SetInterval(int ms) {
    if (ms == interval_) return;
    interval_ = ms;
    if (Peer) Peer->Sync(*this);
}
void TTimer::SetEnabled(bool e) {
    if (e == enabled_) return;
    enabled_ = e;
    if (Peer) Peer->Sync(*this);
}

void TCheckBox::SetChecked(bool c) {
    if (c == checked_) return;
    checked_ = c;
    // The peer shows the new state before OnClick runs, and setting the same value again fires
    // nothing.
    Notify(Prop::Checked);
    if (OnClick) OnClick();
}

std::uint16_t THotKey::HotKey() {
    // A bound control is read and its answer cached, so Code() later gives the same value.
    if (Peer) code_ = Peer->ReadHotKey();
    return code_;
}

void THotKey::SetHotKey(std::uint16_t code) {
    code_ = code;
    Notify(Prop::Value);
}

TMenuItem* TMenuItem::Add(std::unique_ptr<TMenuItem> item) {
    return Insert(Count(), std::move(item));
}

TMenuItem* TMenuItem::Insert(int index, std::unique_ptr<TMenuItem> item) {
    // An index out of range goes to the nearer end: -5 inserts first, and 99 appends. The returned
    // pointer stays owned by items_.
    index = std::clamp(index, 0, Count());
    auto* raw = item.get();
    items_.insert(items_.begin() + index, std::move(item));
    return raw;
}

void TMenuItem::Delete(int index) { items_.erase(items_.begin() + index); }

int TMenuItem::IndexOf(const TMenuItem* item) const {
    for (int i = 0; i < Count(); ++i)
        if (items_[static_cast<std::size_t>(i)].get() == item) return i;
    return -1;
}

void TImageList::Clear() {
    icons_.clear();
    if (Peer) Peer->Clear();
}

int TImageList::AddIcon(IconHandle icon) {
    // Without a peer, a non-zero icon takes the next slot, Count(), and a zero icon is refused.
    int index = Peer ? Peer->AddIcon(icon) : (icon != 0 ? Count() : -1);
    if (index < 0) return -1;
    icons_.push_back(icon);
    return index;
}

bool TImageList::ReplaceIcon(int index, IconHandle icon) {
    if (index < 0 || index >= Count() || icon == 0) return false;
    // When the peer refuses, the stored icon is left unchanged.
    if (Peer && !Peer->ReplaceIcon(index, icon)) return false;
    icons_[static_cast<std::size_t>(index)] = icon;
    return true;
}

namespace {
TMenuItem* Walk(TMenuItem& parent, int& remaining) {
    for (int i = 0; i < parent.Count(); ++i) {
        TMenuItem& item = parent.Items(i);
        // Pre-order: an item counts before its sub-items, so for A (with A1 and A2) followed by B,
        // positions 0 to 3 are A, A1, A2 and B; remaining is shared by reference across the
        // recursion.
        if (remaining-- == 0) return &item;
        if (TMenuItem* found = Walk(item, remaining)) return found;
    }
    return nullptr;
}
}  // namespace

TMenuItem* FlatItem(TMenuItem& root, int index) {
    if (index < 0) return nullptr;
    return Walk(root, index);
}

TMenuItem* FindCommand(TMenuItem& root, std::uint32_t command) {
    // Command 0 marks items numbered by position, so it never matches.
    if (command == 0) return nullptr;
    for (int i = 0; i < root.Count(); ++i) {
        TMenuItem& item = root.Items(i);
        if (item.Command == command) return &item;
        if (TMenuItem* found = FindCommand(item, command)) return found;
    }
    return nullptr;
}

TMenuItem* TPopupMenu::ItemAt(int flatIndex) { return FlatItem(Items, flatIndex); }

int TPopupMenu::ImageOf(TMenuItem& item) {
    if (item.ImageToCheck) {
        item.ImageToCheck = false;
        // The old index is drawn now, and the item is queued for RefreshImage.
        if (item.OnGetImage) toCheck_.push_back(&item);
    } else if (item.ImageIndex < 0 && item.OnGetImage) {
        // Asked once: an item without an icon is not asked again at every redraw.
        auto get = std::move(item.OnGetImage);
        // Cleared before the call, so the callback is not run again, even if it throws.
        item.OnGetImage = nullptr;
        const IconHandle icon = get();
        if (icon != 0 && Images) item.ImageIndex = Images->AddIcon(icon);
        item.NoImage = item.ImageIndex < 0;
    }
    return item.ImageIndex;
}

bool TPopupMenu::RefreshImage() {
    if (toCheck_.empty()) return false;
    TMenuItem* item = toCheck_.back();
    toCheck_.pop_back();
    auto get = std::move(item->OnGetImage);
    item->OnGetImage = nullptr;
    const IconHandle icon = get();
    const int before = item->ImageIndex;
    // The slot still holds this very icon, so there is nothing to draw again.
    if (before >= 0 && Images && before < Images->Count() && Images->Icon(before) == icon)
        return false;
    // Example: an item showing image 3, whose slot holds a non-zero icon and whose callback now
    // answers 0, drops to -1 and the call answers true, because the old picture must go; an item
    // that had no image and gets none answers false.
    if (icon == 0)
        item->ImageIndex = -1;
    else if (!Images || !Images->ReplaceIcon(before, icon))
        item->ImageIndex = Images ? Images->AddIcon(icon) : -1;
    // An image lost here is asked for when the item is next drawn: its window is changing.
    item->NoImage = before < 0 && item->ImageIndex < 0;
    // Still without one (no icon, or one the list refused): nothing to draw again.
    return item->ImageIndex >= 0 || before >= 0;
}

void TPopupMenu::Popup(int x, int y) {
    struct Depth {
        TPopupMenu& m;
        explicit Depth(TPopupMenu& menu) : m(menu) { ++m.depth_; }
        ~Depth() {
            // The destructor runs on every exit, exceptions included, and only the outermost
            // opening fires OnClosed.
            if (--m.depth_ == 0 && m.OnClosed) m.OnClosed();
        }
    } depth(*this);
    // Items of an earlier build may be gone.
    toCheck_.clear();
    if (OnPopup) OnPopup();
    // A nested Popup during Track raises generation_ again, and the check below detects that.
    const unsigned generation = ++generation_;
    const int chosen = Peer ? Peer->Track(*this, x, y) : -1;
    toCheck_.clear();
    // A menu rebuilt while this one was open (a nested opening) has other items: ignore.
    if (generation != generation_) return;
    // A dismissed menu (-1) or a position past the items gives nullptr, and a disabled item is not
    // clicked.
    if (TMenuItem* item = ItemAt(chosen); item && item->Enabled) item->Click();
}

void TTrayIcon::SetVisible(bool v) {
    visible_ = v;
    if (Peer) Peer->SetShown(v);
}

void TTrayIcon::RightButtonUp(int x, int y) {
    if (Peer) Peer->BringApplicationForward();
    if (PopupMenu) PopupMenu->Popup(x, y);
}

}  // namespace oxm::ui

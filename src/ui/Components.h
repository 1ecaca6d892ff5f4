#pragma once
// The program's small component layer. Components keep their state in plain C++ and fire
// their events from it; a peer (the Win32 binding, or nothing in tests) mirrors the state on
// screen and reports what the user did.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Types.h"

namespace oxm::ui {

class TControl;

enum class Prop { Caption, Enabled, Visible, Checked, Value, Bounds, Items };

class ControlPeer {
public:
    virtual ~ControlPeer() = default;
    virtual void Sync(TControl& control, Prop what) = 0;
    // The hotkey control's HKM_GETHOTKEY answer.
    virtual std::uint16_t ReadHotKeyRaw() { return 0; }
};

class TComponent {
public:
    explicit TComponent(std::string name) : Name(std::move(name)) {}
    virtual ~TComponent() = default;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;
    virtual const char* ClassName() const { return "TComponent"; }
    std::string Name;
    int Tag = 0;
};

class TControl : public TComponent {
public:
    using TComponent::TComponent;
    const Text& Caption() const { return caption_; }
    void SetCaption(const Text& c);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool e);
    bool Visible() const { return visible_; }
    void SetVisible(bool v);
    // Design geometry in pixels at 96 DPI, relative to the parent's client area.
    Rect Bounds() const { return bounds_; }
    void SetBounds(int left, int top, int width, int height);
    Text Hint;
    TControl* Parent = nullptr;
    ControlPeer* Peer = nullptr;

protected:
    void Notify(Prop p) {
        if (Peer) Peer->Sync(*this, p);
    }

private:
    Text caption_;
    bool enabled_ = true;
    bool visible_ = true;
    Rect bounds_;
};

class TPanel : public TControl {
public:
    using TControl::TControl;
    const char* ClassName() const override { return "TPanel"; }
};

class TGroupBox : public TControl {
public:
    using TControl::TControl;
    const char* ClassName() const override { return "TGroupBox"; }
};

class TButton : public TControl {
public:
    using TControl::TControl;
    const char* ClassName() const override { return "TButton"; }
    void Click() {
        if (OnClick) OnClick();
    }
    std::function<void()> OnClick;
};

class TCheckBox : public TControl {
public:
    using TControl::TControl;
    const char* ClassName() const override { return "TCheckBox"; }
    bool Checked() const { return checked_; }
    // Setting the state, from code or from a click, fires OnClick when it changes.
    void SetChecked(bool c);
    std::function<void()> OnClick;
    // A caption longer than the box's width goes on over more lines.
    bool WordWrap = false;

private:
    bool checked_ = false;
};

class THotKey : public TControl {
public:
    using TControl::TControl;
    const char* ClassName() const override { return "THotKey"; }
    // The combination shown, as a shortcut code (0: no key). Read from the control when bound.
    std::uint16_t HotKey();
    void SetHotKey(std::uint16_t code);
    std::uint16_t RawValue() const;  // key in the low byte, control modifier flags in the high
    void Change() {
        if (OnChange) OnChange();
    }
    std::function<void()> OnChange;

private:
    std::uint16_t code_ = 0;
};

class TStatusBar : public TControl {
public:
    using TControl::TControl;
    const char* ClassName() const override { return "TStatusBar"; }
    const Text& PanelText() const { return Caption(); }
    void SetPanelText(const Text& t) { SetCaption(t); }
};

class TPageControl : public TControl {
public:
    using TControl::TControl;
    const char* ClassName() const override { return "TPageControl"; }
    std::vector<TControl*> Pages;
    int ActivePage = 0;
};

// A list in report view: one row of texts per item under captioned columns, and one selected
// row. The user's selection comes back through SelectFromPeer.
class TListView : public TControl {
public:
    using TControl::TControl;
    const char* ClassName() const override { return "TListView"; }
    struct Column {
        Text caption;
        int width;  // pixels at 96 DPI
    };
    std::vector<Column> Columns;
    const std::vector<std::vector<Text>>& Rows() const { return rows_; }
    // Replaces the rows and selects one (-1: none).
    void SetRows(std::vector<std::vector<Text>> rows, int selected) {
        rows_ = std::move(rows);
        selected_ = selected >= 0 && selected < static_cast<int>(rows_.size()) ? selected : -1;
        Notify(Prop::Items);
    }
    int Selected() const { return selected_; }
    void SelectFromPeer(int row) { selected_ = row; }
    // Enter or a double click on a row.
    std::function<void()> OnDblClick;

private:
    std::vector<std::vector<Text>> rows_;
    int selected_ = -1;
};

// A menu item; items own their sub-items.
class TMenuItem : public TComponent {
public:
    explicit TMenuItem(std::string name = {}, Text caption = {}) : TComponent(std::move(name)), Caption(std::move(caption)) {}
    const char* ClassName() const override { return "TMenuItem"; }
    Text Caption;
    Text Hint;
    bool Enabled = true;
    int ImageIndex = -1;
    // An image looked up when the menu first draws the item rather than when it is built:
    // answers the icon (0 for none), asked at most once (see TPopupMenu::ImageOf).
    std::function<IconHandle()> OnGetImage;
    // Caption shown as it stands: no accelerator, and "-" is not a separator line.
    bool Literal = false;
    // A fixed command id for the item (forms/MenuCommands.h); 0: numbered by its position.
    std::uint32_t Command = 0;
    std::function<void(TMenuItem&)> OnClick;

    bool IsSeparator() const { return !Literal && Caption == u"-"; }
    int Count() const { return static_cast<int>(items_.size()); }
    TMenuItem& Items(int i) const { return *items_.at(static_cast<std::size_t>(i)); }
    TMenuItem* Add(std::unique_ptr<TMenuItem> item);
    TMenuItem* Insert(int index, std::unique_ptr<TMenuItem> item);
    void Delete(int index);
    int IndexOf(const TMenuItem* item) const;
    void Click() {
        if (OnClick) OnClick(*this);
    }

private:
    std::vector<std::unique_ptr<TMenuItem>> items_;
};

// The item at a depth-first position under root, or nullptr.
TMenuItem* FlatItem(TMenuItem& root, int index);
// The item under root whose Command is command, or nullptr (also for command 0).
TMenuItem* FindCommand(TMenuItem& root, std::uint32_t command);

class TImageList;

class ImageListPeer {
public:
    virtual ~ImageListPeer() = default;
    virtual void Clear() = 0;
    // Index of the new image, or -1 when the icon is refused.
    virtual int AddIcon(IconHandle icon) = 0;
};

class TImageList : public TComponent {
public:
    using TComponent::TComponent;
    const char* ClassName() const override { return "TImageList"; }
    int Width = 16, Height = 16;
    void Clear();
    int AddIcon(IconHandle icon);
    int Count() const { return static_cast<int>(icons_.size()); }
    IconHandle Icon(int i) const { return icons_.at(static_cast<std::size_t>(i)); }
    ImageListPeer* Peer = nullptr;

private:
    std::vector<IconHandle> icons_;
};

class TPopupMenu;

class MenuPeer {
public:
    virtual ~MenuPeer() = default;
    // Shows the menu at the screen point and tracks it; answers the position of the chosen item
    // in depth-first order, or -1 when dismissed.
    virtual int Track(TPopupMenu& menu, int x, int y) = 0;
};

class TPopupMenu : public TComponent {
public:
    using TComponent::TComponent;
    const char* ClassName() const override { return "TPopupMenu"; }
    TMenuItem Items{"Items"};
    TImageList* Images = nullptr;
    std::function<void()> OnPopup;
    MenuPeer* Peer = nullptr;
    // Runs OnPopup, then shows the rebuilt menu and runs the chosen item's OnClick.
    void Popup(int x, int y);
    // The item at a depth-first position, or nullptr.
    TMenuItem* ItemAt(int flatIndex);
    // While the menu is on screen (from its OnPopup to its chosen item's OnClick).
    bool Tracking() const { return depth_ > 0; }
    // Whether the item shows an image, or may once it is drawn.
    static bool HasImage(const TMenuItem& item) { return item.ImageIndex >= 0 || item.OnGetImage != nullptr; }
    // The item's image in Images, -1 for none; a deferred image is looked up and added now.
    int ImageOf(TMenuItem& item);

private:
    unsigned generation_ = 0;
    int depth_ = 0;
};

class TrayIconPeer {
public:
    virtual ~TrayIconPeer() = default;
    virtual void SetShown(bool shown) = 0;
    virtual void BringApplicationForward() = 0;
    // A balloon on the shown icon; false when there is no icon to show it on.
    virtual bool ShowBalloon(const Text& title, const Text& text) = 0;
};

class TTrayIcon : public TComponent {
public:
    using TComponent::TComponent;
    const char* ClassName() const override { return "TTrayIcon"; }
    Text Hint;
    IconHandle Icon = 0;
    TPopupMenu* PopupMenu = nullptr;
    std::function<void()> OnDblClick;
    bool Visible() const { return visible_; }
    void SetVisible(bool v);
    // What the platform reports from the icon.
    void RightButtonUp(int x, int y);
    void DoubleClick() {
        if (OnDblClick) OnDblClick();
    }
    // A warning balloon over the icon; false when it could not be shown (no icon on screen).
    bool ShowBalloonHint(const Text& title, const Text& text) {
        return visible_ && Peer && Peer->ShowBalloon(title, text);
    }
    TrayIconPeer* Peer = nullptr;

private:
    bool visible_ = false;
};

}  // namespace oxm::ui

#pragma once
// The program's small component layer. Components keep their state in plain C++ and fire
// their events from it; a peer (the Win32 binding, or nothing in tests) mirrors the state on
// screen and reports what the user did.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/Types.h"

namespace oxm::ui {

class TControl;

enum class Prop { Caption, Enabled, Visible, Checked, Value, Bounds, Items };

// Colours as 0x00BBGGRR: red + 256 * green + 65536 * blue.
using TColor = std::uint32_t;
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clWindowText = clBlack;
constexpr TColor RGBColor(int r, int g, int b) {
    return static_cast<TColor>(r) + 256u * static_cast<TColor>(g) + 65536u * static_cast<TColor>(b);
}

// What a modal form closes with; mrNone while it is open.
inline constexpr int mrNone = 0;
inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;

enum class TDragMode { Manual, Automatic };
// The pointer over a control; Drag and NoDrop while something is dragged over a target that
// accepts it or not.
enum class TCursor { Default, HandPoint, Drag, NoDrop };

class ControlPeer {
  public:
    virtual ~ControlPeer() = default;
    virtual void Sync(TControl& control, Prop what) = 0;
    // The combination the hotkey control holds, as a shortcut code.
    virtual std::uint16_t ReadHotKey() { return 0; }
};

// What a component is, set once by its class's constructor; ComponentCast checks it. The
// controls' kinds come first and together, so "any control" is one range.
enum class ComponentKind : std::uint8_t {
    Panel,
    GroupBox,
    Button,
    Label,
    Image,
    CheckBox,
    HotKey,
    StatusBar,
    PageControl,
    ListView,
    Timer,
    MenuItem,
    ImageList,
    PopupMenu,
    TrayIcon,
};

class TComponent {
  public:
    virtual ~TComponent() = default;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;
    ComponentKind Kind() const { return kind_; }
    // The class's own name ("TLabel"), for messages and tests.
    const char* ClassName() const;
    static constexpr ComponentKind kFirstKind = ComponentKind::Panel;
    static constexpr ComponentKind kLastKind = ComponentKind::TrayIcon;
    std::string Name;
    int Tag = 0;

  protected:
    TComponent(ComponentKind kind, std::string name) : Name(std::move(name)), kind_(kind) {}
    // Out of line: a form declares dozens of components by name.
    TComponent(ComponentKind kind, const char* name);

  private:
    ComponentKind kind_;
};

// The one family of classes: every other class is final and has one kind.
class TControl : public TComponent {
  public:
    ~TControl() override;
    static constexpr ComponentKind kFirstKind = ComponentKind::Panel;
    static constexpr ComponentKind kLastKind = ComponentKind::ListView;
    const Text& Caption() const { return caption_; }
    void SetCaption(const Text& c);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool e);
    bool Visible() const { return visible_; }
    void SetVisible(bool v);
    // Design geometry in pixels at 96 DPI, relative to the parent's client area.
    Rect Bounds() const { return bounds_; }
    void SetBounds(int left, int top, int width, int height);
    int Left() const { return bounds_.left; }
    int Top() const { return bounds_.top; }
    int Width() const { return bounds_.right - bounds_.left; }
    int Height() const { return bounds_.bottom - bounds_.top; }
    void SetLeft(int left) { SetBounds(left, Top(), Width(), Height()); }
    void SetTop(int top) { SetBounds(Left(), top, Width(), Height()); }
    Text Hint;
    TControl* Parent = nullptr;
    ControlPeer* Peer = nullptr;
    TCursor Cursor = TCursor::Default;
    // Automatic: a press on the control starts dragging it; where it may be dropped is the
    // form's to say.
    TDragMode DragMode = TDragMode::Manual;

  protected:
    TControl(ComponentKind kind, const char* name) : TComponent(kind, name) {}
    void Notify(Prop p) {
        if (Peer) Peer->Sync(*this, p);
    }

  private:
    Text caption_;
    bool enabled_ = true;
    bool visible_ = true;
    Rect bounds_;
};

class TPanel final : public TControl {
  public:
    explicit TPanel(const char* name);
    static constexpr ComponentKind kKind = ComponentKind::Panel;
};

class TGroupBox final : public TControl {
  public:
    explicit TGroupBox(const char* name) : TControl(kKind, name) {}
    static constexpr ComponentKind kKind = ComponentKind::GroupBox;
};

class TButton final : public TControl {
  public:
    explicit TButton(const char* name);
    static constexpr ComponentKind kKind = ComponentKind::Button;
    ~TButton() override;
    void Click() {
        if (OnClick) OnClick();
    }
    std::function<void()> OnClick;
    // Default: pressed by Enter; Cancel: pressed by Esc. A click closes a modal form with a
    // ModalResult other than mrNone.
    bool Default = false;
    bool Cancel = false;
    int ModalResult = mrNone;
    bool TabStop = true;
};

struct TFont {
    TColor Color = clWindowText;
    int Height = -11;  // pixels at 96 DPI; negative: character height
    bool Bold = false;
    bool Underline = false;
};

// A text drawn on its parent; it has no window of its own, so the form that draws it also
// follows the pointer over it.
class TLabel final : public TControl {
  public:
    explicit TLabel(const char* name);
    static constexpr ComponentKind kKind = ComponentKind::Label;
    ~TLabel() override;
    TFont Font;
    // Sized to its text (one line) rather than to its bounds.
    bool AutoSize = true;
    bool WordWrap = false;
    // The text's size on screen in device pixels, as the peer measured it with the font.
    int TextWidth = 0, TextHeight = 0;
    std::function<void()> OnClick;
};

// A picture drawn on its parent, like a label.
class TImage final : public TControl {
  public:
    explicit TImage(const char* name);
    static constexpr ComponentKind kKind = ComponentKind::Image;
    ~TImage() override;
    // Sized to its picture; else the picture is cut to the bounds (or stretched to them).
    bool AutoSize = false;
    bool Stretch = false;
    int PictureWidth = 0, PictureHeight = 0;
    std::function<void()> OnDblClick;
};

class TTimer;

class TimerPeer {
  public:
    virtual ~TimerPeer() = default;
    virtual void Sync(TTimer& timer) = 0;
};

// Ticks every Interval milliseconds while enabled; the peer runs the real timer.
class TTimer final : public TComponent {
  public:
    explicit TTimer(const char* name);
    static constexpr ComponentKind kKind = ComponentKind::Timer;
    ~TTimer() override;
    int Interval() const { return interval_; }
    void SetInterval(int ms);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool e);
    bool Active() const { return enabled_ && interval_ > 0; }
    void Tick() {
        if (OnTimer) OnTimer();
    }
    std::function<void()> OnTimer;
    TimerPeer* Peer = nullptr;

  private:
    int interval_ = 1000;
    bool enabled_ = true;
};

class TCheckBox final : public TControl {
  public:
    explicit TCheckBox(const char* name) : TControl(kKind, name) {}
    static constexpr ComponentKind kKind = ComponentKind::CheckBox;
    bool Checked() const { return checked_; }
    // Setting the state, from code or from a click, fires OnClick when it changes.
    void SetChecked(bool c);
    std::function<void()> OnClick;
    // A caption longer than the box's width goes on over more lines.
    bool WordWrap = false;

  private:
    bool checked_ = false;
};

class THotKey final : public TControl {
  public:
    explicit THotKey(const char* name) : TControl(kKind, name) {}
    static constexpr ComponentKind kKind = ComponentKind::HotKey;
    // The combination shown, as a shortcut code (0: no key). Read from the control when bound.
    std::uint16_t HotKey();
    void SetHotKey(std::uint16_t code);
    // The code last set or read, without asking the control.
    std::uint16_t Code() const { return code_; }
    void Change() {
        if (OnChange) OnChange();
    }
    std::function<void()> OnChange;

  private:
    std::uint16_t code_ = 0;
};

class TStatusBar final : public TControl {
  public:
    explicit TStatusBar(const char* name) : TControl(kKind, name) {}
    static constexpr ComponentKind kKind = ComponentKind::StatusBar;
    const Text& PanelText() const { return Caption(); }
    void SetPanelText(const Text& t) { SetCaption(t); }
};

class TPageControl final : public TControl {
  public:
    explicit TPageControl(const char* name) : TControl(kKind, name) {}
    static constexpr ComponentKind kKind = ComponentKind::PageControl;
    std::vector<TControl*> Pages;
    int ActivePage = 0;
};

// A list in report view: one row of texts per item under captioned columns, and one selected
// row. The user's selection comes back through SelectFromPeer.
class TListView final : public TControl {
  public:
    explicit TListView(const char* name) : TControl(kKind, name) {}
    static constexpr ComponentKind kKind = ComponentKind::ListView;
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
    void SelectFromPeer(int row) {
        if (row == selected_) return;
        selected_ = row;
        if (OnSelectItem) OnSelectItem();
    }
    // Enter or a double click on a row.
    std::function<void()> OnDblClick;
    // The user selected another row, or none.
    std::function<void()> OnSelectItem;
    // Delete pressed on the list.
    std::function<void()> OnDeleteKey;

  private:
    std::vector<std::vector<Text>> rows_;
    int selected_ = -1;
};

// A menu item; items own their sub-items.
class TMenuItem final : public TComponent {
  public:
    explicit TMenuItem(std::string name = {}, Text caption = {})
        : TComponent(kKind, std::move(name)), Caption(std::move(caption)) {}
    static constexpr ComponentKind kKind = ComponentKind::MenuItem;
    Text Caption;
    Text Hint;
    bool Enabled = true;
    int ImageIndex = -1;
    // An image looked up when the menu first draws the item rather than when it is built:
    // answers the icon (0 for none), asked at most once (see TPopupMenu::ImageOf).
    std::function<IconHandle()> OnGetImage;
    // ImageIndex is the image an earlier opening found (-1: it found none): drawn at once, and
    // OnGetImage is asked again once the menu is on screen (TPopupMenu::RefreshImage).
    bool ImageToCheck = false;
    // OnGetImage was asked and gave no image (no icon, or one the list refused) and the item
    // had none before: the next opening may draw it without one at once and check it later.
    bool NoImage = false;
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
    // Puts the icon in place of the image at index; false when it is refused.
    virtual bool ReplaceIcon(int index, IconHandle icon) = 0;
};

class TImageList final : public TComponent {
  public:
    explicit TImageList(const char* name) : TComponent(kKind, name) {}
    static constexpr ComponentKind kKind = ComponentKind::ImageList;
    int Width = 16, Height = 16;
    void Clear();
    int AddIcon(IconHandle icon);
    bool ReplaceIcon(int index, IconHandle icon);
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

class TPopupMenu final : public TComponent {
  public:
    explicit TPopupMenu(const char* name) : TComponent(kKind, name) {}
    static constexpr ComponentKind kKind = ComponentKind::PopupMenu;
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
    // Once the outermost opening has ended, its chosen command included. Must not throw.
    std::function<void()> OnClosed;
    // Whether the item shows an image, or may once it is drawn.
    static bool HasImage(const TMenuItem& item) {
        return item.ImageIndex >= 0 || item.OnGetImage != nullptr;
    }
    // The item's image in Images, -1 for none; a deferred image is looked up and added now.
    // Drawing an item is what asks for it.
    int ImageOf(TMenuItem& item);
    // With the menu on screen: asks again for the next image drawn from an earlier opening,
    // and puts it in place of the old one if it changed. True when it changed (the menu is
    // drawn again). One at a time, so that input to the open menu is taken in between.
    bool RefreshImage();
    bool ImagesToCheck() const { return !toCheck_.empty(); }

  private:
    std::vector<TMenuItem*> toCheck_;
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

class TTrayIcon final : public TComponent {
  public:
    explicit TTrayIcon(const char* name) : TComponent(kKind, name) {}
    static constexpr ComponentKind kKind = ComponentKind::TrayIcon;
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

// dynamic_cast for the layer's own classes: the Windows program is built without run-time
// type information. The one place a component's kind is checked: a final class is its one
// kind, a family (TControl, TComponent) its range of kinds.
template <class T>
constexpr bool Is(const TComponent& c) {
    if constexpr (std::is_final_v<T>) {
        return c.Kind() == T::kKind;
    } else {
        // A class derived from further must span kinds of its own, not inherit its base's.
        static_assert(std::is_same_v<T, TControl> || std::is_same_v<T, TComponent>,
                      "a component class is final, or a family with its own kinds");
        return c.Kind() >= T::kFirstKind && c.Kind() <= T::kLastKind;
    }
}
template <class T>
T* ComponentCast(TComponent* c) {
    return c && Is<T>(*c) ? static_cast<T*>(c) : nullptr;
}
template <class T>
const T* ComponentCast(const TComponent* c) {
    return c && Is<T>(*c) ? static_cast<const T*>(c) : nullptr;
}

}  // namespace oxm::ui

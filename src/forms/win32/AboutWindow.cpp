/*
 * Shows the About box as a Win32 window around a TFrmAbout model. Create registers the class,
 * makes the window and its OK button, and points the model's peers at this object. It then runs
 * FormCreate and FormShow before fonts, label sizes and layout are worked out, because those read
 * the model. HandleMessage turns paint, pointer, key, timer and DPI messages into model calls, and
 * the model answers through the peer overrides: capture, cursor, repaint, button bounds and timer.
 * RunModal loops until the window is destroyed or the model sets ModalResult; AboutModelOf finds
 * the model again from a window handle.
 */
#include "forms/win32/AboutWindow.h"

#include <windowsx.h>

#include <algorithm>

#include "forms/AboutForm.h"
#include "platform/Error.h"
#include "platform/win32/Convert.h"
#include "platform/win32/Handles.h"
#include "ui/Application.h"
#include "ui/win32/BaseWindow.h"
#include "ui/win32/CommonControls.h"

namespace oxm::win32 {

namespace {

// The only timer id the window sets; WM_TIMER messages with other ids are ignored.
constexpr UINT_PTR kAnimationTimer = 1;

// The box's window: it draws the form's components, hosts the OK button, runs the timer and
// reports the pointer, the keys and the ticks to the form, which decides what they do.
class AboutWindow : public ui::win32::BaseWindow, AboutPeer, ui::ControlPeer, ui::TimerPeer {
  public:
    // owner_ is the window the box is modal over. app_ is only passed on to the model as
    // ApplicationHandle.
    AboutWindow(HWND owner, HWND applicationWindow) : owner_(owner), app_(applicationWindow) {}
    AboutWindow(const AboutWindow&) = delete;
    AboutWindow& operator=(const AboutWindow&) = delete;

    // Throws AppError when the box cannot be made.
    void Create();
    int RunModal();
    TFrmAbout& Model() { return model_; }

  protected:
    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;

  private:
    // AboutPeer
    void CaptureMouse(bool capture) override;
    void ShowCursor(ui::TCursor cursor) override;
    void TrackMouseLeave() override;
    void Repaint() override;
    // The OK button's peer.
    void Sync(ui::TControl& c, ui::Prop what) override;
    // The timer's.
    void Sync(ui::TTimer& timer) override;

    // Scales a design value by the model's PixelsPerInch.
    int S(int v) const { return model_.Scale(v); }
    RECT RectOf(const ui::TControl& c) const {
        const Rect r = model_.ScreenRect(c);
        return {r.left, r.top, r.right, r.bottom};
    }
    void CreateDpiResources();
    void CreateEggsPicture();
    void MeasureLabels();
    void LayoutWindow(const RECT* suggested);
    HFONT FontFor(const ui::TLabel& c) const;
    void Paint(HDC hdc);

    TFrmAbout model_;
    HWND owner_ = nullptr;
    HWND app_ = nullptr;
    HWND button_ = nullptr;
    UniqueHfont font_, boldFont_, linkFont_;
    UniqueHicon icon_;
    UniqueHbitmap eggs_;
    SIZE eggsSize_{};
    // 0 means no timer is running.
    UINT timerInterval_ = 0;
    // Set at WM_NCDESTROY; it ends the modal loop.
    bool destroyed_ = false;
};

UniqueHfont MakeFont(int height, bool bold, bool underline) {
    LOGFONTW lf{};
    // A negative height asks for that character height and a positive one for that cell height, as
    // LOGFONT defines.
    lf.lfHeight = height;
    lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    lf.lfUnderline = underline ? TRUE : FALSE;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = DEFAULT_QUALITY;
    wcscpy_s(lf.lfFaceName, L"Tahoma");
    return UniqueHfont(CreateFontIndirectW(&lf));
}

void AboutWindow::Create() {
    // Double clicks arm the icon; the box paints all of its background itself.
    Register(kAboutClassName, nullptr, CS_DBLCLKS, nullptr);
    // A dialog border: caption and close button only, no resizing.
    BaseWindow::Create(kAboutClassName, L"", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN,
                       WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, 0, 0, 1, 1, owner_, nullptr);
    // Size, minimise, maximise and restore are removed from the system menu, so it offers nothing
    // the fixed border does not allow.
    if (HMENU sys = GetSystemMenu(hwnd_, FALSE)) {
        for (UINT cmd : {SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, SC_RESTORE})
            DeleteMenu(sys, cmd, MF_BYCOMMAND);
    }
    const UINT dpi = GetDpiForWindow(hwnd_);
    // GetDpiForWindow returns 0 on failure; 96 is then used.
    model_.PixelsPerInch = dpi ? static_cast<int>(dpi) : 96;
    model_.Handle = FromHwnd(hwnd_);
    model_.ApplicationHandle = FromHwnd(app_);
    // The peers are set before FormCreate, so model calls made during FormCreate already reach
    // this window.
    model_.Peer = this;
    model_.Timer1.Peer = this;

    model_.FormCreate();
    SetWindowTextW(hwnd_, W(model_.Caption));
    const ui::TButton& ok = model_.btnOK;
    // The button starts with no size; LayoutWindow places it through Sync. Its control id is IDOK,
    // so clicks arrive as WM_COMMAND IDOK.
    button_ =
        CreateWindowExW(0, L"BUTTON", W(ok.Caption()),
                        WS_CHILD | WS_VISIBLE | (ok.TabStop ? WS_TABSTOP : 0) |
                            (ok.Default ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON),
                        0, 0, 0, 0, hwnd_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDOK)),
                        GetModuleHandleW(nullptr), nullptr);
    if (!button_)
        throw AppError(FormatMessageText(ui::MsgCreateWindowFailed, FromW(kAboutClassName)));
    model_.btnOK.Peer = this;
    CreateDpiResources();
    model_.FormShow();
    MeasureLabels();
    LayoutWindow(nullptr);
}

void AboutWindow::CreateDpiResources() {
    // This also runs on every DPI change; each reset replaces and frees the old handle.
    font_ = MakeFont(S(model_.FontHeight), false, false);
    boldFont_ = MakeFont(S(model_.lblProductName.Font.Height), true, false);
    linkFont_ = MakeFont(S(model_.FontHeight), false, true);
    // The font stays owned by this object; TRUE makes the button redraw with it.
    if (button_) SendMessageW(button_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), TRUE);
    const int iconSize = S(model_.ProgramIcon.Width());
    icon_.reset(static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), L"MAINICON", IMAGE_ICON,
                                              iconSize, iconSize, LR_DEFAULTCOLOR)));
    // A copy of the system icon is taken, so icon_ owns and may destroy whatever it holds; a
    // shared icon from LoadIcon must not be destroyed.
    if (!icon_) icon_.reset(CopyIcon(LoadIconW(nullptr, IDI_APPLICATION)));
    CreateEggsPicture();
}

// The hidden picture: "Let's" over "Dance" in bold black on white, as large as fits.
void AboutWindow::CreateEggsPicture() {
    // The picture's size is scaled to the DPI. The screen DC is released as soon as the memory DC
    // and bitmap exist.
    eggsSize_ = {S(model_.imgEggs.PictureWidth), S(model_.imgEggs.PictureHeight)};
    UniqueHdc memory;
    {
        WindowDc screen(nullptr);
        memory.reset(CreateCompatibleDC(screen.get()));
        eggs_.reset(CreateCompatibleBitmap(screen.get(), eggsSize_.cx, eggsSize_.cy));
    }
    HDC dc = memory.get();
    SelectedObject bitmap(dc, eggs_.get());
    RECT all{0, 0, eggsSize_.cx, eggsSize_.cy};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    const wchar_t* words[] = {L"Let's", L"Dance"};
    UniqueHfont big;
    // Starts at half the picture's height and shrinks one pixel at a time until both words fit
    // with S(6) of width and S(12) of height to spare. A 96-pixel picture starts at 48. If nothing
    // fits, the last font tried (height 5) is used.
    for (int h = eggsSize_.cy / 2; h > 4; --h) {
        big = MakeFont(-h, true, false);
        SIZE a{}, b{};
        {
            SelectedObject font(dc, big.get());
            // 5 is the length of each word.
            GetTextExtentPoint32W(dc, words[0], 5, &a);
            GetTextExtentPoint32W(dc, words[1], 5, &b);
        }
        if (std::max(a.cx, b.cx) <= eggsSize_.cx - S(6) && a.cy + b.cy <= eggsSize_.cy - S(12))
            break;
    }
    SelectedObject font(dc, big.get());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    // The first word sits at the bottom of the top half and the second at the top of the bottom
    // half, so they meet at the middle.
    RECT top{0, 0, eggsSize_.cx, eggsSize_.cy / 2};
    RECT bottom{0, eggsSize_.cy / 2, eggsSize_.cx, eggsSize_.cy};
    DrawTextW(dc, words[0], -1, &top, DT_CENTER | DT_BOTTOM | DT_SINGLELINE | DT_NOPREFIX);
    DrawTextW(dc, words[1], -1, &bottom, DT_CENTER | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
}

HFONT AboutWindow::FontFor(const ui::TLabel& c) const {
    // A label that is both bold and underlined gets the bold font.
    if (c.Font.Bold) return boldFont_.get();
    if (c.Font.Underline) return linkFont_.get();
    return font_.get();
}

// Labels size themselves to their text; only their size depends on the font, their
// position stays the model's.
void AboutWindow::MeasureLabels() {
    // An empty caption is measured as one space, so it gets a line's height but a width of 0.
    WindowDc window(hwnd_);
    HDC dc = window.get();
    for (ui::TComponent* component : model_.Components) {
        auto* c = ui::ComponentCast<ui::TLabel>(component);
        if (!c || !c->AutoSize) continue;
        SelectedObject font(dc, FontFor(*c));
        RECT r{0, 0, 0, 0};
        const Text text = c->Caption().empty() ? Text(u" ") : c->Caption();
        DrawTextW(dc, W(text), static_cast<int>(text.size()), &r,
                  DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
        c->TextWidth = c->Caption().empty() ? 0 : r.right - r.left;
        c->TextHeight = r.bottom - r.top;
    }
}

void AboutWindow::LayoutWindow(const RECT* suggested) {
    // The button moves first. The client size, scaled, is then turned into a window size for the
    // current styles at the model's DPI.
    Sync(model_.btnOK, ui::Prop::Bounds);
    const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_STYLE));
    const DWORD exStyle = static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_EXSTYLE));
    RECT r{0, 0, S(model_.ClientWidth), S(model_.ClientHeight)};
    AdjustWindowRectExForDpi(&r, style, FALSE, exStyle, static_cast<UINT>(model_.PixelsPerInch));
    const int w = r.right - r.left, h = r.bottom - r.top;
    int x, y;
    // A rectangle suggested by WM_DPICHANGED supplies only the position; otherwise the box is
    // centred on the primary screen. The size is always the computed one.
    if (suggested) {
        x = suggested->left;
        y = suggested->top;
    } else {
        x = (GetSystemMetrics(SM_CXSCREEN) - w) / 2;
        y = (GetSystemMetrics(SM_CYSCREEN) - h) / 2;
    }
    SetWindowPos(hwnd_, nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
}

void AboutWindow::Sync(ui::TControl& c, ui::Prop what) {
    // Only the OK button's bounds are acted on; every other control and property is ignored.
    if (!button_ || &c != &model_.btnOK || what != ui::Prop::Bounds) return;
    const RECT r = RectOf(c);
    SetWindowPos(button_, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void AboutWindow::Sync(ui::TTimer& timer) {
    const UINT interval = timer.Active() ? static_cast<UINT>(timer.Interval()) : 0;
    // An interval of 0 means stopped, and a repeat of the current state does nothing. Without a
    // window, timerInterval_ is left as it was, so a later call still applies the change.
    if (interval == timerInterval_ || !hwnd_) return;
    if (interval)
        SetTimer(hwnd_, kAnimationTimer, interval, nullptr);
    else
        KillTimer(hwnd_, kAnimationTimer);
    timerInterval_ = interval;
}

void AboutWindow::CaptureMouse(bool capture) {
    // Capture is released only when this window holds it, so another window's capture is left
    // alone.
    if (capture)
        SetCapture(hwnd_);
    else if (GetCapture() == hwnd_)
        ReleaseCapture();
}

void AboutWindow::ShowCursor(ui::TCursor cursor) {
    const wchar_t* shape = IDC_ARROW;
    switch (cursor) {
        case ui::TCursor::HandPoint:
            shape = IDC_HAND;
            break;
        case ui::TCursor::Drag:
            shape = IDC_SIZEALL;
            break;
        case ui::TCursor::NoDrop:
            shape = IDC_NO;
            break;
        case ui::TCursor::Default:
            break;
    }
    SetCursor(LoadCursorW(nullptr, shape));
}

void AboutWindow::TrackMouseLeave() {
    // TME_LEAVE sends one WM_MOUSELEAVE and must be requested again after it.
    TRACKMOUSEEVENT t{sizeof(t), TME_LEAVE, hwnd_, 0};
    TrackMouseEvent(&t);
}

// FALSE, because WM_ERASEBKGND does nothing and Paint covers the whole client area.
void AboutWindow::Repaint() { InvalidateRect(hwnd_, nullptr, FALSE); }

// Everything is drawn into a bitmap the size of the client area and copied out in one BitBlt at
// the end, so only finished frames reach the window. Controls are drawn in the model's Components
// order, so later ones draw over earlier ones.
void AboutWindow::Paint(HDC target) {
    RECT client;
    GetClientRect(hwnd_, &client);
    UniqueHdc memory(CreateCompatibleDC(target));
    HDC dc = memory.get();
    UniqueHbitmap bmp(CreateCompatibleBitmap(target, client.right, client.bottom));
    SelectedObject bitmap(dc, bmp.get());

    {
        UniqueHbrush back(CreateSolidBrush(model_.Color));  // TColor and COLORREF share 0x00BBGGRR
        FillRect(dc, &client, back.get());
    }
    RECT panel = RectOf(model_.Panel1);
    DrawEdge(dc, &panel, BDR_SUNKENOUTER | BDR_RAISEDINNER, BF_RECT);

    SetBkMode(dc, TRANSPARENT);
    SelectedObject font(dc, font_.get());
    UniqueHdc pic(CreateCompatibleDC(dc));
    for (const ui::TComponent* component : model_.Components) {
        const auto* c = ui::ComponentCast<ui::TControl>(component);
        if (!c) continue;
        const RECT r = RectOf(*c);
        if (c == &model_.ProgramIcon) {
            // The icon is stretched to the control's rectangle.
            if (icon_)
                DrawIconEx(dc, r.left, r.top, icon_.get(), r.right - r.left, r.bottom - r.top, 0,
                           nullptr, DI_NORMAL);
        } else if (c == &model_.imgEggs) {
            // Without auto-size the image shows only the top-left corner of its picture.
            SelectedObject picture(pic.get(), eggs_.get());
            BitBlt(dc, r.left, r.top, std::min<int>(r.right - r.left, eggsSize_.cx),
                   std::min<int>(r.bottom - r.top, eggsSize_.cy), pic.get(), 0, 0, SRCCOPY);
        } else if (const auto* label = ui::ComponentCast<ui::TLabel>(c);
                   label && !label->Caption().empty()) {
            SelectObject(dc, FontFor(*label));
            SetTextColor(dc, label->Font.Color);
            RECT tr = r;
            // Auto-size labels draw on one line, as MeasureLabels measured them; the others wrap
            // inside their rectangle. DT_NOCLIP lets text run past it.
            const UINT wrap = label->AutoSize ? DT_SINGLELINE : DT_WORDBREAK;
            const Text& caption = label->Caption();
            DrawTextW(dc, W(caption), static_cast<int>(caption.size()), &tr,
                      wrap | DT_NOPREFIX | DT_NOCLIP);
        }
    }

    BitBlt(target, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
}

LRESULT AboutWindow::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
    // x and y only mean something for the mouse messages.
    const int x = GET_X_LPARAM(lp), y = GET_Y_LPARAM(lp);
    switch (msg) {
        case WM_PAINT: {
            PaintScope paint(hwnd_);
            Paint(paint.get());
            return 0;
        }
        case WM_PRINTCLIENT:
            Paint(reinterpret_cast<HDC>(wp));
            return 0;
        case WM_ERASEBKGND:
            // 1 says the background is done; Paint fills it.
            return 1;
        case WM_CTLCOLORBTN:
            // A stock brush, so nothing has to free it.
            return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
        case DM_GETDEFID:
            // Tells the dialog manager that IDOK is the default button, so Enter arrives as IDOK.
            return MAKELRESULT(IDOK, DC_HASDEFID);
        case WM_COMMAND:
            // The button and Enter come as IDOK, Esc as IDCANCEL.
            if (LOWORD(wp) == IDOK) model_.OkCommand();
            if (LOWORD(wp) == IDCANCEL) model_.CancelCommand();
            return 0;
        case WM_CLOSE:
            // The model decides what happens. Default processing would destroy the window, so it
            // is not called.
            model_.CloseCommand();
            return 0;
        case WM_TIMER:
            if (wp == kAnimationTimer) model_.Timer1.Tick();
            return 0;
        case WM_SETCURSOR:
            // Only over this window's client area, and only when the model wants a cursor other
            // than the default; otherwise the message goes on to BaseWindow.
            if (LOWORD(lp) == HTCLIENT && reinterpret_cast<HWND>(wp) == hwnd_) {
                POINT p;
                GetCursorPos(&p);
                ScreenToClient(hwnd_, &p);
                if (const ui::TCursor cursor = model_.CursorAt(p.x, p.y);
                    cursor != ui::TCursor::Default) {
                    ShowCursor(cursor);
                    return TRUE;
                }
            }
            break;
        case WM_MOUSEMOVE:
            model_.MouseMove(x, y);
            return 0;
        case WM_MOUSELEAVE:
            model_.MouseLeave();
            return 0;
        case WM_LBUTTONDOWN:
            model_.MouseDown(x, y);
            return 0;
        case WM_LBUTTONUP:
            model_.MouseUp(x, y);
            return 0;
        case WM_LBUTTONDBLCLK:
            model_.DblClick(x, y);
            return 0;
        case WM_CAPTURECHANGED:
            // lp is the window that gains capture. The model hears of a loss only when that is not
            // this window, which includes a plain release (null).
            if (reinterpret_cast<HWND>(lp) != hwnd_) model_.CaptureLost();
            return 0;
        case WM_DPICHANGED:
            // HIWORD holds the new DPI. Fonts come first, then label sizes measured with them,
            // then the layout at the suggested position.
            model_.PixelsPerInch = HIWORD(wp);
            CreateDpiResources();
            MeasureLabels();
            LayoutWindow(reinterpret_cast<const RECT*>(lp));
            Repaint();
            return 0;
        case WM_NCDESTROY:
            // The button dies with its parent. Forgetting the handle makes Sync do nothing, and
            // destroyed_ ends the modal loop.
            button_ = nullptr;
            destroyed_ = true;
            break;
        default:
            break;
    }
    return BaseWindow::HandleMessage(msg, wp, lp);
}

int AboutWindow::RunModal() {
    ShowWindow(hwnd_, SW_SHOWNORMAL);
    if (button_) SetFocus(button_);
    // The timer goes with the window.
    BaseWindow::RunModal(owner_, [this] { return destroyed_ || model_.ModalResult != mrNone; });
    // Only mrOk gives IDOK; a destroyed window or any other result gives IDCANCEL.
    return model_.ModalResult == mrOk ? IDOK : IDCANCEL;
}

}  // namespace

int ShowAboutBox(HWND owner, HWND applicationWindow) {
    // Common controls are made ready before the button is created. The box lives on the stack for
    // the whole modal loop, and an AppError from Create passes to the caller.
    ui::win32::EnsureCommonControls();
    AboutWindow box(owner, applicationWindow);
    box.Create();
    return box.RunModal();
}

TFrmAbout* AboutModelOf(HWND box) {
    wchar_t cls[64] = {};
    // The 64-character buffer makes a longer class name fail to match. Null or foreign windows
    // give nullptr.
    if (!box || !GetClassNameW(box, cls, 64) || wcscmp(cls, kAboutClassName) != 0) return nullptr;
    // The procedure check comes before GWLP_USERDATA is read as a BaseWindow pointer.
    if (reinterpret_cast<WNDPROC>(GetWindowLongPtrW(box, GWLP_WNDPROC)) !=
        &ui::win32::BaseWindow::Procedure)
        return nullptr;
    // The class and the procedure say it is ours, and only AboutWindow registers that class.
    auto* self = static_cast<AboutWindow*>(
        reinterpret_cast<ui::win32::BaseWindow*>(GetWindowLongPtrW(box, GWLP_USERDATA)));
    return self ? &self->Model() : nullptr;
}

}  // namespace oxm::win32

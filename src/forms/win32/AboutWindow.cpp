#include "forms/win32/AboutWindow.h"

#include <windowsx.h>

#include <algorithm>
#include <array>
#include <utility>

#include "forms/AboutForm.h"
#include "platform/Error.h"
#include "platform/win32/Convert.h"
#include "platform/win32/Handles.h"
#include "ui/Application.h"
#include "ui/win32/CommonControls.h"

namespace oxm::win32 {

namespace {

constexpr UINT_PTR kAnimationTimer = 1;

class AboutWindow {
public:
    AboutWindow(HWND owner, HWND applicationWindow) : owner_(owner), app_(applicationWindow) {}
    AboutWindow(const AboutWindow&) = delete;
    AboutWindow& operator=(const AboutWindow&) = delete;
    ~AboutWindow() {
        if (hwnd_) DestroyWindow(hwnd_);
    }

    bool Create();
    int RunModal();
    TFrmAbout& Model() { return model_; }

    static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

private:
    LRESULT Handle(UINT msg, WPARAM wp, LPARAM lp);
    int S(int v) const { return MulDiv(v, static_cast<int>(dpi_), 96); }
    void CreateDpiResources();
    void CreateEggsPicture();
    void MeasureLabels();
    void LayoutWindow(const RECT* suggested);
    void SyncButton();
    void SyncTimer();
    RECT RectOf(const TAboutComponent& c) const;
    TAboutComponent* ComponentAt(POINT p);
    TAboutComponent* LinkAt(POINT p);
    HFONT FontFor(const TAboutComponent& c) const;
    void Paint(HDC hdc);
    void SetHot(TAboutComponent* link);
    void EndDrag(POINT p, bool drop);
    void Close(int result);

    TFrmAbout model_;
    HWND owner_ = nullptr;
    HWND app_ = nullptr;
    HWND hwnd_ = nullptr;
    HWND button_ = nullptr;
    UINT dpi_ = 96;
    UniqueHfont font_, boldFont_, linkFont_;
    UniqueHicon icon_;
    UniqueHbitmap eggs_;
    SIZE eggsSize_{};
    std::array<SIZE, TFrmAbout::kComponentCount> labelSize_{};
    int buttonTop_ = -1;
    UINT timerInterval_ = 0;
    TAboutComponent* hot_ = nullptr;
    TAboutComponent* pressed_ = nullptr;
    bool dragging_ = false;
    bool closed_ = false;
    int result_ = 0;
};

bool RegisterAboutClass(HINSTANCE inst) {
    WNDCLASSEXW wc{};
    if (GetClassInfoExW(inst, kAboutClassName, &wc)) return true;
    wc = WNDCLASSEXW{};
    wc.cbSize = sizeof(wc);
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &AboutWindow::WndProc;
    wc.hInstance = inst;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = nullptr;
    wc.lpszClassName = kAboutClassName;
    return RegisterClassExW(&wc) != 0;
}

UniqueHfont MakeFont(int height, bool bold, bool underline) {
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    lf.lfUnderline = underline ? TRUE : FALSE;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = DEFAULT_QUALITY;
    wcscpy_s(lf.lfFaceName, L"Tahoma");
    return UniqueHfont(CreateFontIndirectW(&lf));
}

LRESULT CALLBACK AboutWindow::WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        auto* self = static_cast<AboutWindow*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
        self->hwnd_ = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<AboutWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self) return DefWindowProcW(hwnd, msg, wp, lp);
    if (msg == WM_NCDESTROY) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        self->hwnd_ = nullptr;
        self->button_ = nullptr;
        self->closed_ = true;
        return DefWindowProcW(hwnd, msg, wp, lp);
    }
    LRESULT result = 0;
    bool handled = false;
    ui::Guarded([&] {
        result = self->Handle(msg, wp, lp);
        handled = true;
    });
    return handled ? result : DefWindowProcW(hwnd, msg, wp, lp);
}

bool AboutWindow::Create() {
    HINSTANCE inst = GetModuleHandleW(nullptr);
    if (!RegisterAboutClass(inst)) return false;
    // A dialog border: caption and close button only, no resizing.
    CreateWindowExW(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, kAboutClassName, L"",
                    WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN, 0, 0, 1, 1, owner_, nullptr, inst,
                    this);
    if (!hwnd_) return false;
    if (HMENU sys = GetSystemMenu(hwnd_, FALSE)) {
        for (UINT cmd : {SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, SC_RESTORE}) DeleteMenu(sys, cmd, MF_BYCOMMAND);
    }
    dpi_ = GetDpiForWindow(hwnd_);
    if (dpi_ == 0) dpi_ = 96;
    model_.Handle = FromHwnd(hwnd_);
    model_.ApplicationHandle = FromHwnd(app_);

    model_.FormCreate();
    SetWindowTextW(hwnd_, W(model_.Caption));
    button_ = CreateWindowExW(0, L"BUTTON", W(model_.btnOK.Caption),
                              WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 0, 0, 0, hwnd_,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDOK)), inst, nullptr);
    if (!button_) return false;
    CreateDpiResources();
    model_.FormShow();
    MeasureLabels();
    LayoutWindow(nullptr);
    return true;
}

void AboutWindow::CreateDpiResources() {
    font_ = MakeFont(S(model_.FontHeight), false, false);
    boldFont_ = MakeFont(S(model_.lblProductName.FontHeight), true, false);
    linkFont_ = MakeFont(S(model_.FontHeight), false, true);
    if (button_) SendMessageW(button_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), TRUE);
    const int iconSize = S(model_.ProgramIcon.Width);
    icon_.reset(static_cast<HICON>(
        LoadImageW(GetModuleHandleW(nullptr), L"MAINICON", IMAGE_ICON, iconSize, iconSize, LR_DEFAULTCOLOR)));
    if (!icon_) icon_.reset(CopyIcon(LoadIconW(nullptr, IDI_APPLICATION)));
    CreateEggsPicture();
}

// The hidden picture: "Let's" over "Dance" in bold black on white, as large as fits.
void AboutWindow::CreateEggsPicture() {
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
    for (int h = eggsSize_.cy / 2; h > 4; --h) {
        big = MakeFont(-h, true, false);
        SIZE a{}, b{};
        {
            SelectedObject font(dc, big.get());
            GetTextExtentPoint32W(dc, words[0], 5, &a);
            GetTextExtentPoint32W(dc, words[1], 5, &b);
        }
        if (std::max(a.cx, b.cx) <= eggsSize_.cx - S(6) && a.cy + b.cy <= eggsSize_.cy - S(12)) break;
    }
    SelectedObject font(dc, big.get());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    RECT top{0, 0, eggsSize_.cx, eggsSize_.cy / 2};
    RECT bottom{0, eggsSize_.cy / 2, eggsSize_.cx, eggsSize_.cy};
    DrawTextW(dc, words[0], -1, &top, DT_CENTER | DT_BOTTOM | DT_SINGLELINE | DT_NOPREFIX);
    DrawTextW(dc, words[1], -1, &bottom, DT_CENTER | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
}

HFONT AboutWindow::FontFor(const TAboutComponent& c) const {
    if (c.FontBold) return boldFont_.get();
    if (c.FontUnderline) return linkFont_.get();
    return font_.get();
}

// Labels size themselves to their text; only their size depends on the font, their
// position stays the model's.
void AboutWindow::MeasureLabels() {
    WindowDc window(hwnd_);
    HDC dc = window.get();
    for (std::size_t i = 0; i < model_.Components.size(); ++i) {
        const auto& c = model_.Components[i];
        if (!c.IsLabel()) continue;
        if (!c.AutoSize) {
            labelSize_[i] = {S(c.Width), S(c.Height)};
            continue;
        }
        SelectedObject font(dc, FontFor(c));
        RECT r{0, 0, 0, 0};
        const Text text = c.Caption.empty() ? Text(u" ") : c.Caption;
        DrawTextW(dc, W(text), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
        labelSize_[i] = {c.Caption.empty() ? 0 : r.right - r.left, r.bottom - r.top};
    }
}

RECT AboutWindow::RectOf(const TAboutComponent& c) const {
    int x = c.Left, y = c.Top;
    if (&c != &model_.Panel1) {
        x += model_.Panel1.Left;
        y += model_.Panel1.Top;
    }
    RECT r{S(x), S(y), S(x + c.Width), S(y + c.Height)};
    if (c.IsLabel()) {
        const auto i = static_cast<std::size_t>(&c - model_.Components.data());
        r.right = r.left + labelSize_[i].cx;
        r.bottom = r.top + labelSize_[i].cy;
    }
    return r;
}

void AboutWindow::LayoutWindow(const RECT* suggested) {
    SyncButton();
    const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_STYLE));
    const DWORD exStyle = static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_EXSTYLE));
    RECT r{0, 0, S(model_.ClientWidth), S(model_.ClientHeight)};
    AdjustWindowRectExForDpi(&r, style, FALSE, exStyle, dpi_);
    const int w = r.right - r.left, h = r.bottom - r.top;
    int x, y;
    if (suggested) {
        x = suggested->left;
        y = suggested->top;
    } else {
        x = (GetSystemMetrics(SM_CXSCREEN) - w) / 2;
        y = (GetSystemMetrics(SM_CYSCREEN) - h) / 2;
    }
    SetWindowPos(hwnd_, nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
}

void AboutWindow::SyncButton() {
    if (!button_) return;
    const RECT r = RectOf(model_.btnOK);
    SetWindowPos(button_, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    buttonTop_ = model_.btnOK.Top;
}

void AboutWindow::SyncTimer() {
    const UINT interval = model_.TimerActive() ? static_cast<UINT>(model_.Timer1.Interval) : 0;
    if (interval == timerInterval_) return;
    if (interval)
        SetTimer(hwnd_, kAnimationTimer, interval, nullptr);
    else
        KillTimer(hwnd_, kAnimationTimer);
    timerInterval_ = interval;
}

// The topmost component under a client point, the panel when nothing else is.
TAboutComponent* AboutWindow::ComponentAt(POINT p) {
    for (auto it = model_.Components.rbegin(); it != model_.Components.rend(); ++it) {
        if (it->Kind == TAboutKind::Timer) continue;
        const RECT r = RectOf(*it);
        if (PtInRect(&r, p)) return &*it;
    }
    return nullptr;
}

TAboutComponent* AboutWindow::LinkAt(POINT p) {
    for (TAboutComponent* link : {&model_.lblAppWebsite, &model_.lblAppSupport}) {
        const RECT r = RectOf(*link);
        if (PtInRect(&r, p)) return link;
    }
    return nullptr;
}

void AboutWindow::SetHot(TAboutComponent* link) {
    if (link == hot_) return;
    if (hot_) model_.lblAppWebsiteMouseLeave(*hot_);
    hot_ = link;
    if (hot_) {
        model_.lblAppWebsiteMouseEnter(*hot_);
        TRACKMOUSEEVENT t{sizeof(t), TME_LEAVE, hwnd_, 0};
        TrackMouseEvent(&t);
    }
    InvalidateRect(hwnd_, nullptr, FALSE);
}

void AboutWindow::EndDrag(POINT p, bool drop) {
    dragging_ = false;
    if (GetCapture() == hwnd_) ReleaseCapture();
    if (!drop) return;
    if (TAboutComponent* target = ComponentAt(p)) model_.DropOn(*target, model_.ProgramIcon);
    SyncTimer();
    InvalidateRect(hwnd_, nullptr, FALSE);
}

void AboutWindow::Close(int result) {
    if (closed_) return;
    result_ = result;
    closed_ = true;
}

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
    for (const auto& c : model_.Components) {
        const RECT r = RectOf(c);
        if (&c == &model_.ProgramIcon) {
            if (icon_) DrawIconEx(dc, r.left, r.top, icon_.get(), r.right - r.left, r.bottom - r.top, 0, nullptr,
                                  DI_NORMAL);
        } else if (&c == &model_.imgEggs) {
            // Without auto-size the image shows only the top-left corner of its picture.
            SelectedObject picture(pic.get(), eggs_.get());
            BitBlt(dc, r.left, r.top, std::min<int>(r.right - r.left, eggsSize_.cx),
                   std::min<int>(r.bottom - r.top, eggsSize_.cy), pic.get(), 0, 0, SRCCOPY);
        } else if (c.IsLabel() && !c.Caption.empty()) {
            SelectObject(dc, FontFor(c));
            SetTextColor(dc, c.FontColor);
            RECT tr = r;
            const UINT wrap = c.AutoSize ? DT_SINGLELINE : DT_WORDBREAK;
            DrawTextW(dc, W(c.Caption), static_cast<int>(c.Caption.size()), &tr, wrap | DT_NOPREFIX | DT_NOCLIP);
        }
    }

    BitBlt(target, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
}

LRESULT AboutWindow::Handle(UINT msg, WPARAM wp, LPARAM lp) {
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
        return 1;
    case WM_CTLCOLORBTN:
        return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
    case DM_GETDEFID:
        return MAKELRESULT(IDOK, DC_HASDEFID);
    case WM_COMMAND:
        // The button, Enter (IDOK) and Esc (IDCANCEL) all close with the button's result.
        if (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL) {
            if (dragging_ && LOWORD(wp) == IDCANCEL) {
                EndDrag({}, false);
                return 0;
            }
            Close(model_.btnOK.ModalResult);
        }
        return 0;
    case WM_CLOSE:
        Close(mrCancel);
        return 0;
    case WM_TIMER:
        if (wp == kAnimationTimer) {
            model_.Timer1Timer();
            if (model_.btnOK.Top != buttonTop_) SyncButton();
            InvalidateRect(hwnd_, nullptr, FALSE);
        }
        return 0;
    case WM_SETCURSOR:
        if (LOWORD(lp) == HTCLIENT && reinterpret_cast<HWND>(wp) == hwnd_) {
            POINT p;
            GetCursorPos(&p);
            ScreenToClient(hwnd_, &p);
            if (TAboutComponent* link = LinkAt(p); link && link->HandCursor) {
                SetCursor(LoadCursorW(nullptr, IDC_HAND));
                return TRUE;
            }
        }
        return DefWindowProcW(hwnd_, msg, wp, lp);
    case WM_MOUSEMOVE: {
        const POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        if (dragging_) {
            TAboutComponent* target = ComponentAt(p);
            const bool accepted = target == &model_.btnOK && model_.btnOKDragOver(model_.ProgramIcon);
            SetCursor(LoadCursorW(nullptr, accepted ? IDC_SIZEALL : IDC_NO));
            return 0;
        }
        SetHot(LinkAt(p));
        return 0;
    }
    case WM_MOUSELEAVE:
        SetHot(nullptr);
        return 0;
    case WM_LBUTTONDOWN: {
        const POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        TAboutComponent* c = ComponentAt(p);
        if (c == &model_.ProgramIcon && model_.ProgramIcon.DragMode == TDragMode::Automatic) {
            dragging_ = true;
            SetCapture(hwnd_);
            SetCursor(LoadCursorW(nullptr, IDC_NO));
        } else if (TAboutComponent* link = LinkAt(p)) {
            pressed_ = link;
            SetCapture(hwnd_);
        }
        return 0;
    }
    case WM_LBUTTONUP: {
        const POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        if (dragging_) {
            EndDrag(p, true);
        } else if (pressed_) {
            TAboutComponent* link = std::exchange(pressed_, nullptr);
            if (GetCapture() == hwnd_) ReleaseCapture();
            if (LinkAt(p) == link) {
                if (link == &model_.lblAppWebsite)
                    model_.lblAppWebsiteClick();
                else
                    model_.lblAppSupportClick();
            }
        }
        return 0;
    }
    case WM_LBUTTONDBLCLK: {
        const POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        if (ComponentAt(p) == &model_.ProgramIcon) model_.ProgramIconDblClick();
        return 0;
    }
    case WM_CAPTURECHANGED:
        if (reinterpret_cast<HWND>(lp) != hwnd_) {
            dragging_ = false;
            pressed_ = nullptr;
        }
        return 0;
    case WM_DPICHANGED: {
        dpi_ = HIWORD(wp);
        CreateDpiResources();
        MeasureLabels();
        LayoutWindow(reinterpret_cast<const RECT*>(lp));
        InvalidateRect(hwnd_, nullptr, FALSE);
        return 0;
    }
    default:
        return DefWindowProcW(hwnd_, msg, wp, lp);
    }
}

int AboutWindow::RunModal() {
    const bool disableOwner = owner_ && IsWindowEnabled(owner_);
    if (disableOwner) EnableWindow(owner_, FALSE);
    ShowWindow(hwnd_, SW_SHOWNORMAL);
    if (button_) SetFocus(button_);
    MSG msg;
    bool quit = false;
    WPARAM quitCode = 0;
    while (!closed_) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            quit = true;
            quitCode = msg.wParam;
            break;
        }
        if (got == -1) break;
        if (!hwnd_ || !IsDialogMessageW(hwnd_, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    // Re-enable the owner before the box goes, so the activation returns to it.
    if (disableOwner) EnableWindow(owner_, TRUE);
    if (hwnd_) {
        KillTimer(hwnd_, kAnimationTimer);
        DestroyWindow(hwnd_);
    }
    if (quit) PostQuitMessage(static_cast<int>(quitCode));
    return result_ == mrOk ? IDOK : IDCANCEL;
}

}  // namespace

int ShowAboutBox(HWND owner, HWND applicationWindow) {
    ui::win32::EnsureCommonControls();
    AboutWindow box(owner, applicationWindow);
    if (!box.Create()) throw AppError(FormatMessageText(ui::MsgCreateWindowFailed, FromW(kAboutClassName)));
    return box.RunModal();
}

TFrmAbout* AboutModelOf(HWND box) {
    wchar_t cls[64] = {};
    if (!box || !GetClassNameW(box, cls, 64) || wcscmp(cls, kAboutClassName) != 0) return nullptr;
    if (reinterpret_cast<WNDPROC>(GetWindowLongPtrW(box, GWLP_WNDPROC)) != &AboutWindow::WndProc) return nullptr;
    auto* self = reinterpret_cast<AboutWindow*>(GetWindowLongPtrW(box, GWLP_USERDATA));
    return self ? &self->Model() : nullptr;
}

}  // namespace oxm::win32

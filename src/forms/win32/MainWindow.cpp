#include "forms/win32/MainWindow.h"

#include <commctrl.h>

#include <algorithm>
#include <functional>

#include "engine/WindowCatalogue.h"
#include "engine/WindowTrayIcons.h"
#include "forms/MenuCommands.h"
#include "forms/win32/AboutWindow.h"
#include "platform/Error.h"
#include "forms/win32/RuleDialog.h"
#include "platform/MouseHook.h"
#include "platform/win32/Convert.h"
#include "ui/win32/CommonControls.h"

namespace oxm::win32 {

namespace {
constexpr int kClientWidth = 303;
constexpr int kClientHeight = 312;
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_APPWINDOW | WS_EX_CONTROLPARENT;
constexpr UINT_PTR kHeldKeyTimer = 1;
constexpr UINT kHeldKeyPollMs = 30;

template <typename T>
bool Is(const ui::TControl* c) {
    return dynamic_cast<const T*>(c) != nullptr;
}
}  // namespace

// Mirrors a component's state on its control.
class MainWindow::ControlPeer : public ui::ControlPeer {
public:
    explicit ControlPeer(HWND hwnd) : hwnd_(hwnd) {}
    void Sync(ui::TControl& c, ui::Prop what) override {
        switch (what) {
            case ui::Prop::Caption:
                if (Is<ui::TStatusBar>(&c))
                    SendMessageW(hwnd_, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(W(c.Caption())));
                else
                    SetWindowTextW(hwnd_, W(c.Caption()));
                break;
            case ui::Prop::Enabled: EnableWindow(hwnd_, c.Enabled()); break;
            case ui::Prop::Visible: ShowWindow(hwnd_, c.Visible() ? SW_SHOWNA : SW_HIDE); break;
            case ui::Prop::Checked:
                SendMessageW(hwnd_, BM_SETCHECK,
                             static_cast<ui::TCheckBox&>(c).Checked() ? BST_CHECKED : BST_UNCHECKED, 0);
                break;
            case ui::Prop::Value:
                SendMessageW(hwnd_, HKM_SETHOTKEY, static_cast<ui::THotKey&>(c).RawValue(), 0);
                break;
            case ui::Prop::Bounds: break;  // the window lays its controls out itself
            case ui::Prop::Items: SyncRows(static_cast<ui::TListView&>(c)); break;
        }
    }
    std::uint16_t ReadHotKeyRaw() override {
        return static_cast<std::uint16_t>(SendMessageW(hwnd_, HKM_GETHOTKEY, 0, 0));
    }

private:
    void SyncRows(const ui::TListView& list) {
        SendMessageW(hwnd_, LVM_DELETEALLITEMS, 0, 0);
        const auto& rows = list.Rows();
        for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
            for (int col = 0; col < static_cast<int>(rows[i].size()); ++col) {
                LVITEMW item{};
                item.mask = LVIF_TEXT;
                item.iItem = i;
                item.iSubItem = col;
                item.pszText = const_cast<wchar_t*>(W(rows[i][col]));
                SendMessageW(hwnd_, col == 0 ? LVM_INSERTITEMW : LVM_SETITEMTEXTW, col == 0 ? 0 : i,
                             reinterpret_cast<LPARAM>(&item));
            }
        }
        if (list.Selected() >= 0) {
            LVITEMW state{};
            state.stateMask = state.state = LVIS_SELECTED | LVIS_FOCUSED;
            SendMessageW(hwnd_, LVM_SETITEMSTATE, list.Selected(), reinterpret_cast<LPARAM>(&state));
        }
    }
    HWND hwnd_;
};

// A panel or a tab page: a plain window that passes its children's notifications on to the
// form, and draws its bevel.
class MainWindow::Container : public ui::win32::BaseWindow {
public:
    Container(HWND parent, bool topBevel) : topBevel_(topBevel) {
        Register(L"OxmerePanel");
        Create(L"OxmerePanel", L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, WS_EX_CONTROLPARENT, 0,
               0, 0, 0, parent, nullptr);
    }

protected:
    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override {
        switch (msg) {
            case WM_COMMAND:
            case WM_NOTIFY:
            case WM_CTLCOLORSTATIC:
            case WM_CTLCOLORBTN:
                return SendMessageW(GetAncestor(hwnd_, GA_ROOT), msg, wp, lp);
            case WM_PAINT: {
                PaintScope paint(hwnd_);
                if (topBevel_) {
                    RECT r;
                    GetClientRect(hwnd_, &r);
                    DrawEdge(paint.get(), &r, BDR_SUNKENOUTER, BF_TOP);
                }
                return 0;
            }
            default:
                return BaseWindow::HandleMessage(msg, wp, lp);
        }
    }

private:
    bool topBevel_;
};

MainWindow::MainWindow(TFrmOxmereMain& form, ui::win32::Win32Application& app) : form_(form), app_(app) {
    Register(L"TFrmOxmereMain", app.ProgramIcon(32));
    // The menu bar, like the controls, is made when the window is first shown (it is sized for
    // one from the start); its commands reach the form by id either way.
    Create(L"TFrmOxmereMain", W(form_.Caption), kStyle, kExStyle, CW_USEDEFAULT, CW_USEDEFAULT,
           kClientWidth, kClientHeight, nullptr, nullptr);
    SendMessageW(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(app.ProgramIcon(32)));
    SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(app.ProgramIcon(16)));
    dpi_ = GetDpiForWindow(hwnd_);
    if (dpi_ == 0) dpi_ = 96;
    form_.Peer = this;
    SizeWindow();
    images_ = std::make_unique<ui::win32::Win32ImageList>(Scale(16));
    form_.imglistWindowsIcon.Peer = images_.get();
    form_.pmnuTray.Peer = &app_.Menus();
    app_.BindTrayIcon(form_.TrayIcon1);
    app_.DialogWindows.push_back(hwnd_);
    app_.ShowMainForm = [this] { ShowForm(); };
    form_.ShowAboutBox = [this] { oxm::win32::ShowAboutBox(hwnd_, app_.Hwnd()); };
    form_.RulesPage.EditRule = [this](HideRule& rule) { return ShowRuleDialog(hwnd_, rule); };
}

MainWindow::~MainWindow() {
    app_.UnbindTrayIcon();
    form_.Peer = nullptr;
    form_.imglistWindowsIcon.Peer = nullptr;
    form_.pmnuTray.Peer = nullptr;
    for (auto* c : form_.Controls) c->Peer = nullptr;
}

void MainWindow::CreateControls() {
    for (ui::TControl* c : form_.Controls) {
        // Group boxes are drawn, not parents: their contents live on the group box's own parent.
        const ui::TControl* parent = c->Parent;
        while (parent && Is<ui::TGroupBox>(parent)) parent = parent->Parent;
        // Pages lie over the tab control as its siblings, as a property sheet's do: the dialog
        // manager enters a page (a control parent) and still reaches the tab control after it,
        // which it could not if the pages were the tab control's children.
        if (parent == &form_.PageControl1) parent = form_.PageControl1.Parent;
        HWND parentWindow = parent ? WindowOf(parent) : hwnd_;
        HWND w = nullptr;
        const DWORD child = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
        if (Is<ui::TPanel>(c)) {
            const bool bevel = c == &form_.Panel2;
            containers_.push_back(std::make_unique<Container>(parentWindow, bevel));
            w = containers_.back()->Hwnd();
        } else if (Is<ui::TPageControl>(c)) {
            w = CreateWindowExW(0, WC_TABCONTROLW, L"", child | WS_TABSTOP, 0, 0, 0, 0, parentWindow,
                                nullptr, app_.Instance(), nullptr);
        } else if (Is<ui::TGroupBox>(c)) {
            w = CreateWindowExW(0, L"BUTTON", W(c->Caption()), child | BS_GROUPBOX, 0, 0, 0, 0,
                                parentWindow, nullptr, app_.Instance(), nullptr);
        } else if (Is<ui::THotKey>(c)) {
            w = CreateWindowExW(0, HOTKEY_CLASSW, L"", child | WS_TABSTOP, 0, 0, 0, 0, parentWindow,
                                nullptr, app_.Instance(), nullptr);
            // No modifier, or Shift alone, is replaced by the key alone.
            SendMessageW(w, HKM_SETRULES, HKCOMB_NONE | HKCOMB_S, MAKELPARAM(0, 0));
        } else if (Is<ui::TCheckBox>(c)) {
            const DWORD wrap = static_cast<const ui::TCheckBox*>(c)->WordWrap ? BS_MULTILINE : 0;
            w = CreateWindowExW(0, L"BUTTON", W(c->Caption()), child | WS_TABSTOP | BS_CHECKBOX | wrap, 0,
                                0, 0, 0, parentWindow, nullptr, app_.Instance(), nullptr);
        } else if (Is<ui::TButton>(c)) {
            w = CreateWindowExW(0, L"BUTTON", W(c->Caption()), child | WS_TABSTOP | BS_PUSHBUTTON, 0,
                                0, 0, 0, parentWindow, nullptr, app_.Instance(), nullptr);
        } else if (auto* list = dynamic_cast<ui::TListView*>(c)) {
            w = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                                child | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS |
                                    LVS_NOSORTHEADER,
                                0, 0, 0, 0, parentWindow, nullptr, app_.Instance(), nullptr);
            SendMessageW(w, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
            for (std::size_t i = 0; i < list->Columns.size(); ++i) {
                LVCOLUMNW col{};
                col.mask = LVCF_TEXT | LVCF_WIDTH;
                col.cx = Scale(list->Columns[i].width);
                col.pszText = const_cast<wchar_t*>(W(list->Columns[i].caption));
                SendMessageW(w, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&col));
            }
        } else if (Is<ui::TStatusBar>(c)) {
            w = CreateWindowExW(0, STATUSCLASSNAMEW, L"", child, 0, 0, 0, 0, parentWindow, nullptr,
                                app_.Instance(), nullptr);
            int parts[] = {-1};
            SendMessageW(w, SB_SETPARTS, 1, reinterpret_cast<LPARAM>(parts));
        }
        if (!w) throw AppError(FormatMessageText(ui::MsgCreateWindowFailed, Text(c->Name.begin(), c->Name.end())));
        controls_.push_back({c, w});
        peers_.push_back(std::make_unique<ControlPeer>(w));
        c->Peer = peers_.back().get();
        c->Peer->Sync(*c, ui::Prop::Enabled);
        if (Is<ui::TStatusBar>(c)) c->Peer->Sync(*c, ui::Prop::Caption);
        if (auto* hk = dynamic_cast<ui::THotKey*>(c)) c->Peer->Sync(*hk, ui::Prop::Value);
        if (auto* cb = dynamic_cast<ui::TCheckBox*>(c)) c->Peer->Sync(*cb, ui::Prop::Checked);
        if (Is<ui::TListView>(c)) c->Peer->Sync(*c, ui::Prop::Items);
    }
    HWND tab = WindowOf(&form_.PageControl1);
    for (ui::TControl* page : form_.PageControl1.Pages) {
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        std::wstring text(page->Caption().begin(), page->Caption().end());
        item.pszText = text.data();
        SendMessageW(tab, TCM_INSERTITEMW, SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0),
                     reinterpret_cast<LPARAM>(&item));
    }
    ArrangeTabOrder();
    tooltip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0,
                               0, 0, hwnd_, nullptr, app_.Instance(), nullptr);
    for (ui::THotKey* hk : {&form_.hkHideWindow, &form_.hkTrayWindow, &form_.hkAppMenu}) {
        TTTOOLINFOW ti{};
        ti.cbSize = sizeof(ti);
        ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        ti.hwnd = hwnd_;
        ti.uId = reinterpret_cast<UINT_PTR>(WindowOf(hk));
        std::wstring hint(hk->Hint.begin(), hk->Hint.end());
        ti.lpszText = hint.data();
        SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
    }
    SelectPage(form_.PageControl1.ActivePage);
}

// The dialog manager walks each parent's children from the top of the z-order down, so the
// z-order is the tab order: the layout's reading order, with every page above the tab control
// (also so that it is drawn over it) and the group boxes, drawn frames that take no focus,
// under the controls they frame.
void MainWindow::ArrangeTabOrder() {
    std::vector<const ui::TControl*> order, frames;
    for (const ui::TControl* c : form_.Controls) {
        if (c == &form_.PageControl1) continue;
        (Is<ui::TGroupBox>(c) ? frames : order).push_back(c);
        if (c == form_.PageControl1.Pages.back()) order.push_back(&form_.PageControl1);
    }
    order.insert(order.end(), frames.begin(), frames.end());
    std::vector<std::pair<HWND, HWND>> lastOf;  // parent, the child placed last under it
    for (const ui::TControl* c : order) {
        HWND w = WindowOf(c);
        HWND parent = GetParent(w);
        auto it = std::find_if(lastOf.begin(), lastOf.end(), [&](auto& p) { return p.first == parent; });
        if (it == lastOf.end()) it = lastOf.insert(lastOf.end(), {parent, nullptr});
        SetWindowPos(w, it->second ? it->second : HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        it->second = w;
    }
}

void MainWindow::SizeWindow() {
    RECT frame{0, 0, Scale(kClientWidth), Scale(kClientHeight)};
    AdjustWindowRectExForDpi(&frame, kStyle, TRUE, kExStyle, dpi_);
    SetWindowPos(hwnd_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Most runs start hidden and many never open the settings: the controls, their font and their
// tooltips are made the first time they are needed, which keeps the start quick and the idle
// program small. Until then the components hold the state, and the controls take it up when
// they are made.
void MainWindow::EnsureControls() {
    if (controlsBuilt_) return;
    controlsBuilt_ = true;
    ui::win32::EnsureCommonControls();
    menu_.reset(ui::win32::BuildMenu(form_.st, false, kMainMenuFirstId, false));
    SetMenu(hwnd_, menu_.get());
    CreateControls();
    Layout();
}

void MainWindow::Layout() {
    font_.reset(CreateFontW(-Scale(11), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                            OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                            DEFAULT_PITCH | FF_SWISS, L"Tahoma"));
    SizeWindow();
    HWND tab = WindowOf(&form_.PageControl1);
    for (ui::TControl* c : form_.Controls) {
        HWND window = WindowOf(c);
        if (!window) continue;
        SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
        Rect b = c->Bounds();
        int x = b.left, y = b.top, w = b.right - b.left, h = b.bottom - b.top;
        for (const ui::TControl* p = c->Parent; p && Is<ui::TGroupBox>(p); p = p->Parent) {
            x += p->Bounds().left;
            y += p->Bounds().top;
        }
        if (c->Parent == &form_.PageControl1) {
            // A page is a child of the tab control and fills its display area: inside its
            // border, under its tabs.
            const Rect tb = form_.PageControl1.Bounds();
            RECT item{};
            SendMessageW(tab, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item));
            const int border = Scale(2);
            MoveWindow(window, Scale(tb.left) + border, Scale(tb.top) + item.bottom + border,
                       Scale(tb.right - tb.left) - 2 * border,
                       Scale(tb.bottom - tb.top) - item.bottom - 2 * border, TRUE);
            continue;
        }
        if (Is<ui::TStatusBar>(c)) {
            SendMessageW(window, WM_SIZE, 0, 0);  // docks itself to the bottom
            continue;
        }
        int width = Scale(w);
        if (Is<ui::TCheckBox>(c)) width = CheckBoxWidth(*c, width);
        MoveWindow(window, Scale(x), Scale(y), width, Scale(h), TRUE);
    }
    InvalidateRect(hwnd_, nullptr, TRUE);
}

int MainWindow::CheckBoxWidth(const ui::TControl& box, int width) const {
    // The layout's widths fit the caption at 96 DPI; at other sizes the font's width does not
    // scale exactly with it, and a caption cut short reads wrong ("when program ex"). Grow the
    // box to its caption, but not past its group box.
    SIZE text{};
    {
        WindowDc dc(hwnd_);
        SelectedObject font(dc.get(), font_.get());
        const Text& caption = box.Caption();
        GetTextExtentPoint32W(dc.get(), W(caption), static_cast<int>(caption.size()), &text);
    }
    // The check mark, the gap after it, and room for the focus rectangle.
    const int needed = text.cx + Scale(13) + Scale(4) + Scale(3);
    int limit = width;
    if (box.Parent && Is<ui::TGroupBox>(box.Parent))
        limit = Scale(box.Parent->Bounds().right - box.Parent->Bounds().left - box.Bounds().left) - Scale(2);
    return std::max(width, std::min(needed, limit));
}

void MainWindow::SelectPage(int index) {
    auto& pages = form_.PageControl1.Pages;
    HWND tab = WindowOf(&form_.PageControl1);
    HWND oldPage = WindowOf(pages.at(static_cast<std::size_t>(form_.PageControl1.ActivePage)));
    HWND focus = GetFocus();
    const bool focusOnOldPage = focus && IsChild(oldPage, focus);
    form_.PageControl1.ActivePage = index;
    SendMessageW(tab, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
    for (std::size_t i = 0; i < pages.size(); ++i)
        ShowWindow(WindowOf(pages[i]), static_cast<int>(i) == index ? SW_SHOWNA : SW_HIDE);
    if (focusOnOldPage) {
        // The focus must not stay on a hidden control: the new page's first stop takes it.
        HWND page = WindowOf(pages.at(static_cast<std::size_t>(index)));
        HWND first = nullptr;
        for (HWND c = GetWindow(page, GW_CHILD); c && !first; c = GetWindow(c, GW_HWNDNEXT)) {
            const LONG_PTR style = GetWindowLongPtrW(c, GWL_STYLE);
            if ((style & (WS_TABSTOP | WS_VISIBLE | WS_DISABLED)) == (WS_TABSTOP | WS_VISIBLE)) first = c;
        }
        SetFocus(first ? first : tab);
    }
}

bool MainWindow::PreTranslateMessage(MSG& msg) {
    if (!controlsBuilt_) return false;
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_TAB && ctrl) {
        // Ctrl+Tab and Ctrl+Shift+Tab turn the pages from anywhere in the window.
        const int count = static_cast<int>(form_.PageControl1.Pages.size());
        const int step = GetKeyState(VK_SHIFT) < 0 ? count - 1 : 1;
        SelectPage((form_.PageControl1.ActivePage + step) % count);
        SendMessageW(hwnd_, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
        return true;
    }
    // A hotkey editor is given every key but Tab, which leaves it; the dialog manager would
    // otherwise take Enter, Esc and letters typed with Alt for itself.
    const bool keyMessage = msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST;
    const bool tab = msg.wParam == VK_TAB && (msg.message == WM_KEYDOWN || msg.message == WM_KEYUP ||
                                             msg.message == WM_CHAR);
    if (keyMessage && !tab) {
        if (Is<ui::THotKey>(ControlOf(msg.hwnd))) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
            return true;
        }
    }
    return false;
}

HWND MainWindow::ControlWindow(const ui::TControl& c) {
    EnsureControls();
    return WindowOf(&c);
}

WinHandle MainWindow::Handle() { return FromHwnd(hwnd_); }
bool MainWindow::IsVisible() { return IsWindowVisible(hwnd_) != FALSE; }

void MainWindow::ShowForm() {
    EnsureControls();
    if (!shownOnce_) {
        shownOnce_ = true;
        RECT r;
        GetWindowRect(hwnd_, &r);
        MONITORINFO mi{sizeof(mi)};
        GetMonitorInfoW(MonitorFromWindow(hwnd_, MONITOR_DEFAULTTOPRIMARY), &mi);
        const int w = r.right - r.left, h = r.bottom - r.top;
        SetWindowPos(hwnd_, nullptr, mi.rcMonitor.left + (mi.rcMonitor.right - mi.rcMonitor.left - w) / 2,
                     mi.rcMonitor.top + (mi.rcMonitor.bottom - mi.rcMonitor.top - h) / 2, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ShowWindow(hwnd_, SW_SHOW);
    SetForegroundWindow(hwnd_);
    HWND focus = GetFocus();
    if (!focus || GetAncestor(focus, GA_ROOT) != hwnd_) {
        HWND first = GetNextDlgTabItem(hwnd_, nullptr, FALSE);
        SetFocus(first ? first : hwnd_);
    }
}

void MainWindow::HideForm() { ShowWindow(hwnd_, SW_HIDE); }

void MainWindow::SetCaption(const Text& caption) { SetWindowTextW(hwnd_, W(caption)); }

// A named command first (forms/MenuCommands.h), else an unnamed item by its position.
void MainWindow::MenuCommand(UINT id) {
    ui::TMenuItem* item = ui::FindCommand(form_.st, id);
    if (!item && id >= kMainMenuFirstId) {
        item = ui::FlatItem(form_.st, static_cast<int>(id - kMainMenuFirstId));
        if (item && item->Command != 0) item = nullptr;
    }
    if (item) item->Click();
}

LRESULT MainWindow::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_COMMAND: {
            HWND from = reinterpret_cast<HWND>(lp);
            if (!from) {
                MenuCommand(LOWORD(wp));
                return 0;
            }
            ui::TControl* c = ControlOf(from);
            if (!c) break;
            const UINT code = HIWORD(wp);
            if (auto* hk = dynamic_cast<ui::THotKey*>(c); hk && code == EN_CHANGE) {
                hk->Change();
            } else if (auto* cb = dynamic_cast<ui::TCheckBox*>(c); cb && code == BN_CLICKED) {
                cb->SetChecked(!cb->Checked());
            } else if (auto* b = dynamic_cast<ui::TButton*>(c); b && code == BN_CLICKED) {
                b->Click();
            }
            return 0;
        }
        case WM_NOTIFY: {
            auto* hdr = reinterpret_cast<NMHDR*>(lp);
            if (hdr->hwndFrom == ControlWindow(form_.PageControl1) && hdr->code == TCN_SELCHANGE)
                SelectPage(static_cast<int>(SendMessageW(hdr->hwndFrom, TCM_GETCURSEL, 0, 0)));
            if (ui::TControl* c = ControlOf(hdr->hwndFrom))
                if (auto* list = dynamic_cast<ui::TListView*>(c)) {
                    if (hdr->code == LVN_ITEMCHANGED)
                        list->SelectFromPeer(static_cast<int>(
                            SendMessageW(hdr->hwndFrom, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED)));
                    else if (hdr->code == NM_DBLCLK && list->OnDblClick)
                        list->OnDblClick();
                }
            return 0;
        }
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN: {
            HDC dc = reinterpret_cast<HDC>(wp);
            SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
            return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
        }
        case WM_ACTIVATE:
            // Not a dialog: left to itself, activation would focus the window, not a control.
            // The control that had the focus gets it back, else the first one.
            if (LOWORD(wp) == WA_INACTIVE) {
                HWND focus = GetFocus();
                if (focus && IsChild(hwnd_, focus)) lastFocus_ = focus;
            } else if (controlsBuilt_) {
                HWND focus = lastFocus_;
                if (!focus || !IsWindow(focus) || !IsWindowVisible(focus) || !IsWindowEnabled(focus))
                    focus = GetNextDlgTabItem(hwnd_, nullptr, FALSE);
                if (focus) {
                    SetFocus(focus);
                    return 0;
                }
            }
            break;
        case WM_SHOWWINDOW:
            if (wp) {
                EnsureControls();  // also when another program shows the window
                form_.FormShow();
            }
            break;
        case WM_CLOSE: {
            bool canClose = true;
            form_.FormCloseQuery(canClose);
            if (canClose) DestroyWindow(hwnd_);
            return 0;
        }
        case WM_QUERYENDSESSION:
            return form_.WMQueryEndSession();
        case WM_HOTKEY: {
            // A held key acts once. MOD_NOREPEAT says so where the system honours it; where it
            // does not (Wine), a press whose key has stayed down since it last acted is a
            // repeat. The key is watched only while it is held.
            const UINT vk = HIWORD(lp);
            if (vk != 0 && vk == heldKey_) return 0;
            if (vk != 0 && GetAsyncKeyState(static_cast<int>(vk)) < 0) {
                heldKey_ = vk;
                SetTimer(hwnd_, kHeldKeyTimer, kHeldKeyPollMs, nullptr);
            }
            // Only the combination's own modifiers take part in matching it.
            form_.WMHotKey(static_cast<std::int64_t>(lp & ~static_cast<LPARAM>(MOD_NOREPEAT)));
            return 0;
        }
        case WM_TIMER:
            if (wp == kHeldKeyTimer) {
                if (GetAsyncKeyState(static_cast<int>(heldKey_)) >= 0) {
                    heldKey_ = 0;
                    KillTimer(hwnd_, kHeldKeyTimer);
                }
                return 0;
            }
            break;
        case WM_DPICHANGED: {
            dpi_ = HIWORD(wp);
            const RECT* suggested = reinterpret_cast<RECT*>(lp);
            SetWindowPos(hwnd_, nullptr, suggested->left, suggested->top, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            if (controlsBuilt_)
                Layout();
            else
                SizeWindow();
            return 0;
        }
        default:
            if (msg == WM_WINDOWTRAYICON) {
                form_.WMWindowTrayIcon(static_cast<std::uint64_t>(wp), static_cast<std::int64_t>(lp));
                return 0;
            }
            if (msg == WM_MINIMIZEBUTTONTOTRAY) {
                form_.WMMinimizeButtonToTray(static_cast<std::uint64_t>(wp));
                return 0;
            }
            // The per-window icons are this window's: a new taskbar gets them back from here.
            if (static const UINT taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
                msg == taskbarCreated && taskbarCreated != 0) {
                AddWindowTrayIconsAgain();
                return 0;
            }
            break;
    }
    return BaseWindow::HandleMessage(msg, wp, lp);
}

}  // namespace oxm::win32

// The main window's controls: made on first need, in the layout's reading order, laid out at
// the window's DPI, and the keyboard's way through them.
#include "forms/win32/MainWindowControls.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "forms/win32/RuleDialog.h"
#include "platform/Error.h"
#include "ui/Application.h"
#include "ui/win32/CommonControls.h"

namespace oxm::win32 {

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
            w = CreateWindowExW(0, WC_TABCONTROLW, L"", child | WS_TABSTOP, 0, 0, 0, 0,
                                parentWindow, nullptr, app_.Instance(), nullptr);
        } else if (Is<ui::TLabel>(c)) {
            w = CreateWindowExW(0, L"STATIC", W(c->Caption()), child | SS_LEFT | SS_NOPREFIX, 0, 0,
                                0, 0, parentWindow, nullptr, app_.Instance(), nullptr);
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
            w = CreateWindowExW(0, L"BUTTON", W(c->Caption()),
                                child | WS_TABSTOP | BS_CHECKBOX | wrap, 0, 0, 0, 0, parentWindow,
                                nullptr, app_.Instance(), nullptr);
        } else if (Is<ui::TButton>(c)) {
            w = CreateWindowExW(0, L"BUTTON", W(c->Caption()), child | WS_TABSTOP | BS_PUSHBUTTON,
                                0, 0, 0, 0, parentWindow, nullptr, app_.Instance(), nullptr);
        } else if (auto* list = ui::ComponentCast<ui::TListView>(c)) {
            w = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                                child | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL |
                                    LVS_SHOWSELALWAYS | LVS_NOSORTHEADER,
                                0, 0, 0, 0, parentWindow, nullptr, app_.Instance(), nullptr);
            SendMessageW(w, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT,
                         LVS_EX_FULLROWSELECT);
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
        if (!w)
            throw AppError(
                FormatMessageText(ui::MsgCreateWindowFailed, Text(c->Name.begin(), c->Name.end())));
        controls_.push_back({c, w});
        peers_.push_back(std::make_unique<ControlPeer>(w, this));
        c->Peer = peers_.back().get();
        c->Peer->Sync(*c, ui::Prop::Enabled);
        if (Is<ui::TStatusBar>(c)) c->Peer->Sync(*c, ui::Prop::Caption);
        if (auto* hk = ui::ComponentCast<ui::THotKey>(c)) c->Peer->Sync(*hk, ui::Prop::Value);
        if (auto* cb = ui::ComponentCast<ui::TCheckBox>(c)) c->Peer->Sync(*cb, ui::Prop::Checked);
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
    tooltip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0,
                               0, 0, 0, hwnd_, nullptr, app_.Instance(), nullptr);
    for (ui::THotKey* hk : {&form_.hkHideWindow, &form_.hkTrayWindow, &form_.hkAppMenu,
                            &form_.hkShowLast, &form_.hkFind}) {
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

// What the controls held goes with them, to be made again on the next show; the library they
// come from goes too when nothing else of it is left.
void MainWindow::ReleaseControls() {
    if (!controlsBuilt_ || IsWindowVisible(hwnd_)) return;
    controlsBuilt_ = false;
    lastFocusControl_ = ControlOf(lastFocus_);
    lastFocus_ = modsEditor_ = nullptr;
    heldCount_ = 0;
    givenMods_ = 0;
    for (ui::TControl* c : form_.Controls) {
        // An editor's combination not yet assigned is kept as typed.
        if (auto* hk = ui::ComponentCast<ui::THotKey>(c)) hk->HotKey();
        c->Peer = nullptr;
    }
    DestroyWindow(std::exchange(tooltip_, nullptr));
    cellTips_ = 0;
    for (const auto& [c, w] : controls_)
        if (GetParent(w) == hwnd_) DestroyWindow(w);
    // Emptied to nothing: their storage goes back as well.
    std::exchange(controls_, {});
    std::exchange(peers_, {});
    std::exchange(containers_, {});
    SetMenu(hwnd_, nullptr);
    menu_.reset();
    font_.reset();
    ui::win32::ReleaseCommonControls();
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
        auto it =
            std::find_if(lastOf.begin(), lastOf.end(), [&](auto& p) { return p.first == parent; });
        if (it == lastOf.end()) it = lastOf.insert(lastOf.end(), {parent, nullptr});
        SetWindowPos(w, it->second ? it->second : HWND_TOP, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        it->second = w;
    }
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
        if (Is<ui::TListView>(c)) FitList(window);  // to the font and the size at this DPI
    }
    InvalidateRect(hwnd_, nullptr, TRUE);
}

void MainWindow::FitList(HWND list) {
    LRESULT entries[ControlPeer::kMostColumns] = {};
    ControlPeer::FitColumns(list, entries);
    if (!tooltip_) return;
    // A cell cut short shows its whole text in a tip: one tool per such cell, made afresh. A
    // column narrower than its entries need cuts the cells whose text, with the margin the
    // list keeps around its widest one, is wider than the column.
    TTTOOLINFOW ti{};
    ti.cbSize = sizeof(ti);
    ti.hwnd = list;
    for (; cellTips_ > 0; --cellTips_) {
        ti.uId = cellTips_;
        SendMessageW(tooltip_, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
    }
    HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    const int columns =
        header ? std::min(ControlPeer::kMostColumns,
                          static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)))
               : 0;
    const int rows = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    wchar_t text[kTipTextLength];
    auto read = [&](int row, int col) {
        LVITEMW item{};
        item.iSubItem = col;
        item.pszText = text;
        item.cchTextMax = kTipTextLength;
        SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
        return SendMessageW(list, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(text));
    };
    for (int col = 0; col < columns; ++col) {
        const LRESULT width = SendMessageW(list, LVM_GETCOLUMNWIDTH, col, 0);
        if (width >= entries[col]) continue;
        LRESULT widest = 0;
        for (int row = 0; row < rows; ++row) widest = std::max(widest, read(row, col));
        for (int row = 0; row < rows; ++row) {
            if (read(row, col) + entries[col] - widest <= width) continue;
            RECT cell{};
            cell.top = col;
            cell.left = LVIR_LABEL;
            SendMessageW(list, LVM_GETSUBITEMRECT, row, reinterpret_cast<LPARAM>(&cell));
            ti.uFlags = TTF_SUBCLASS;
            ti.uId = ++cellTips_;
            ti.rect = cell;
            ti.lpszText = text;
            SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
        }
    }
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
        limit = Scale(box.Parent->Bounds().right - box.Parent->Bounds().left - box.Bounds().left) -
                Scale(2);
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
            if ((style & (WS_TABSTOP | WS_VISIBLE | WS_DISABLED)) == (WS_TABSTOP | WS_VISIBLE))
                first = c;
        }
        SetFocus(first ? first : tab);
    }
}

namespace {
unsigned ModifierBit(WPARAM vk) {
    switch (vk) {
        case VK_SHIFT:
            return 1;
        case VK_CONTROL:
            return 2;
        case VK_MENU:
            return 4;
        default:
            return 0;
    }
}
}  // namespace

// A hotkey editor takes a modifier's press as the start of a combination and shows it at once,
// so Shift+Tab or Ctrl+Tab would leave it reading "Shift + " or "None". A modifier is given to
// the editor only once another key follows it; with Tab it never is.
bool MainWindow::EditorKey(MSG& msg) {
    if (msg.hwnd != modsEditor_) {
        modsEditor_ = msg.hwnd;
        heldCount_ = 0;
        givenMods_ = 0;
    }
    const bool down = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
    const bool up = msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP;
    const auto give = [](MSG& m) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    };
    if (const unsigned bit = ModifierBit(msg.wParam); bit != 0 && (down || up)) {
        int held = 0;
        while (held < heldCount_ && heldMods_[held].wParam != msg.wParam) ++held;
        if (down) {
            // Repeats of a held modifier change nothing.
            if (held == heldCount_ && !(givenMods_ & bit) && heldCount_ < 3)
                heldMods_[heldCount_++] = msg;
        } else if (held < heldCount_) {
            // Pressed and let go alone: the editor never saw it.
            for (--heldCount_; held < heldCount_; ++held) heldMods_[held] = heldMods_[held + 1];
        } else if (givenMods_ & bit) {
            givenMods_ &= ~bit;
            give(msg);
        }
        return true;
    }
    if (down && msg.wParam == VK_TAB) {
        heldCount_ = 0;
        return false;
    }
    if (down) {
        for (int i = 0; i < heldCount_; ++i) {
            givenMods_ |= ModifierBit(heldMods_[i].wParam);
            give(heldMods_[i]);
        }
        heldCount_ = 0;
    }
    // The dialog manager would otherwise take Enter, Esc and letters typed with Alt for itself.
    const bool tab = msg.wParam == VK_TAB && (up || msg.message == WM_CHAR);
    if (tab) return false;
    give(msg);
    return true;
}

bool MainWindow::PreTranslateMessage(MSG& msg) {
    if (!controlsBuilt_) return false;
    const bool keyMessage = msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST;
    if (keyMessage && Is<ui::THotKey>(ControlOf(msg.hwnd)) && EditorKey(msg)) return true;
    // On a list, Enter acts as a double click (the dialog manager would take it), Delete removes.
    if (auto* list = ui::ComponentCast<ui::TListView>(ControlOf(msg.hwnd));
        list && msg.message == WM_KEYDOWN) {
        auto& act = msg.wParam == VK_RETURN ? list->OnDblClick : list->OnDeleteKey;
        if ((msg.wParam == VK_RETURN || msg.wParam == VK_DELETE) && act) {
            act();
            return true;
        }
    }
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_TAB && GetKeyState(VK_CONTROL) < 0) {
        // Ctrl+Tab and Ctrl+Shift+Tab turn the pages from anywhere in the window.
        const int count = static_cast<int>(form_.PageControl1.Pages.size());
        const int step = GetKeyState(VK_SHIFT) < 0 ? count - 1 : 1;
        SelectPage((form_.PageControl1.ActivePage + step) % count);
        SendMessageW(hwnd_, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
        return true;
    }
    return false;
}

}  // namespace oxm::win32

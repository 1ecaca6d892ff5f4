#include "forms/win32/FinderWindow.h"

#include <commctrl.h>

#include <algorithm>

#include "platform/win32/Convert.h"
#include "ui/win32/CommonControls.h"

namespace oxm::win32 {

namespace {
constexpr int kEdit = 1, kList = 2;
constexpr UINT kDestroyClosed = WM_APP + 1;  // a closed finder goes once its messages are done
constexpr UINT kFocusEdit = WM_APP + 2;
// A timer is only delivered once nothing is left to paint: the program names are read after the
// first paint.
constexpr UINT_PTR kFillTimer = 1;
// Icons are asked for after the paint too: each look-up is a message to the window's program,
// which would hold up the rows' drawing at every keystroke that brings new rows into view.
constexpr UINT_PTR kIconTimer = 2;
// Client size and places at 96 DPI.
constexpr int kWidth = 480, kHeight = 330;
constexpr RECT kLabel{8, 12, 98, 28}, kEditBox{100, 8, 472, 30}, kListBox{8, 38, 472, 322};
constexpr int kColumns[] = {272, 110, 58};
constexpr const wchar_t* kColumnNames[] = {L"Title", L"Program", L"State"};
constexpr DWORD kStyle = WS_POPUP | WS_BORDER | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_CONTROLPARENT;
}  // namespace

FinderWindow::FinderWindow(TFinderForm& form, ui::win32::Win32Application& app, HWND owner)
    : form_(form), app_(app), owner_(owner) {}

FinderWindow::~FinderWindow() { std::erase(app_.DialogWindows, hwnd_); }

void FinderWindow::Make() {
    ui::win32::EnsureCommonControls();
    Register(kFinderClassName, nullptr, CS_DROPSHADOW, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    // Made on the monitor with the pointer, so it takes that monitor's DPI from the start.
    POINT at{};
    GetCursorPos(&at);
    MONITORINFO mi{};
    mi.cbSize = sizeof(mi);
    GetMonitorInfoW(MonitorFromPoint(at, MONITOR_DEFAULTTONEAREST), &mi);
    Create(kFinderClassName, L"Find Window", kStyle, kExStyle, mi.rcWork.left, mi.rcWork.top, 1, 1,
           owner_, nullptr);
    // The label comes just before the edit box: screen readers name the box after it.
    CreateWindowExW(0, L"STATIC", W(Text(TFinderForm::EditName)), WS_CHILD | WS_VISIBLE, 0, 0, 0, 0,
                    hwnd_, nullptr, nullptr, nullptr);
    edit_ = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"",
                            WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 0, 0, 0, 0, hwnd_,
                            reinterpret_cast<HMENU>(kEdit), nullptr, nullptr);
    list_ = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                            WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDATA | LVS_SINGLESEL |
                                LVS_SHOWSELALWAYS | LVS_SHAREIMAGELISTS,
                            0, 0, 0, 0, hwnd_, reinterpret_cast<HMENU>(kList), nullptr, nullptr);
    SendMessageW(edit_, EM_LIMITTEXT, 255, 0);
    SendMessageW(list_, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                 LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
    for (int i = 0; i < 3; ++i) {
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT;
        column.pszText = const_cast<wchar_t*>(kColumnNames[i]);
        SendMessageW(list_, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i),
                     reinterpret_cast<LPARAM>(&column));
    }
    app_.DialogWindows.push_back(hwnd_);
    Layout();
}

// Sizes everything for the window's DPI and places it on its monitor, centred in the upper third.
void FinderWindow::Layout() {
    dpi_ = GetDpiForWindow(hwnd_);
    if (dpi_ == 0) dpi_ = 96;
    auto s = [this](int v) { return MulDiv(v, static_cast<int>(dpi_), 96); };
    UniqueHfont font(CreateFontW(-MulDiv(8, static_cast<int>(dpi_), 72), 0, 0, 0, FW_NORMAL, FALSE,
                                 FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                 CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS,
                                 L"Tahoma"));
    const RECT places[] = {kLabel, kEditBox, kListBox};
    int i = 0;
    for (HWND c = GetWindow(hwnd_, GW_CHILD); c && i < 3; c = GetWindow(c, GW_HWNDNEXT), ++i) {
        SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), TRUE);
        const RECT& r = places[i];
        SetWindowPos(c, nullptr, s(r.left), s(r.top), s(r.right - r.left), s(r.bottom - r.top),
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    font_ = std::move(font);
    for (int column = 0; column < 3; ++column)
        SendMessageW(list_, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(column), s(kColumns[column]));
    // The list is given the image list with its first icon, which makes it.
    SendMessageW(list_, LVM_SETIMAGELIST, LVSIL_SMALL, 0);
    images_ = std::make_unique<ui::win32::Win32ImageList>(s(16));
    imageOf_.clear();
    RECT frame{0, 0, s(kWidth), s(kHeight)};
    AdjustWindowRectExForDpi(&frame, kStyle, FALSE, kExStyle, dpi_);
    const int w = frame.right - frame.left, h = frame.bottom - frame.top;
    MONITORINFO mi{};
    mi.cbSize = sizeof(mi);
    GetMonitorInfoW(MonitorFromWindow(hwnd_, MONITOR_DEFAULTTONEAREST), &mi);
    const RECT& work = mi.rcWork;
    const int top = work.top + (work.bottom - work.top) / 6 - h / 2;
    SetWindowPos(hwnd_, nullptr, work.left + (work.right - work.left - w) / 2,
                 std::max<int>(work.top, top), w, h, SWP_NOZORDER | SWP_NOACTIVATE);
}

void FinderWindow::ShowFinder() {
    // One closed but not yet destroyed is not reused: it still holds the old text.
    if (hwnd_ && !IsWindowVisible(hwnd_)) DestroyWindow(hwnd_);
    if (!hwnd_) Make();
    RowsChanged();
    ShowWindow(hwnd_, SW_SHOW);
    SetForegroundWindow(hwnd_);
    SetFocus(edit_);
    SetTimer(hwnd_, kFillTimer, USER_TIMER_MINIMUM, nullptr);
}

void FinderWindow::CloseFinder() {
    if (!hwnd_) return;
    // Not destroyed here: this may run inside a notification of the list itself.
    ShowWindow(hwnd_, SW_HIDE);
    PostMessageW(hwnd_, kDestroyClosed, 0, 0);
}

void FinderWindow::RowsChanged() {
    if (!list_) return;
    const int count = form_.Count();
    if (count != static_cast<int>(SendMessageW(list_, LVM_GETITEMCOUNT, 0, 0))) SetCount(count);
    const int selected = form_.Selected();
    const LRESULT old =
        SendMessageW(list_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED);
    if (old != selected) {
        // Only the row selected before is cleared: cleared on every row at once, the list goes
        // through each of them.
        LVITEMW state{};
        state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        if (old >= 0)
            SendMessageW(list_, LVM_SETITEMSTATE, static_cast<WPARAM>(old),
                         reinterpret_cast<LPARAM>(&state));
        state.state = LVIS_SELECTED | LVIS_FOCUSED;
        if (selected >= 0)
            SendMessageW(list_, LVM_SETITEMSTATE, static_cast<WPARAM>(selected),
                         reinterpret_cast<LPARAM>(&state));
    }
    if (selected >= 0) SendMessageW(list_, LVM_ENSUREVISIBLE, static_cast<WPARAM>(selected), FALSE);
    // Drawn again: the rows on screen that show another window, title or icon than before.
    int first = 0, onScreen = 0;
    RowsOnScreen(first, onScreen);
    std::vector<DrawnRow> now;
    now.reserve(static_cast<std::size_t>(onScreen));
    for (int i = first; i < first + onScreen; ++i) {
        const FinderRow& row = form_.Row(i);
        now.push_back({row.Handle, row.Hidden, row.Icon, row.Title});
    }
    if (drawnTop_ != first || now.size() < drawn_.size()) {
        InvalidateRect(list_, nullptr, FALSE);
    } else {
        for (std::size_t at = 0; at < now.size(); ++at)
            if (at >= drawn_.size() || drawn_[at] != now[at]) {
                const int i = first + static_cast<int>(at);
                SendMessageW(list_, LVM_REDRAWITEMS, static_cast<WPARAM>(i), i);
            }
    }
    drawn_ = std::move(now);
    drawnTop_ = first;
}

// The list would draw its scroll bars at once, each of them costing more than a frame under
// Wine; held, they are drawn with the rows in the next paint. The rows that changed are left to
// RowsChanged.
void FinderWindow::SetCount(int count) {
    RECT before{}, after{};
    GetClientRect(list_, &before);
    DefWindowProcW(list_, WM_SETREDRAW, FALSE, 0);
    SendMessageW(list_, LVM_SETITEMCOUNT, static_cast<WPARAM>(count),
                 LVSICF_NOSCROLL | LVSICF_NOINVALIDATEALL);
    DefWindowProcW(list_, WM_SETREDRAW, TRUE, 0);
    GetClientRect(list_, &after);
    if (!EqualRect(&before, &after)) {
        // A scroll bar came or went: the rows' width changed too.
        RedrawWindow(list_, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME);
        return;
    }
    // The frame outside the rows, in the list's own client coordinates.
    RECT frame{};
    GetWindowRect(list_, &frame);
    MapWindowPoints(nullptr, list_, reinterpret_cast<POINT*>(&frame), 2);
    const RECT bars[] = {{after.right, frame.top, frame.right, frame.bottom},
                         {frame.left, after.bottom, frame.right, frame.bottom}};
    for (const RECT& bar : bars) RedrawWindow(list_, &bar, nullptr, RDW_INVALIDATE | RDW_FRAME);
}

void FinderWindow::RowsOnScreen(int& first, int& count) {
    if (!list_) {
        count = 0;
        return;
    }
    const int rows = form_.Count();
    first = std::clamp(static_cast<int>(SendMessageW(list_, LVM_GETTOPINDEX, 0, 0)), 0, rows);
    // The count leaves out a row cut at the bottom.
    count = std::clamp(static_cast<int>(SendMessageW(list_, LVM_GETCOUNTPERPAGE, 0, 0)) + 1, 0,
                       rows - first);
}

int FinderWindow::ImageOf(int row) {
    if (form_.Row(row).IconDeferred) {
        SetTimer(hwnd_, kIconTimer, USER_TIMER_MINIMUM, nullptr);
        return I_IMAGENONE;
    }
    const IconHandle icon = form_.IconOf(row);
    if (icon == 0) return I_IMAGENONE;
    for (const auto& [known, index] : imageOf_)
        if (known == icon) return index;
    const int index = images_->AddIcon(icon);
    if (index == 0)
        SendMessageW(list_, LVM_SETIMAGELIST, LVSIL_SMALL,
                     reinterpret_cast<LPARAM>(images_->Handle()));
    imageOf_.emplace_back(icon, index);
    return index < 0 ? I_IMAGENONE : index;
}

// The icons of the rows on screen that were drawn without theirs; a row whose window has one is
// drawn again with it.
void FinderWindow::LookUpIcons() {
    int first = 0, count = 0;
    RowsOnScreen(first, count);
    for (int i = first; i < first + count; ++i) {
        if (!form_.Row(i).IconDeferred) continue;
        const IconHandle icon = form_.IconOf(i);
        const std::size_t at = static_cast<std::size_t>(i - first);
        if (drawnTop_ == first && at < drawn_.size()) drawn_[at].icon = icon;
        if (icon != 0) SendMessageW(list_, LVM_REDRAWITEMS, static_cast<WPARAM>(i), i);
    }
}

void FinderWindow::FillItem(NMLVDISPINFOW& info) {
    LVITEMW& item = info.item;
    if (item.iItem < 0 || item.iItem >= form_.Count()) return;
    if (item.mask & LVIF_IMAGE)
        item.iImage = item.iSubItem == 0 ? ImageOf(item.iItem) : I_IMAGENONE;
    if (!(item.mask & LVIF_TEXT) || !item.pszText || item.cchTextMax <= 0) return;
    const FinderRow& row = form_.Row(item.iItem);
    const Text& text = item.iSubItem == 1 ? form_.ProgramOf(item.iItem) : row.Title;
    lstrcpynW(item.pszText,
              item.iSubItem < 2 ? W(text)
              : row.Hidden      ? W(Text(TFinderForm::HiddenState))
                                : L"",
              item.cchTextMax);
}

bool FinderWindow::PreTranslateMessage(MSG& msg) {
    if (msg.message != WM_KEYDOWN) return false;
    FinderKey key;
    switch (msg.wParam) {
        case VK_UP:
            key = FinderKey::Up;
            break;
        case VK_DOWN:
            key = FinderKey::Down;
            break;
        case VK_PRIOR:
            key = FinderKey::PageUp;
            break;
        case VK_NEXT:
            key = FinderKey::PageDown;
            break;
        case VK_HOME:
            key = FinderKey::Home;
            break;
        case VK_END:
            key = FinderKey::End;
            break;
        case VK_RETURN:
            key = FinderKey::Enter;
            break;
        case VK_ESCAPE:
            key = FinderKey::Escape;
            break;
        default:
            return false;
    }
    const int page = static_cast<int>(SendMessageW(list_, LVM_GETCOUNTPERPAGE, 0, 0));
    return form_.KeyDown(key, GetKeyState(VK_CONTROL) < 0, GetKeyState(VK_SHIFT) < 0, page);
}

LRESULT FinderWindow::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_COMMAND:
            if (LOWORD(wp) == kEdit && HIWORD(wp) == EN_CHANGE) {
                std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(edit_)) + 1, L'\0');
                text.resize(static_cast<std::size_t>(
                    GetWindowTextW(edit_, text.data(), static_cast<int>(text.size()))));
                form_.SetQuery(FromW(text));
            }
            return 0;
        case WM_NOTIFY: {
            const NMHDR& hdr = *reinterpret_cast<const NMHDR*>(lp);
            if (hdr.hwndFrom != list_) break;
            if (hdr.code == LVN_GETDISPINFOW) {
                FillItem(*reinterpret_cast<NMLVDISPINFOW*>(lp));
            } else if (hdr.code == LVN_ITEMCHANGED) {
                const auto& change = *reinterpret_cast<const NMLISTVIEW*>(lp);
                if (change.uNewState & LVIS_SELECTED) form_.Select(change.iItem);
            } else if (hdr.code == NM_DBLCLK) {
                form_.DblClick(reinterpret_cast<const NMITEMACTIVATE*>(lp)->iItem);
            } else if (hdr.code == NM_SETFOCUS) {
                // Typing goes on in the edit box after a click on the list.
                PostMessageW(hwnd_, kFocusEdit, 0, 0);
            }
            return 0;
        }
        case WM_TIMER:
            if (wp == kIconTimer) {
                KillTimer(hwnd_, kIconTimer);
                LookUpIcons();
                return 0;
            }
            if (wp != kFillTimer) break;
            KillTimer(hwnd_, kFillTimer);
            form_.FillPrograms();
            return 0;
        case kFocusEdit:
            if (edit_ && GetForegroundWindow() == hwnd_) SetFocus(edit_);
            return 0;
        case WM_CTLCOLORSTATIC:
            SetBkColor(reinterpret_cast<HDC>(wp), GetSysColor(COLOR_WINDOW));
            SetTextColor(reinterpret_cast<HDC>(wp), GetSysColor(COLOR_WINDOWTEXT));
            return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
        case WM_ACTIVATE:
            if (LOWORD(wp) == WA_INACTIVE) form_.FocusLost();
            break;
        case kDestroyClosed:
            if (!IsWindowVisible(hwnd_)) DestroyWindow(hwnd_);
            return 0;
        case WM_DPICHANGED:
            Layout();
            return 0;
        case WM_DESTROY:
            std::erase(app_.DialogWindows, hwnd_);
            edit_ = list_ = nullptr;
            drawnTop_ = -1;
            break;
        case WM_NCDESTROY:
            images_.reset();
            imageOf_.clear();
            font_.reset();
            break;
        default:
            break;
    }
    return BaseWindow::HandleMessage(msg, wp, lp);
}

}  // namespace oxm::win32

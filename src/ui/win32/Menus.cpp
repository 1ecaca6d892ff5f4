#include "ui/win32/Menus.h"

#include <string>
#include <utility>

#include "platform/win32/Handles.h"
#include "ui/Application.h"
#include "ui/win32/ApplicationWindow.h"
#include "ui/win32/CommonControls.h"
#include "ui/win32/ImageList.h"

namespace oxm::ui::win32 {

std::wstring LiteralMenuText(const Text& caption) {
    std::wstring text;
    for (char16_t c : caption) {
        if (c == u'&') text.push_back(L'&');
        text.push_back(static_cast<wchar_t>(c));
    }
    return text;
}

namespace {
// A window title is shown as it stands.
std::wstring MenuText(const TMenuItem& item) {
    return item.Literal ? LiteralMenuText(item.Caption)
                        : std::wstring(item.Caption.begin(), item.Caption.end());
}

void AppendItems(HMENU menu, TMenuItem& parent, UINT firstId, UINT& next, bool withImages) {
    for (int i = 0; i < parent.Count(); ++i) {
        TMenuItem& item = parent.Items(i);
        const UINT position = next++;
        const UINT id = item.Command != 0 ? item.Command : firstId + position;
        if (item.IsSeparator()) {
            AppendMenuW(menu, MF_SEPARATOR, id, nullptr);
            continue;
        }
        std::wstring text = MenuText(item);
        MENUITEMINFOW mii{};
        mii.cbSize = sizeof(mii);
        mii.fMask = MIIM_FTYPE | MIIM_STRING | MIIM_ID | MIIM_STATE;
        mii.fType = MFT_STRING;
        mii.wID = id;
        mii.fState = item.Enabled ? MFS_ENABLED : MFS_GRAYED;
        mii.dwTypeData = text.data();
        // Owned here until the menu takes it.
        oxm::win32::UniqueHmenu sub;
        if (item.Count() > 0) {
            sub.reset(CreatePopupMenu());
            AppendItems(sub.get(), item, firstId, next, withImages);
            mii.fMask |= MIIM_SUBMENU;
            mii.hSubMenu = sub.get();
        }
        if (withImages && TPopupMenu::HasImage(item)) {
            // The item's own position: its image may be looked up only when it is drawn.
            mii.fMask |= MIIM_BITMAP | MIIM_DATA;
            mii.hbmpItem = HBMMENU_CALLBACK;
            mii.dwItemData = static_cast<ULONG_PTR>(position) + 1;
        }
        if (InsertMenuItemW(menu, GetMenuItemCount(menu), TRUE, &mii)) sub.release();
    }
}
}  // namespace

oxm::win32::UniqueHmenu BuildMenu(TMenuItem& root, bool popup, UINT firstId, bool withImages) {
    oxm::win32::UniqueHmenu menu(popup ? CreatePopupMenu() : CreateMenu());
    UINT next = 0;
    if (menu) AppendItems(menu.get(), root, firstId, next, withImages);
    return menu;
}

int Win32Menu::Track(TPopupMenu& menu, int x, int y) {
    constexpr UINT kFirstId = 1;
    EnsureCommonControls();
    oxm::win32::UniqueHmenu owned = BuildMenu(menu.Items, true, kFirstId, menu.Images != nullptr);
    HMENU handle = owned.get();
    // Images share the check mark's column, so every item is measured with the same margin.
    MENUINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = MIM_STYLE;
    info.dwStyle = MNS_CHECKORBMP;
    SetMenuInfo(handle, &info);
    HWND owner = app_.Hwnd();
    TPopupMenu* outer = std::exchange(menu_, &menu);
    HMENU outerHandle = std::exchange(current_, handle);
    // The menu only closes on a click elsewhere when its owner is in the foreground.
    SetForegroundWindow(owner);
    const UINT flags = TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY |
                       (GetSystemMetrics(SM_MENUDROPALIGNMENT) ? TPM_RIGHTALIGN : TPM_LEFTALIGN);
    const bool outerChecking = std::exchange(checking_, false);
    const int chosen = static_cast<int>(TrackPopupMenuEx(handle, flags, x, y, owner, nullptr));
    KillTimer(owner, kImageCheckTimer);
    checking_ = outerChecking;
    PostMessageW(owner, WM_NULL, 0, 0);
    // The menu's own loop may have taken a quit asked for while it was open (the session
    // ending): ask again, so the program still ends.
    if (Application().Terminated()) PostQuitMessage(0);
    menu_ = outer;
    current_ = outerHandle;
    return chosen >= static_cast<int>(kFirstId) ? chosen - static_cast<int>(kFirstId) : -1;
}

bool Win32Menu::Measure(MEASUREITEMSTRUCT* mis) {
    if (mis->CtlType != ODT_MENU || !menu_) return false;
    const int size = MulDiv(16, static_cast<int>(app_.Dpi()), 96);
    mis->itemWidth = static_cast<UINT>(size);
    mis->itemHeight = static_cast<UINT>(size);
    return true;
}

void Win32Menu::Idle(WPARAM source) {
    if (source != MSGF_MENU || !menu_ || checking_ || !menu_->ImagesToCheck()) return;
    checking_ = true;
    SetTimer(app_.Hwnd(), kImageCheckTimer, kImageCheckDelayMs, nullptr);
}

void Win32Menu::CheckNextImage() {
    if (!menu_ || !menu_->ImagesToCheck()) {
        KillTimer(app_.Hwnd(), kImageCheckTimer);
        return;
    }
    SetTimer(app_.Hwnd(), kImageCheckTimer, USER_TIMER_MINIMUM, nullptr);
    if (!menu_->RefreshImage()) return;
    // Every open menu window of this thread: the one menu and any submenu shown.
    for (HWND w = FindWindowExW(nullptr, nullptr, L"#32768", nullptr); w;
         w = FindWindowExW(nullptr, w, L"#32768", nullptr))
        if (IsWindowVisible(w) && GetWindowThreadProcessId(w, nullptr) == GetCurrentThreadId())
            InvalidateRect(w, nullptr, FALSE);
}

bool Win32Menu::Draw(DRAWITEMSTRUCT* dis) {
    if (dis->CtlType != ODT_MENU || !menu_ || !menu_->Images || dis->itemData == 0) return false;
    // Every image list of the Win32 layer has a Win32ImageList for its peer.
    auto* peer = static_cast<Win32ImageList*>(menu_->Images->Peer);
    if (!peer) return false;
    TMenuItem* item = menu_->ItemAt(static_cast<int>(dis->itemData) - 1);
    const int index = item ? menu_->ImageOf(*item) : -1;
    if (index < 0) return true;
    const int size = peer->Size();
    const int x = dis->rcItem.left;
    const int y = dis->rcItem.top + (dis->rcItem.bottom - dis->rcItem.top - size) / 2;
    // An icon drawn through the image list keeps its transparency on every system, where a
    // 32-bit menu bitmap loses it on some. Taken out as an icon rather than drawn with
    // ImageList_Draw: under Wine that blends the icon's edges differently.
    if (HICON icon = peer->DrawnIcon(index))
        DrawIconEx(dis->hDC, x, y, icon, size, size, 0, nullptr, DI_NORMAL);
    return true;
}

}  // namespace oxm::ui::win32

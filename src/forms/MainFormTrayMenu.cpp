// The tray icon and its menu: the window lists and the toggles.
#include "forms/MainForm.h"

#include <string>
#include <utility>
#include <vector>
#include "engine/HidingEngine.h"
#include "engine/WindowCatalogue.h"
#include "engine/WindowMarks.h"
#include "engine/WindowTrayIcons.h"
#include "forms/MenuCommands.h"
#include "platform/Platform.h"
#include "settings/AppSettings.h"
#include "settings/AppTexts.h"
#include "settings/HotKeyTable.h"
#include "settings/RegistryStore.h"
#include "ui/Application.h"
#include "forms/MainFormParts.h"

namespace oxm {

using mainform::DecimalText;
using mainform::kWindowItemTag;
using mainform::ParseDecimal;
using ui::kWarningBoxFlags;

// ---- per-window icons ----------------------------------------------------------------------

void TFrmOxmereMain::WMWindowTrayIcon(std::uint64_t wParam, std::int64_t lParam) {
    HandleWindowTrayIcon(Handle(), wParam, lParam);
}

void TFrmOxmereMain::HideRefused(const Text& title) {
    const Text text = title + MsgHigherRights;
    if (TrayIcon1.ShowBalloonHint(TrayIcon1.Hint, text)) return;
    ui::Application().MessageBox(text, WarnningCaption, kWarningBoxFlags);
}

// ---- tray icon and menu --------------------------------------------------------------------

void TFrmOxmereMain::pmnuTrayPopup() {
    RefreshVisibleWindows();
    RemoveWindowItems();
    // The images of windows gone since pile up in the list: past a bound it starts afresh.
    const auto listed = static_cast<std::size_t>(VisibleWindows.Count() + HiddenWindows.Count());
    if (static_cast<std::size_t>(imglistWindowsIcon.Count()) > 2 * listed + 64) {
        imglistWindowsIcon.Clear();
        knownImages_.clear();
    }
    AddWindowItems(VisibleWindows, PmnuVisibledWindows, &TFrmOxmereMain::VisibleWindowItemClick);
    AddWindowItems(HiddenWindows, PmnuInvisibledWindows, &TFrmOxmereMain::HiddenWindowItemClick);
}

// Keeps what the items showed, an image or none found, for the next opening.
void TFrmOxmereMain::RemoveWindowItems() {
    ui::TMenuItem& items = pmnuTray.Items;
    std::vector<std::pair<WinHandle, int>> shown;
    for (int i = items.Count() - 1; i >= 0; --i) {
        const ui::TMenuItem& item = items.Items(i);
        if (item.Tag != kWindowItemTag) continue;
        if (item.ImageIndex >= 0 || item.NoImage)
            shown.emplace_back(ParseDecimal(item.Hint), item.ImageIndex);
        items.Delete(i);
    }
    knownImages_ = std::move(shown);
    nextKnown_ = 0;
}

// The image the window's item showed at the last opening (-1: none was found), or
// kUnknownImage. The windows come back in nearly the order they were kept in, so the search
// goes on from the last one found.
int TFrmOxmereMain::KnownImage(WinHandle window) {
    const std::size_t n = knownImages_.size();
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t i = (nextKnown_ + k) % n;
        if (knownImages_[i].first == window) {
            nextKnown_ = i + 1;
            return knownImages_[i].second;
        }
    }
    return kUnknownImage;
}

void TFrmOxmereMain::AddWindowItems(const TWindowsList& list, ui::TMenuItem* header,
                                    void (TFrmOxmereMain::*handler)(ui::TMenuItem&)) {
    ui::TMenuItem& items = pmnuTray.Items;
    // Each item goes in right under the header: the section lists its catalogue in reverse.
    const int at = items.IndexOf(header) + 1;
    for (int i = 0; i < list.Count(); ++i) {
        const TQvWindow& record = list.Items(i);
        // A TAB would start the item's shortcut column, a line break would split the item.
        Text caption = record.Caption;
        for (char16_t& ch : caption)
            if (ch < u' ') ch = u' ';
        auto item = std::make_unique<ui::TMenuItem>("", caption);
        item->Literal = true;
        // Images go into the list when the menu first draws their item: a long menu draws
        // only the items on screen, and a window's icon may take a message to its program.
        if (record.IconDeferred)
            item->OnGetImage = [w = record.Handle] { return QueryWindowIcon(w); };
        else if (record.Icon != 0)
            item->OnGetImage = [icon = record.Icon] { return icon; };
        // A window shown at the last opening: its image, or none when none was found, is
        // drawn at once; the look-up (messages to its program) waits until the menu is on
        // screen.
        if (item->OnGetImage) {
            const int known = KnownImage(record.Handle);
            item->ImageToCheck = known != kUnknownImage;
            item->ImageIndex = item->ImageToCheck ? known : -1;
            item->NoImage = item->ImageToCheck && known < 0;
        }
        item->Tag = kWindowItemTag;
        item->Hint = DecimalText(record.Handle);
        item->OnClick = [this, handler](ui::TMenuItem& sender) { (this->*handler)(sender); };
        items.Insert(at, std::move(item));
    }
}

void TFrmOxmereMain::VisibleWindowItemClick(ui::TMenuItem& sender) {
    HideWindow(ParseDecimal(sender.Hint), true);
}

void TFrmOxmereMain::HiddenWindowItemClick(ui::TMenuItem& sender) {
    const WinHandle w = ParseDecimal(sender.Hint);
    menuActivatedWindow_ = true;
    RestoreWindowFromTray(w, Handle());
    // A window held twice is listed twice: one click forgets both.
    ForgetHiddenWindow(w);
}

// A toggle item's Tag is its state: 1, the next click hides; 0, it shows. The state flips
// whatever the action found; any other Tag does nothing.
void TFrmOxmereMain::Toggle(ui::TMenuItem& sender, const std::function<void(bool shown)>& act) {
    if (sender.Tag == 1) {
        act(false);
        sender.Tag = 0;
    } else if (sender.Tag == 0) {
        act(true);
        sender.Tag = 1;
    }
}

void TFrmOxmereMain::HideAllWindows1Click(ui::TMenuItem& sender) {
    Toggle(sender, [](bool shown) { shown ? RestoreAllHiddenWindows() : HideAllVisibleWindows(); });
}

void TFrmOxmereMain::HideDesktopIcons1Click(ui::TMenuItem& sender) {
    Toggle(sender, [](bool shown) { SetShellWindowShown(shown, u"Progman"); });
}

void TFrmOxmereMain::HideTaskBar1Click(ui::TMenuItem& sender) {
    Toggle(sender, [](bool shown) { SetShellWindowShown(shown, u"Shell_TrayWnd"); });
}

void TFrmOxmereMain::BringUp() {
    if (Peer && !Peer->IsVisible()) {
        menuActivatedWindow_ = true;
        Peer->ShowForm();
    }
}

void TFrmOxmereMain::Donothing1Click() { BringUp(); }

void TFrmOxmereMain::FindWindow1Click() {
    menuActivatedWindow_ = true;
    Finder.Open(menuBefore_, Handle());
}
void TFrmOxmereMain::TrayIcon1DblClick() { BringUp(); }

}  // namespace oxm

#pragma once
// The main window's controls: the peer that mirrors a component on its control, and the
// panels and pages that hold them. Shared by the window and the code that builds its controls.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>

#include "forms/win32/MainWindow.h"
#include "hotkeys/ShortCut.h"
#include "platform/win32/Convert.h"

namespace oxm::win32 {

template <typename T>
bool Is(const ui::TControl* c) {
    return ui::ComponentCast<T>(c) != nullptr;
}

// Mirrors a component's state on its control.
class MainWindow::ControlPeer : public ui::ControlPeer {
  public:
    // `window` lays out a list's columns once its rows have changed.
    ControlPeer(HWND hwnd, MainWindow* window) : hwnd_(hwnd), window_(window) {}
    void Sync(ui::TControl& c, ui::Prop what) override {
        switch (what) {
            case ui::Prop::Caption:
                if (Is<ui::TStatusBar>(&c))
                    SendMessageW(hwnd_, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(W(c.Caption())));
                else
                    SetWindowTextW(hwnd_, W(c.Caption()));
                break;
            case ui::Prop::Enabled:
                // A button that disables itself ("Remove" of the last rule) hands the focus on
                // rather than leave the window with none.
                if (!c.Enabled() && GetFocus() == hwnd_) {
                    HWND root = GetAncestor(hwnd_, GA_ROOT);
                    HWND next = GetNextDlgTabItem(root, hwnd_, TRUE);
                    SetFocus(next && next != hwnd_ ? next : root);
                }
                EnableWindow(hwnd_, c.Enabled());
                break;
            case ui::Prop::Visible:
                ShowWindow(hwnd_, c.Visible() ? SW_SHOWNA : SW_HIDE);
                break;
            case ui::Prop::Checked:
                SendMessageW(hwnd_, BM_SETCHECK,
                             static_cast<ui::TCheckBox&>(c).Checked() ? BST_CHECKED : BST_UNCHECKED,
                             0);
                break;
            case ui::Prop::Value:
                SendMessageW(hwnd_, HKM_SETHOTKEY,
                             ShortCutToHotKeyRaw(static_cast<ui::THotKey&>(c).Code()), 0);
                break;
            case ui::Prop::Bounds:
                break;  // the window lays its controls out itself
            case ui::Prop::Items:
                SyncRows(static_cast<ui::TListView&>(c));
                break;
        }
    }
    // Each column as wide as its header and its widest entry, whatever the font and DPI, as far
    // as the list has room: then the widest give way until every column shows, none narrower
    // than its caption needs, and the cells cut short end in an ellipsis.
    // `entries` gets each column's width for its entries whole (at most kMostColumns).
    static constexpr int kMostColumns = 8;
    static void FitColumns(HWND list, LRESULT* entries) {
        HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
        constexpr int kMost = kMostColumns;
        const int count =
            header ? std::min(kMost, static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)))
                   : 0;
        LRESULT want[kMost] = {}, least[kMost] = {};
        bool placed[kMost] = {};
        LRESULT total = 0;
        for (int i = 0; i < count; ++i) {
            SendMessageW(list, LVM_SETCOLUMNWIDTH, i, LVSCW_AUTOSIZE);
            entries[i] = SendMessageW(list, LVM_GETCOLUMNWIDTH, i, 0);
            SendMessageW(list, LVM_SETCOLUMNWIDTH, i, LVSCW_AUTOSIZE_USEHEADER);
            const LRESULT caption = SendMessageW(list, LVM_GETCOLUMNWIDTH, i, 0);
            // The last column's header width is all the room left, not what its caption needs;
            // Wine's takes the entries in as well. The caption alone is what may not be cut.
            least[i] = HeaderTextWidth(list, header, i);
            want[i] = std::max({entries[i], i + 1 < count ? caption : 0, least[i]});
            total += want[i];
        }
        RECT client{};
        GetClientRect(list, &client);
        LRESULT room = client.right;
        // Short of room, the narrowest first: each takes what it wants up to an even share of
        // what is left.
        for (int left = count; total > room && room > 0 && left > 0; --left) {
            int i = -1;
            for (int j = 0; j < count; ++j)
                if (!placed[j] && (i < 0 || want[j] < want[i])) i = j;
            placed[i] = true;
            want[i] = std::max(least[i], std::min(want[i], room / left));
            room -= want[i];
        }
        for (int i = 0; i < count; ++i) SendMessageW(list, LVM_SETCOLUMNWIDTH, i, want[i]);
    }
    // What the header needs to draw a column's caption whole: the text and the margin the
    // header control keeps on each side (three edges). Wine's LVSCW_AUTOSIZE_USEHEADER leaves
    // that margin out and the caption ends in an ellipsis.
    static LRESULT HeaderTextWidth(HWND list, HWND header, int column) {
        wchar_t text[128] = {};
        HDITEMW item{};
        item.mask = HDI_TEXT;
        item.pszText = text;
        item.cchTextMax = 128;
        if (!SendMessageW(header, HDM_GETITEMW, column, reinterpret_cast<LPARAM>(&item))) return 0;
        const LRESULT textWidth =
            SendMessageW(list, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(text));
        const UINT dpi = GetDpiForWindow(list);
        return textWidth + 2 * 3 * GetSystemMetricsForDpi(SM_CXEDGE, dpi ? dpi : 96) + 2;
    }
    std::uint16_t ReadHotKey() override {
        return HotKeyRawToShortCut(
            static_cast<std::uint16_t>(SendMessageW(hwnd_, HKM_GETHOTKEY, 0, 0)));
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
            SendMessageW(hwnd_, LVM_SETITEMSTATE, list.Selected(),
                         reinterpret_cast<LPARAM>(&state));
        }
        window_->FitList(hwnd_);
    }
    HWND hwnd_;
    MainWindow* window_;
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

}  // namespace oxm::win32

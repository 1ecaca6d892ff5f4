/*
 * Shows a modal window that edits one hide rule, built by hand from the kItems table rather than
 * from a dialog resource. The TRuleDialog model holds the rule's fields. ShowFields copies them
 * into the controls and ReadFields copies the controls back, and Pick and Ok each read the fields
 * first, so the model decides on what the user typed. Layout turns the table's dialog units into
 * pixels from the font's metrics, both at creation and on each DPI change. Run loops until done_
 * is set by OK, Cancel or closing, and ShowRuleDialog copies the model's result into the caller's
 * rule only when accepted_ is set.
 */
#include "forms/win32/RuleDialog.h"

#include <string>
#include <vector>

#include "forms/RulesPage.h"
#include "hotkeys/ShortCut.h"
#include "platform/Error.h"
#include "platform/win32/Convert.h"
#include "platform/win32/Handles.h"
#include "settings/RulesStore.h"
#include "ui/Application.h"
#include "ui/win32/BaseWindow.h"
#include "ui/win32/CommonControls.h"
#include "ui/win32/Menus.h"

namespace oxm::win32 {

namespace {
constexpr WORD kProgram = 101, kTitle = 102, kAction = 103, kPick = 104, kWhen = 105, kHotKey = 106;
constexpr WORD kProgramLabel = 201, kTitleLabel = 202, kActionLabel = 203, kWhenLabel = 204,
               kHotKeyLabel = 205, kNote = 206;
// Menu ids for picked windows start here because TrackPopupMenuEx with TPM_RETURNCMD returns 0
// when nothing was chosen; id 1 is entry 0 of the pick list.
constexpr UINT kFirstPick = 1;

// The layout in dialog units of its 8-point Tahoma, as a dialog template would give it.
struct Item {
    WORD id;
    const wchar_t* cls;
    const char16_t* text;
    DWORD style;
    // Position and size in dialog units: x and cx in quarters of the average character width, y
    // and cy in eighths of the font height, as Layout's x and y helpers apply them.
    short x, y, cx, cy;
};
// The client area in dialog units; Layout adds the frame to get the window's outer size.
constexpr short kClientWidth = 220, kClientHeight = 138;
constexpr DWORD kLabel = SS_LEFT, kEdit = WS_TABSTOP | ES_AUTOHSCROLL,
                kList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
// In tab order: a label's underlined letter moves the focus to the control after it.
const Item kItems[] = {
    {kProgramLabel, L"STATIC", TRuleDialog::ProgramLabel, kLabel, 7, 9, 60, 8},
    {kProgram, L"EDIT", u"", kEdit, 70, 7, 143, 12},
    {kTitleLabel, L"STATIC", TRuleDialog::TitleLabel, kLabel, 7, 27, 60, 8},
    {kTitle, L"EDIT", u"", kEdit, 70, 25, 143, 12},
    {kActionLabel, L"STATIC", TRuleDialog::ActionLabel, kLabel, 7, 45, 60, 8},
    {kAction, L"COMBOBOX", u"", kList, 70, 43, 143, 60},
    {kWhenLabel, L"STATIC", TRuleDialog::WhenLabel, kLabel, 7, 63, 60, 8},
    {kWhen, L"COMBOBOX", u"", kList, 70, 61, 143, 60},
    {kHotKeyLabel, L"STATIC", TRuleDialog::HotKeyLabel, kLabel, 7, 81, 60, 8},
    {kHotKey, HOTKEY_CLASSW, u"", WS_TABSTOP | WS_BORDER, 70, 79, 143, 12},
    {kNote, L"STATIC", TRuleDialog::CloseNote, kLabel, 7, 97, 206, 16},
    {kPick, L"BUTTON", TRuleDialog::PickCaption, BS_PUSHBUTTON | WS_TABSTOP, 7, 117, 70, 14},
    {IDOK, L"BUTTON", TRuleDialog::OkCaption, BS_DEFPUSHBUTTON | WS_TABSTOP, 109, 117, 50, 14},
    {IDCANCEL, L"BUTTON", TRuleDialog::CancelCaption, BS_PUSHBUTTON | WS_TABSTOP, 163, 117, 50, 14},
};

// Owns the model it edits and the font its controls draw with, and cannot be copied.
class RuleDialogWindow : public ui::win32::BaseWindow {
  public:
    explicit RuleDialogWindow(HWND owner, const HideRule& rule) : owner_(owner), model_(rule) {}
    RuleDialogWindow(const RuleDialogWindow&) = delete;
    RuleDialogWindow& operator=(const RuleDialogWindow&) = delete;

    // Throws AppError when the dialog cannot be made.
    void Create();
    // True for OK.
    bool Run();
    TRuleDialog& Model() { return model_; }

  protected:
    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;

  private:
    HWND Control(WORD id) const { return GetDlgItem(hwnd_, id); }
    Text ControlText(WORD id) const;
    void Layout(const RECT* suggested);
    void ReadFields();
    void ShowFields();
    void Pick();
    void Ok();

    HWND owner_;
    TRuleDialog model_;
    UniqueHfont font_;
    // Set by an accepted OK, by Cancel and by WM_CLOSE; Run's modal loop ends once it is true, and
    // accepted_ tells which way it ended.
    bool done_ = false;
    bool accepted_ = false;
};

void RuleDialogWindow::Create() {
    Register(kRuleDialogClassName);
    // Made at 1 by 1 pixels at the origin; Layout sizes and places it once the controls exist.
    BaseWindow::Create(kRuleDialogClassName, W(Text(TRuleDialog::Caption)),
                       WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN,
                       WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, 0, 0, 1, 1, owner_, nullptr);
    for (const Item& item : kItems) {
        // Each control starts with no size. Only edit boxes get the sunken client edge, and the
        // table's id becomes the control id through the HMENU argument.
        HWND c = CreateWindowExW(item.cls == std::wstring(L"EDIT") ? WS_EX_CLIENTEDGE : 0, item.cls,
                                 W(Text(item.text)), item.style | WS_CHILD | WS_VISIBLE, 0, 0, 0, 0,
                                 hwnd_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(item.id)),
                                 GetModuleHandleW(nullptr), nullptr);
        // Creation stops at the first control that cannot be made, and the error names its window
        // class.
        if (!c) throw AppError(FormatMessageText(ui::MsgCreateWindowFailed, FromW(item.cls)));
    }
    // Caps typed text at the rule store's limits for program and title.
    SendMessageW(Control(kProgram), EM_LIMITTEXT, kMaxRuleProgram, 0);
    SendMessageW(Control(kTitle), EM_LIMITTEXT, kMaxRuleTitle, 0);
    for (const Text& action : TRuleDialog::Actions())
        SendMessageW(Control(kAction), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(W(action)));
    // One entry per value from kWhenAppears to kWhenClosed, so a list index is that value's offset
    // from kWhenAppears.
    for (std::uint32_t when = kWhenAppears; when <= kWhenClosed; ++when)
        SendMessageW(Control(kWhen), CB_ADDSTRING, 0,
                     reinterpret_cast<LPARAM>(W(Text(TRulesPage::WhenText(when)))));
    // The settings page's rules: no modifier, or Shift alone, is replaced by the key alone.
    SendMessageW(Control(kHotKey), HKM_SETRULES, HKCOMB_NONE | HKCOMB_S, MAKELPARAM(0, 0));
    // The lists are filled before ShowFields so CB_SETCURSEL finds the model's indexes; Layout
    // then sets the font, the sizes and the centred position.
    ShowFields();
    Layout(nullptr);
}

// Dialog units to pixels through the font's average character, as the dialog manager does.
void RuleDialogWindow::Layout(const RECT* suggested) {
    UINT dpi = GetDpiForWindow(hwnd_);
    if (dpi == 0) dpi = 96;
    // The old font goes only once the controls have the new one.
    UniqueHfont font(CreateFontW(-MulDiv(8, static_cast<int>(dpi), 72), 0, 0, 0, FW_NORMAL, FALSE,
                                 FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                 CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS,
                                 L"Tahoma"));
    // Fallback bases, used when the metrics below cannot be read.
    int baseX = 6, baseY = 13;
    {
        WindowDc window(hwnd_);
        SelectedObject selected(window.get(), font.get());
        TEXTMETRICW tm{};
        SIZE size{};
        static constexpr wchar_t kAlphabet[] =
            L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
        if (GetTextMetricsW(window.get(), &tm) &&
            GetTextExtentPoint32W(window.get(), kAlphabet, 52, &size)) {
            // The average width of the 52 letters, rounded: an extent of 338 gives (338 / 26 + 1)
            // / 2 = 7, where 338 / 52 is 6.5.
            baseX = (size.cx / 26 + 1) / 2;
            baseY = tm.tmHeight;
        }
    }
    // With baseX 7 and baseY 14, the program box at x 70 and width 143 lands at MulDiv(70, 7, 4) =
    // 123 pixels and is 250 wide, and y 7 becomes MulDiv(7, 14, 8) = 12.
    auto x = [&](int du) { return MulDiv(du, baseX, 4); };
    auto y = [&](int du) { return MulDiv(du, baseY, 8); };
    for (const Item& item : kItems) {
        HWND c = Control(item.id);
        SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), FALSE);
        SetWindowPos(c, nullptr, x(item.x), y(item.y), x(item.cx), y(item.cy),
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    font_ = std::move(font);
    const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_STYLE));
    const DWORD exStyle = static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_EXSTYLE));
    RECT r{0, 0, x(kClientWidth), y(kClientHeight)};
    // Adds the caption and frame for this style and DPI, so w and h are the outer size.
    AdjustWindowRectExForDpi(&r, style, FALSE, exStyle, dpi);
    const int w = r.right - r.left, h = r.bottom - r.top;
    int left, top;
    // On a DPI change only the corner of the suggested rectangle is kept, because the size comes
    // from the new metrics.
    if (suggested) {
        left = suggested->left;
        top = suggested->top;
    } else {
        // Centred over the owner, as DS_CENTER would.
        RECT over{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        // A hidden or absent owner leaves the primary screen: on 1920 by 1080, a 400 by 300 window
        // gets left (1920 - 400) / 2 = 760 and top 390.
        if (owner_ && IsWindowVisible(owner_)) GetWindowRect(owner_, &over);
        left = over.left + (over.right - over.left - w) / 2;
        top = over.top + (over.bottom - over.top - h) / 2;
    }
    SetWindowPos(hwnd_, nullptr, left, top, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
    // Repaints everything, because the controls have moved and changed font.
    InvalidateRect(hwnd_, nullptr, TRUE);
}

Text RuleDialogWindow::ControlText(WORD id) const {
    HWND item = Control(id);
    const int length = GetWindowTextLengthW(item);
    // Sized one character longer than the text for the terminator that GetWindowTextW writes, then
    // cut to the count it actually copied, which is 0 on failure.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(item, text.data(), length + 1)));
    return FromW(text);
}

void RuleDialogWindow::ShowFields() {
    SetWindowTextW(Control(kProgram), W(model_.Program));
    SetWindowTextW(Control(kTitle), W(model_.Title));
    SendMessageW(Control(kAction), CB_SETCURSEL, static_cast<WPARAM>(model_.ActionIndex), 0);
    SendMessageW(Control(kWhen), CB_SETCURSEL, static_cast<WPARAM>(model_.WhenIndex), 0);
    SendMessageW(Control(kHotKey), HKM_SETHOTKEY, ShortCutToHotKeyRaw(model_.HotKey), 0);
}

void RuleDialogWindow::ReadFields() {
    model_.Program = ControlText(kProgram);
    model_.Title = ControlText(kTitle);
    const LRESULT action = SendMessageW(Control(kAction), CB_GETCURSEL, 0, 0);
    // No selection (CB_ERR) is read as index 0; the same holds for the When list below.
    model_.ActionIndex = action == CB_ERR ? 0 : static_cast<int>(action);
    const LRESULT when = SendMessageW(Control(kWhen), CB_GETCURSEL, 0, 0);
    model_.WhenIndex = when == CB_ERR ? 0 : static_cast<int>(when);
    model_.HotKey = HotKeyRawToShortCut(
        static_cast<std::uint16_t>(SendMessageW(Control(kHotKey), HKM_GETHOTKEY, 0, 0)));
}

void RuleDialogWindow::Pick() {
    // Reads the fields first so the model works from what is typed. Each window becomes a menu
    // item with id kFirstPick plus its index, and its label passes through LiteralMenuText.
    ReadFields();
    const std::vector<PickableWindow>& windows = model_.LoadPickList();
    UniqueHmenu menu(CreatePopupMenu());
    if (!menu) return;
    for (std::size_t i = 0; i < windows.size(); ++i)
        AppendMenuW(menu.get(), MF_STRING, kFirstPick + i,
                    ui::win32::LiteralMenuText(TRuleDialog::PickLabel(windows[i])).c_str());
    // With no windows the menu still shows one greyed item, so it is never empty, and that item
    // cannot be chosen.
    if (windows.empty())
        AppendMenuW(menu.get(), MF_STRING | MF_GRAYED, 0, W(Text(TRuleDialog::NoWindows)));
    RECT r;
    GetWindowRect(Control(kPick), &r);
    // TPM_RETURNCMD returns the chosen id instead of posting WM_COMMAND, and TPM_NONOTIFY keeps
    // the menu's notifications from this window. The menu opens below the Pick button's left edge.
    const UINT chosen = static_cast<UINT>(
        TrackPopupMenuEx(menu.get(), TPM_RETURNCMD | TPM_NONOTIFY | TPM_LEFTALIGN | TPM_TOPALIGN,
                         r.left, r.bottom, hwnd_, nullptr));
    // A cancelled menu returns 0 and fails the first test. A chosen id maps back to its list
    // index, and the fields are refreshed only when the model took that window.
    if (chosen >= kFirstPick && model_.PickWindow(chosen - kFirstPick)) {
        ShowFields();
        // Picked, the rule is ready: Enter takes it, not another pick.
        SetFocus(Control(IDOK));
    }
}

void RuleDialogWindow::Ok() {
    ReadFields();
    // Only an accepted rule ends the dialog; a refused one leaves it open with the focus back on
    // the program box.
    if (model_.Accept()) {
        accepted_ = true;
        done_ = true;
    } else if (hwnd_) {
        SetFocus(Control(kProgram));
    }
}

LRESULT RuleDialogWindow::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        // Tells the dialog keyboard handling that IDOK is the default push button.
        case DM_GETDEFID:
            return MAKELRESULT(IDOK, DC_HASDEFID);
        case WM_COMMAND:
            // The button and Enter come as IDOK, Esc as IDCANCEL.
            switch (LOWORD(wp)) {
                case IDOK:
                    Ok();
                    return 0;
                case IDCANCEL:
                    done_ = true;
                    return 0;
                // The Pick button acts only on a click notification; its other notifications are
                // swallowed.
                case kPick:
                    if (HIWORD(wp) == BN_CLICKED) Pick();
                    return 0;
                default:
                    break;
            }
            // Commands from other controls fall through to BaseWindow.
            break;
        // Closing from the caption or the system menu counts as Cancel, leaving accepted_ false;
        // the window is not destroyed here.
        case WM_CLOSE:
            done_ = true;
            return 0;
        case WM_DPICHANGED:
            // lp points to the rectangle Windows suggests for the new DPI.
            Layout(reinterpret_cast<const RECT*>(lp));
            return 0;
        default:
            break;
    }
    return BaseWindow::HandleMessage(msg, wp, lp);
}

bool RuleDialogWindow::Run() {
    ShowWindow(hwnd_, SW_SHOWNORMAL);
    // The first box takes the focus with its text selected, as a dialog's first control does.
    SetFocus(Control(kProgram));
    SendMessageW(Control(kProgram), EM_SETSEL, 0, -1);
    // Runs until done_ turns true; the result is whatever Ok left in accepted_.
    RunModal(owner_, [this] { return done_; });
    return accepted_;
}

}  // namespace

bool ShowRuleDialog(HWND owner, HideRule& rule) {
    ui::win32::EnsureCommonControls();
    // The dialog edits its model's copy, so the caller's rule changes only on OK, and an AppError
    // from Create passes on to the caller.
    RuleDialogWindow dialog(owner, rule);
    dialog.Create();
    if (!dialog.Run()) return false;
    rule = dialog.Model().Result();
    return true;
}

TRuleDialog* RuleDialogModelOf(HWND dialog) {
    wchar_t cls[64] = {};
    // A null handle, another class, or a class name longer than the buffer (cut short, so it fails
    // wcscmp) all give nullptr.
    if (!dialog || !GetClassNameW(dialog, cls, 64) || wcscmp(cls, kRuleDialogClassName) != 0)
        return nullptr;
    if (reinterpret_cast<WNDPROC>(GetWindowLongPtrW(dialog, GWLP_WNDPROC)) !=
        &ui::win32::BaseWindow::Procedure)
        return nullptr;
    // The class and the procedure say it is ours, and only RuleDialogWindow registers that class.
    auto* self = static_cast<RuleDialogWindow*>(
        reinterpret_cast<ui::win32::BaseWindow*>(GetWindowLongPtrW(dialog, GWLP_USERDATA)));
    // A window whose object pointer is not yet stored in GWLP_USERDATA gives nullptr.
    return self ? &self->Model() : nullptr;
}

}  // namespace oxm::win32

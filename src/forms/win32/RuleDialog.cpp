#include "forms/win32/RuleDialog.h"

#include <string>
#include <vector>

#include "forms/RulesPage.h"
#include "platform/win32/Convert.h"
#include "settings/RulesStore.h"
#include "ui/Application.h"
#include "ui/win32/Menus.h"

namespace oxm::win32 {

namespace {
constexpr WORD kProgram = 101, kTitle = 102, kAction = 103, kPick = 104;
constexpr UINT kFirstPick = 1;

// A dialog template built in memory: no resource to keep in step with the code.
class Template {
public:
    Template(const wchar_t* caption, short cx, short cy) {
        Dword(DS_SETFONT | DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU);
        Dword(0);
        count_ = words_.size();
        words_.push_back(0);  // items, counted as they are added
        Short(0), Short(0), Short(cx), Short(cy);
        words_.push_back(0);  // no menu
        words_.push_back(0);  // the standard dialog class
        String(caption);
        words_.push_back(8);
        String(L"Tahoma");
    }
    void Item(WORD id, WORD atom, const wchar_t* text, DWORD style, short x, short y, short cx, short cy) {
        if (words_.size() % 2) words_.push_back(0);  // items start on a DWORD
        Dword(style | WS_CHILD | WS_VISIBLE);
        Dword(0);
        Short(x), Short(y), Short(cx), Short(cy);
        words_.push_back(id);
        words_.push_back(0xFFFF);
        words_.push_back(atom);
        String(text);
        words_.push_back(0);  // no creation data
        ++words_[count_];
    }
    const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

private:
    void Dword(DWORD v) {
        words_.push_back(LOWORD(v));
        words_.push_back(HIWORD(v));
    }
    void Short(short v) { words_.push_back(static_cast<WORD>(v)); }
    void String(const wchar_t* s) {
        for (; *s; ++s) words_.push_back(static_cast<WORD>(*s));
        words_.push_back(0);
    }
    std::vector<WORD> words_;
    std::size_t count_ = 0;
};

constexpr WORD kButtonAtom = 0x0080, kEditAtom = 0x0081, kStaticAtom = 0x0082, kComboAtom = 0x0085;

Text ItemText(HWND dialog, int id) {
    HWND item = GetDlgItem(dialog, id);
    const int length = GetWindowTextLengthW(item);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(item, text.data(), length + 1)));
    return FromW(text);
}

void Pick(HWND dialog) {
    const std::vector<PickableWindow> windows = TRulesPage::PickableWindows();
    HMENU menu = CreatePopupMenu();
    if (!menu) return;
    for (std::size_t i = 0; i < windows.size(); ++i) {
        Text label = windows[i].Title.substr(0, 60);
        if (!windows[i].Program.empty()) label += u"  (" + windows[i].Program + u")";
        AppendMenuW(menu, MF_STRING, kFirstPick + i, ui::win32::LiteralMenuText(label).c_str());
    }
    if (windows.empty()) AppendMenuW(menu, MF_STRING | MF_GRAYED, 0, L"(no windows)");
    RECT r;
    GetWindowRect(GetDlgItem(dialog, kPick), &r);
    const UINT chosen = static_cast<UINT>(TrackPopupMenuEx(
        menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_LEFTALIGN | TPM_TOPALIGN, r.left, r.bottom, dialog, nullptr));
    DestroyMenu(menu);
    if (chosen < kFirstPick || chosen - kFirstPick >= windows.size()) return;
    const PickableWindow& w = windows[chosen - kFirstPick];
    SetDlgItemTextW(dialog, kProgram, W(w.Program));
    SetDlgItemTextW(dialog, kTitle, W(w.Title.substr(0, kMaxRuleTitle)));
}

INT_PTR HandleDialogMessage(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
    auto* rule = reinterpret_cast<HideRule*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (msg) {
        case WM_INITDIALOG: {
            rule = reinterpret_cast<HideRule*>(lp);
            SetWindowLongPtrW(dialog, DWLP_USER, lp);
            SendDlgItemMessageW(dialog, kProgram, EM_LIMITTEXT, kMaxRuleProgram, 0);
            SendDlgItemMessageW(dialog, kTitle, EM_LIMITTEXT, kMaxRuleTitle, 0);
            SetDlgItemTextW(dialog, kProgram, W(rule->Program));
            SetDlgItemTextW(dialog, kTitle, W(rule->Title));
            for (std::uint32_t a : {kRuleHide, kRuleHideToTray})
                SendDlgItemMessageW(dialog, kAction, CB_ADDSTRING, 0,
                                    reinterpret_cast<LPARAM>(W(TRulesPage::ActionText(a))));
            SendDlgItemMessageW(dialog, kAction, CB_SETCURSEL, rule->Action == kRuleHideToTray ? 1 : 0, 0);
            return TRUE;  // the first control takes the focus
        }
        case WM_COMMAND:
            switch (LOWORD(wp)) {
                case IDOK: {
                    HideRule edited{ItemText(dialog, kProgram), ItemText(dialog, kTitle),
                                    SendDlgItemMessageW(dialog, kAction, CB_GETCURSEL, 0, 0) == 1
                                        ? kRuleHideToTray
                                        : kRuleHide};
                    if (!IsValidHideRule(edited)) {
                        MessageBoxW(dialog, L"Give a program file, a title text, or both.", L"Warnning",
                                    MB_OK | MB_ICONWARNING);
                        SetFocus(GetDlgItem(dialog, kProgram));
                        return TRUE;
                    }
                    *rule = edited;
                    EndDialog(dialog, IDOK);
                    return TRUE;
                }
                case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
                case kPick:
                    if (HIWORD(wp) == BN_CLICKED) Pick(dialog);
                    return TRUE;
            }
            break;
    }
    return FALSE;
}

INT_PTR CALLBACK Procedure(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
    INT_PTR result = FALSE;
    ui::Guarded([&] { result = HandleDialogMessage(dialog, msg, wp, lp); });
    return result;
}
}  // namespace

bool ShowRuleDialog(HWND owner, HideRule& rule) {
    Template t(L"Hide rule", 220, 94);
    const DWORD label = SS_LEFT, edit = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
    t.Item(0xFFFF, kStaticAtom, L"&Program file:", label, 7, 9, 60, 8);
    t.Item(kProgram, kEditAtom, L"", edit, 70, 7, 143, 12);
    t.Item(0xFFFF, kStaticAtom, L"&Title contains:", label, 7, 27, 60, 8);
    t.Item(kTitle, kEditAtom, L"", edit, 70, 25, 143, 12);
    t.Item(0xFFFF, kStaticAtom, L"&Action:", label, 7, 45, 60, 8);
    t.Item(kAction, kComboAtom, L"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 70, 43, 143, 60);
    t.Item(kPick, kButtonAtom, L"Pic&k window...", BS_PUSHBUTTON | WS_TABSTOP, 7, 73, 70, 14);
    t.Item(IDOK, kButtonAtom, L"OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 109, 73, 50, 14);
    t.Item(IDCANCEL, kButtonAtom, L"Cancel", BS_PUSHBUTTON | WS_TABSTOP, 163, 73, 50, 14);
    const INT_PTR result = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), t.Get(), owner, Procedure,
                                                   reinterpret_cast<LPARAM>(&rule));
    return result == IDOK;
}

}  // namespace oxm::win32

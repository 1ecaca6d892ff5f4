/*
 * Drives the tested program from outside through several groups of helpers: values under the
 * current user's registry (read, write, snapshot); top-level and child windows found by process
 * and class; keystrokes made with SendInput; message boxes answered; pop-up menus read; tray icons
 * probed; the screen captured; processes started and stopped. Nearly every wait goes through
 * WaitFor, which pumps this thread's sent messages while polling, so windows of the test process
 * keep answering while the tested program sends them messages. Oxmere wraps one launched process:
 * Start must find the main window before Exit or the menu helpers have a window to work on, and
 * Kill or the destructor releases the handle.
 */
#include "e2e/Harness.h"

#include <shellapi.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace e2e {

std::wstring ExeFolder() {
    wchar_t path[MAX_PATH * 2] = {};
    GetModuleFileNameW(nullptr, path, static_cast<DWORD>(std::size(path)));
    std::wstring p(path);
    // Keeps everything up to and including the last slash or backslash; with neither found, npos +
    // 1 wraps to 0 and the result is empty.
    return p.substr(0, p.find_last_of(L"\\/") + 1);
}

// The tested executable must sit in the same folder as this test program.
std::wstring OxmerePath() { return ExeFolder() + OXMERE_EXE_NAME; }

// ---- registry -------------------------------------------------------------------------------

void CleanRegistry() {
    // Each deletion's result is ignored, so an already missing key or value is not an error; the
    // Run value lives under another key and is removed on its own.
    RegDeleteTreeW(HKEY_CURRENT_USER, kSettingsKey);
    RegDeleteKeyW(HKEY_CURRENT_USER, kSettingsKey);
    DeleteValue(kRunKey, kRunValue);
}

void PrintTo(const RegValue& v, std::ostream* os) {
    *os << "type " << v.type << " [";
    // Bytes print as decimal numbers, so a failed comparison shows the raw data rather than
    // characters.
    for (BYTE b : v.data) *os << ' ' << static_cast<int>(b);
    *os << " ]";
}

std::optional<RegValue> ReadValue(const wchar_t* key, const wchar_t* name) {
    HKEY k;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, key, 0, KEY_READ, &k) != ERROR_SUCCESS)
        return std::nullopt;
    RegValue v;
    DWORD size = 0;
    // The first query passes no buffer and only learns the size; the second reads into a buffer of
    // that size, and the resize after it trims to what was actually written.
    LONG rc = RegQueryValueExW(k, name, nullptr, &v.type, nullptr, &size);
    if (rc == ERROR_SUCCESS) {
        v.data.resize(size);
        rc = RegQueryValueExW(k, name, nullptr, &v.type, v.data.data(), &size);
        v.data.resize(size);
    }
    RegCloseKey(k);
    // A missing value and a failed second read both give nullopt, and the key is closed before
    // either return.
    if (rc != ERROR_SUCCESS) return std::nullopt;
    return v;
}

RegSnapshot SnapshotSettings() {
    RegSnapshot snap;
    HKEY k;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &k) == ERROR_SUCCESS) {
        // Only names are enumerated here; each value is then read through ReadValue, which reopens
        // the key, and a value whose read fails is left out of the snapshot.
        for (DWORD i = 0;; ++i) {
            wchar_t name[256];
            DWORD len = 256;
            // A name longer than the 256-character buffer makes the call fail, which ends the loop
            // just as running out of values does.
            if (RegEnumValueW(k, i, name, &len, nullptr, nullptr, nullptr, nullptr) !=
                ERROR_SUCCESS)
                break;
            if (auto v = ReadValue(kSettingsKey, name)) snap[name] = *v;
        }
        RegCloseKey(k);
    }
    // The Run entry is stored under a prefixed name so that one map compares the state of both
    // keys; when it is absent it is simply not in the map.
    if (auto run = ReadValue(kRunKey, kRunValue)) snap[std::wstring(L"Run:") + kRunValue] = *run;
    return snap;
}

std::optional<DWORD> ReadDword(const wchar_t* name) {
    auto v = ReadValue(kSettingsKey, name);
    // Only exactly four bytes of type REG_DWORD are accepted, and memcpy copies them out of the
    // byte buffer without an aligned read.
    if (!v || v->type != REG_DWORD || v->data.size() != 4) return std::nullopt;
    DWORD d;
    memcpy(&d, v->data.data(), 4);
    return d;
}

std::optional<std::wstring> ReadString(const wchar_t* key, const wchar_t* name) {
    auto v = ReadValue(key, name);
    if (!v || v->type != REG_SZ) return std::nullopt;
    // The byte count is halved, so an odd trailing byte is dropped: the 6 bytes written for L"F9"
    // with its terminator give three characters, which the find below cuts to F9.
    std::wstring s(reinterpret_cast<const wchar_t*>(v->data.data()),
                   v->data.size() / sizeof(wchar_t));
    // Compare texts, not the stored terminator.
    if (const auto nul = s.find(L'\0'); nul != std::wstring::npos) s.resize(nul);
    return s;
}

void WriteValue(const wchar_t* key, const wchar_t* name, DWORD type, const void* data, DWORD size) {
    HKEY k;
    // Opens the key or creates it with any missing parents; if that fails, the write is skipped
    // without notice.
    if (RegCreateKeyExW(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k,
                        nullptr) != ERROR_SUCCESS)
        return;
    // size is in bytes and includes a string's terminator, as the 24 bytes for the 11-character
    // program name do.
    RegSetValueExW(k, name, 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(k);
}

void WriteDword(const wchar_t* name, DWORD value) {
    WriteValue(kSettingsKey, name, REG_DWORD, &value, sizeof(value));
}

void DeleteValue(const wchar_t* key, const wchar_t* name) {
    HKEY k;
    // A missing key makes this a no-op, just as a missing value does.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, key, 0, KEY_ALL_ACCESS, &k) != ERROR_SUCCESS) return;
    RegDeleteValueW(k, name);
    RegCloseKey(k);
}

// ---- windows --------------------------------------------------------------------------------

std::wstring WindowText(HWND w) {
    wchar_t buf[512] = {};
    // Longer titles are cut at 511 characters; the zeroed buffer keeps the result terminated, and
    // empty if the call fails.
    GetWindowTextW(w, buf, 511);
    return buf;
}

std::wstring ClassOf(HWND w) {
    wchar_t buf[256] = {};
    GetClassNameW(w, buf, 255);
    return buf;
}

std::vector<HWND> TopWindows(DWORD pid, const wchar_t* className) {
    // The context travels through LPARAM because the capture-less callback cannot reach local
    // variables.
    struct Ctx {
        DWORD pid;
        const wchar_t* cls;
        std::vector<HWND> found;
    } ctx{pid, className, {}};
    EnumWindows(
        [](HWND w, LPARAM lp) -> BOOL {
            auto* c = reinterpret_cast<Ctx*>(lp);
            DWORD owner = 0;
            GetWindowThreadProcessId(w, &owner);
            // Matches on the owning process and an exact, case-sensitive class name; returning
            // TRUE keeps enumerating, so all matches are collected.
            if (owner == c->pid && ClassOf(w) == c->cls) c->found.push_back(w);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&ctx));
    return ctx.found;
}

HWND FirstTopWindow(DWORD pid, const wchar_t* className) {
    auto all = TopWindows(pid, className);
    return all.empty() ? nullptr : all.front();
}

std::vector<HWND> Descendants(HWND parent, const wchar_t* className) {
    struct Ctx {
        const wchar_t* cls;
        std::vector<HWND> found;
    } ctx{className, {}};
    // Children of children are visited too, so matches at any depth are returned.
    EnumChildWindows(
        parent,
        [](HWND w, LPARAM lp) -> BOOL {
            auto* c = reinterpret_cast<Ctx*>(lp);
            if (ClassOf(w) == c->cls) c->found.push_back(w);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&ctx));
    return ctx.found;
}

bool BringToForeground(HWND w) {
    // SetForegroundWindow can be refused, so it is tried again on every poll until the window is
    // in front or WaitFor gives up.
    return WaitFor([&] {
        if (GetForegroundWindow() == w) return true;
        SetForegroundWindow(w);
        return GetForegroundWindow() == w;
    });
}

bool Responds(HWND w, DWORD timeoutMs) {
    DWORD_PTR result = 0;
    // WM_NULL does nothing: a non-zero result means the target thread took the message within the
    // timeout, and a hung or destroyed window gives false.
    return SendMessageTimeoutW(w, WM_NULL, 0, 0, SMTO_NORMAL, timeoutMs, &result) != 0;
}

TestWindow::TestWindow(const std::wstring& title, int x, int y, int w, int h) {
    hwnd_ =
        oxm::test::MakeScratchWindow(title.c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE, x, y, w, h);
    // The new window is shown at once; pumping lets this thread handle what is sent to it while it
    // appears.
    Pump();
}

TestWindow::~TestWindow() {
    if (hwnd_) DestroyWindow(hwnd_);
    Pump();
}

// ---- keyboard -------------------------------------------------------------------------------

namespace {
// Activation and focus reach a thread as sent messages, which it handles before anything else
// it reads: once a message sent to the foreground window after them returns, they are done, and
// the keys go to the window they were meant for. A sent message does not wait for queued input,
// so this says nothing about keys pressed before; those are read in the order they were pressed,
// and the caller waits for what they do.
void SettleForeground() {
    // The foreground window can be a TestWindow of this very thread, and its pending sent messages
    // are handled only by pumping here.
    Pump();
    if (HWND fg = GetForegroundWindow()) Responds(fg);
    Pump();
}
}  // namespace

void PressKey(WORD vk, DWORD holdMs) {
    SettleForeground();
    INPUT in[2] = {};
    in[0].type = in[1].type = INPUT_KEYBOARD;
    in[0].ki.wVk = in[1].ki.wVk = vk;
    in[1].ki.dwFlags = KEYEVENTF_KEYUP;
    if (holdMs > 0) {
        // The deadline is measured with a 64-bit tick count, which does not wrap. Holding for 100
        // ms gives four key-downs, at roughly 0, 33, 66 and 99 ms, then one key-up.
        const ULONGLONG until = GetTickCount64() + holdMs;
        do {
            SendInput(1, &in[0], sizeof(INPUT));
            // A never-true condition makes WaitFor a 33 ms pause that keeps pumping.
            WaitFor([] { return false; }, 33);
        } while (GetTickCount64() < until);
        SendInput(1, &in[1], sizeof(INPUT));
    } else {
        // Down and up go in one call, so no other input is inserted between them.
        SendInput(2, in, sizeof(INPUT));
    }
    SettleForeground();
}

void PressChord(std::initializer_list<WORD> held, WORD vk) {
    SettleForeground();
    std::vector<INPUT> in;
    auto key = [&](WORD k, bool up) {
        INPUT i{};
        i.type = INPUT_KEYBOARD;
        i.ki.wVk = k;
        i.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
        in.push_back(i);
    };
    for (WORD k : held) key(k, false);
    // Modifiers go down in a call of their own so that their state can be checked before the key
    // follows.
    SendInput(static_cast<UINT>(in.size()), in.data(), sizeof(INPUT));
    // Under Wine, modifiers sent just after another window took the focus can read as up again
    // before the key comes (the hotkey is then never raised): the key waits until they read as
    // down, and they are pressed once more if they never do.
    auto allDown = [&] {
        return std::all_of(held.begin(), held.end(),
                           [](WORD k) { return GetAsyncKeyState(k) < 0; });
    };
    if (!WaitFor(allDown, 1000)) {
        SendInput(static_cast<UINT>(in.size()), in.data(), sizeof(INPUT));
        WaitFor(allDown, 1000);
    }
    in.clear();
    key(vk, false);
    key(vk, true);
    // After the key's own down and up, the modifiers are released in the reverse of their pressing
    // order, all in one call.
    for (auto it = std::rbegin(held); it != std::rend(held); ++it) key(*it, true);
    SendInput(static_cast<UINT>(in.size()), in.data(), sizeof(INPUT));
    SettleForeground();
}

HWND FocusOf(HWND w) {
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    // Reads the focus of the thread that owns w; null when the call fails or that thread has no
    // focus window.
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(w, nullptr), &info)) return nullptr;
    return info.hwndFocus;
}

// ---- message boxes --------------------------------------------------------------------------

HWND FindMessageBox(DWORD pid, const std::wstring& caption) {
    // Message boxes use the system dialog class #32770; the caption must match exactly.
    for (HWND w : TopWindows(pid, L"#32770"))
        if (IsWindowVisible(w) && WindowText(w) == caption) return w;
    return nullptr;
}

std::optional<std::wstring> TakeMessageBox(DWORD pid, const std::wstring& caption, int* seen,
                                           int answer) {
    HWND box = nullptr;
    // Waits up to kStartWaitMs; box keeps the last search result, which is null on timeout.
    WaitFor([&] { return (box = FindMessageBox(pid, caption)) != nullptr; }, kStartWaitMs);
    if (!box) return std::nullopt;
    if (seen) {
        *seen = 0;
        // Counts every visible box with the same caption, so a test can notice a message shown
        // more than once.
        for (HWND w : TopWindows(pid, L"#32770"))
            if (IsWindowVisible(w) && WindowText(w) == caption) ++*seen;
    }
    wchar_t text[512] = {};
    // A message box's text sits in a static control with ID 0xFFFF; if that reads empty, the last
    // Static child with text is used instead.
    GetDlgItemTextW(box, 0xFFFF, text, 511);
    std::wstring result = text;
    if (result.empty())
        for (HWND s : Descendants(box, L"Static"))
            if (!WindowText(s).empty()) result = WindowText(s);
    // Answered by posting the button's command, as a click would, so this thread does not block on
    // the box's modal loop.
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED), 0);
    // The text is returned even if the box has not closed within the wait.
    WaitFor([&] { return !IsWindow(box); });
    return result;
}

// ---- pop-up menu --------------------------------------------------------------------------------

HWND FindPopupMenu(DWORD pid) {
    // #32768 is the system class of pop-up menu windows; the first visible one of the process is
    // taken.
    for (HWND w : TopWindows(pid, L"#32768"))
        if (IsWindowVisible(w)) return w;
    return nullptr;
}

std::optional<std::vector<std::wstring>> ReadMenuItems(HWND popup) {
    DWORD_PTR result = 0;
    // MN_GETHMENU asks the menu window for its menu handle; a timeout or a null handle gives
    // nullopt.
    if (!SendMessageTimeoutW(popup, MN_GETHMENU, 0, 0, SMTO_NORMAL, kLongWaitMs, &result) ||
        !result)
        return std::nullopt;
    HMENU menu = reinterpret_cast<HMENU>(result);
    const int count = GetMenuItemCount(menu);
    // GetMenuItemCount returns -1 on failure.
    if (count < 0) return std::nullopt;
    std::vector<std::wstring> items;
    for (int i = 0; i < count; ++i) {
        wchar_t text[256] = {};
        // Separators and items without text leave the zeroed buffer empty, and HiddenMenuSection
        // ends its section at such an empty entry.
        GetMenuStringW(menu, static_cast<UINT>(i), text, 255, MF_BYPOSITION);
        items.emplace_back(text);
    }
    return items;
}

// ---- notification icons ---------------------------------------------------------------------

bool NotifyIconExists(HWND owner, UINT id) {
    NOTIFYICONDATAW nid{};
    nid.cbSize = NOTIFYICONDATAW_V2_SIZE;
    nid.hWnd = owner;
    nid.uID = id;
    nid.uFlags = 0;
    return Shell_NotifyIconW(NIM_MODIFY, &nid) != FALSE;
}

// ---- screenshots ----------------------------------------------------------------------------

bool SaveScreenshot(const std::wstring& path) {
    // The virtual screen spans all monitors, and its origin can be negative; the copy reads from
    // there into 0,0 of the bitmap.
    const int w = GetSystemMetrics(SM_CXVIRTUALSCREEN), h = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    const int x = GetSystemMetrics(SM_XVIRTUALSCREEN), y = GetSystemMetrics(SM_YVIRTUALSCREEN);
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = h;  // bottom-up, as a .bmp file stores it
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    bool ok = false;
    if (dib && bits) {
        HGDIOBJ old = SelectObject(mem, dib);
        // CAPTUREBLT includes layered windows in the copy; GdiFlush ensures the drawing into the
        // DIB is finished before its bits are written out.
        ok = BitBlt(mem, 0, 0, w, h, screen, x, y, SRCCOPY | CAPTUREBLT) != FALSE;
        GdiFlush();
        SelectObject(mem, old);
        // Each row of a .bmp file is padded to a multiple of four bytes: a width of 1366 gives
        // 4098 bytes, rounded up to 4100.
        const DWORD stride = (static_cast<DWORD>(w) * 3 + 3) & ~3u;
        const DWORD imageSize = stride * static_cast<DWORD>(h);
        BITMAPFILEHEADER fh{};
        fh.bfType = 0x4D42;  // "BM"
        // At 24 bits there is no colour table, so the pixels start right after the two headers.
        fh.bfOffBits = sizeof(fh) + sizeof(bi.bmiHeader);
        fh.bfSize = fh.bfOffBits + imageSize;
        bi.bmiHeader.biSizeImage = imageSize;
        // No file is created when the screen copy failed.
        FILE* f = ok ? _wfopen(path.c_str(), L"wb") : nullptr;
        if (f) {
            ok = fwrite(&fh, sizeof(fh), 1, f) == 1 &&
                 fwrite(&bi.bmiHeader, sizeof(bi.bmiHeader), 1, f) == 1 &&
                 fwrite(bits, imageSize, 1, f) == 1;
            fclose(f);
        } else {
            ok = false;
        }
    }
    if (dib) DeleteObject(dib);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    return ok;
}

// ---- processes ------------------------------------------------------------------------------

void KillStrayOxmere() {
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snap == INVALID_HANDLE_VALUE) return;
    PROCESSENTRY32W pe{};
    pe.dwSize = sizeof(pe);
    std::vector<HANDLE> killed;
    for (BOOL more = Process32FirstW(snap, &pe); more; more = Process32NextW(snap, &pe)) {
        // Matches the executable's file name, case-insensitively, against every process in the
        // snapshot.
        if (_wcsicmp(pe.szExeFile, OXMERE_EXE_NAME) != 0) continue;
        if (HANDLE p = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pe.th32ProcessID)) {
            // All matches are terminated first and waited for afterwards, so they end side by side
            // rather than one after another.
            TerminateProcess(p, 1);
            killed.push_back(p);
        }
    }
    CloseHandle(snap);
    for (HANDLE p : killed) {
        WaitExit(p);
        CloseHandle(p);
    }
}

Launched Launch(const std::wstring& exe, const std::wstring& args) {
    // The path is quoted as the first argument so a folder with spaces still parses, and any
    // arguments follow after one space.
    std::wstring cmd = L"\"" + exe + L"\"";
    if (!args.empty()) cmd += L" " + args;
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    Launched l;
    // On failure the result keeps a null handle and pid 0, which callers check. The thread handle
    // is closed at once; the process handle passes to the caller.
    if (CreateProcessW(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                       &pi)) {
        CloseHandle(pi.hThread);
        l.process = pi.hProcess;
        l.pid = pi.dwProcessId;
    }
    return l;
}

std::optional<DWORD> WaitExit(HANDLE process, DWORD timeoutMs) {
    // Polling with a zero wait lets WaitFor pump between checks, which one blocking wait would
    // not.
    if (!WaitFor([&] { return WaitForSingleObject(process, 0) == WAIT_OBJECT_0; }, timeoutMs))
        return std::nullopt;
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    return code;
}

Oxmere::~Oxmere() { Kill(); }

bool Oxmere::Start(const std::wstring& args, Until until) {
    proc_ = Launch(exe_, args);
    if (!proc_.process) return false;
    if (!WaitFor(
            [&] {
                // Stops early when the process has ended, so a crash at start fails at once
                // instead of after kStartWaitMs.
                return (main_ = FirstTopWindow(proc_.pid, L"TFrmOxmereMain")) != nullptr ||
                       !Running();
            },
            kStartWaitMs))
        return false;
    // Tells an early exit apart from a found window.
    if (!main_) return false;
    switch (until) {
        case Until::MainWindow:
            return true;
        case Until::Shown:
            return WaitFor([&] { return IsWindowVisible(main_) != FALSE; }, kStartWaitMs);
        case Until::TrayIcon:
            // The hidden application window is looked up again on each poll.
            return WaitFor([&] { return NotifyIconExists(AppWindow(), kTrayIconId); },
                           kStartWaitMs);
    }
    // Reached only for an Until value outside the three handled cases.
    return false;
}

bool Oxmere::Running() const {
    // A zero wait that times out means the process handle is not yet signalled, so the process
    // still runs.
    return proc_.process && WaitForSingleObject(proc_.process, 0) == WAIT_TIMEOUT;
}

HWND Oxmere::AppWindow() const { return FirstTopWindow(proc_.pid, L"TApplication"); }

std::optional<DWORD> Oxmere::Exit() {
    if (!main_) return std::nullopt;
    // Posted rather than sent, so this thread does not block while the program shuts down.
    PostMessageW(main_, WM_COMMAND, MAKEWPARAM(kCmdExit, 0), 0);
    return WaitExit();
}

std::optional<DWORD> Oxmere::WaitExit(DWORD timeoutMs) {
    if (!proc_.process) return std::nullopt;
    return e2e::WaitExit(proc_.process, timeoutMs);
}

void Oxmere::Kill() {
    // Terminates only a process that still runs, but always closes the handle and resets the
    // state, so Start can run again and a second Kill does nothing.
    if (!proc_.process) return;
    if (Running()) {
        TerminateProcess(proc_.process, 1);
        e2e::WaitExit(proc_.process);
    }
    CloseHandle(proc_.process);
    proc_ = {};
    main_ = nullptr;
}

std::optional<DWORD_PTR> AskToEndSession(HWND main) {
    DWORD_PTR answer = 0;
    // The program's answer to the log-off query is returned unchanged; a zero answer refuses the
    // end of the session.
    if (!SendMessageTimeoutW(main, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_NORMAL,
                             kLongWaitMs, &answer))
        return std::nullopt;
    return answer;
}

HWND OpenMenuByPostedHotkey(const Oxmere& app) {
    // The low word of lParam holds the modifiers (none here) and the high word holds the key; the
    // hotkey ID in wParam is 0.
    PostMessageW(app.Main(), WM_HOTKEY, 0, MAKELPARAM(0, VK_F2));
    HWND menu = nullptr;
    WaitFor([&] { return (menu = FindPopupMenu(app.Pid())) != nullptr; });
    return menu;
}

bool CloseMenu(const Oxmere& app) {
    return WaitFor([&] {
        // Esc is pressed again on each poll for as long as a menu of the process is still found.
        if (!FindPopupMenu(app.Pid())) return true;
        PressKey(VK_ESCAPE);
        return FindPopupMenu(app.Pid()) == nullptr;
    });
}

std::optional<std::vector<std::wstring>> HiddenMenuSection(HWND popup) {
    auto items = ReadMenuItems(popup);
    if (!items) return std::nullopt;
    std::vector<std::wstring> section;
    bool in = false;
    for (const std::wstring& item : *items) {
        // The exact header text starts collection with the item after it, and the first empty
        // entry or the end of the menu stops it; with no header the section is empty rather than
        // nullopt.
        if (in && item.empty()) break;
        if (in) section.push_back(item);
        if (item == L"-- Invisibled Windows List  (click to show) --") in = true;
    }
    return section;
}

}  // namespace e2e

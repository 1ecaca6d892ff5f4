// Drives the real Oxmere.exe from outside, the way a user and the shell do: processes, the
// registry, windows of other programs, key presses, the program's pop-up menu, screenshots.
#pragma once

#include <windows.h>

#include <functional>
#include <initializer_list>
#include <ostream>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "forms/MenuCommands.h"
#include "support/Win32TestSupport.h"

namespace e2e {

using oxm::kCmdExit;                        // File > Exit in the main window's menu
constexpr UINT kTrayCallback = WM_APP + 1;  // the program's own tray icon, id 1
constexpr UINT kTrayIconId = 1;
constexpr UINT kWindowTrayIcon = WM_USER + 50;  // per-window tray icons, uID = hidden window
constexpr DWORD kLongWaitMs = 10000;
constexpr DWORD kStartWaitMs = 30000;  // the first Wine start of a process is slow

inline constexpr wchar_t kSettingsKey[] = L"Software\\Qualdrex\\oxmere";
inline constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr wchar_t kRunValue[] = L"Qualdrex Pallion";

// Pump: handles sent messages of this thread (other programs place and show our windows
// through them). WaitFor: polls every 10 ms, pumping in between, for 10 s (kLongWaitMs) unless
// told.
using oxm::test::Pump;
using oxm::test::WaitFor;

std::wstring ExeFolder();   // with a trailing backslash
std::wstring OxmerePath();  // Oxmere.exe next to the test program

// ---- registry -------------------------------------------------------------------------------
struct RegValue {
    DWORD type = 0;
    std::vector<BYTE> data;
    bool operator==(const RegValue&) const = default;
};
void PrintTo(const RegValue& v, std::ostream* os);
using RegSnapshot = std::map<std::wstring, RegValue>;

void CleanRegistry();
RegSnapshot SnapshotSettings();  // settings key's values, plus the Run entry as "Run:<name>"
std::optional<RegValue> ReadValue(const wchar_t* key, const wchar_t* name);
std::optional<DWORD> ReadDword(const wchar_t* name);  // settings key, REG_DWORD only
std::optional<std::wstring> ReadString(const wchar_t* key, const wchar_t* name);  // REG_SZ only
void WriteValue(const wchar_t* key, const wchar_t* name, DWORD type, const void* data, DWORD size);
void WriteDword(const wchar_t* name, DWORD value);
void DeleteValue(const wchar_t* key, const wchar_t* name);

// ---- windows --------------------------------------------------------------------------------
std::vector<HWND> TopWindows(DWORD pid, const wchar_t* className);  // visible or not
HWND FirstTopWindow(DWORD pid, const wchar_t* className);
std::wstring WindowText(HWND w);
std::wstring ClassOf(HWND w);
std::vector<HWND> Descendants(HWND parent, const wchar_t* className);
bool BringToForeground(HWND w);
// Answers once the window's thread takes messages again (it is in a message loop).
bool Responds(HWND w, DWORD timeoutMs = kLongWaitMs);

// A top-level window of the test program: to Oxmere, a window of another program.
class TestWindow {
  public:
    explicit TestWindow(const std::wstring& title, int x = 120, int y = 100, int w = 360,
                        int h = 240);
    ~TestWindow();
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;
    HWND Hwnd() const { return hwnd_; }
    bool Visible() const { return IsWindowVisible(hwnd_) != FALSE; }

  private:
    HWND hwnd_ = nullptr;
};

// ---- keyboard -------------------------------------------------------------------------------
// Presses and lets go. Held for holdMs, the key is pressed again every 33 ms meanwhile, as the
// keyboard's auto-repeat does (repeated key-downs, one key-up); this thread pumps in between.
void PressKey(WORD vk, DWORD holdMs = 0);
// Presses vk while the keys given are held, as Ctrl+Tab or Ctrl+Shift+Tab.
void PressChord(std::initializer_list<WORD> held, WORD vk);
// The window that has the keyboard focus in the thread of w.
HWND FocusOf(HWND w);

// ---- message boxes --------------------------------------------------------------------------
// The visible message box of the process with this caption, or null.
HWND FindMessageBox(DWORD pid, const std::wstring& caption);
// Waits for that box, answers it, and returns its text; `seen` counts such boxes.
std::optional<std::wstring> TakeMessageBox(DWORD pid, const std::wstring& caption,
                                           int* seen = nullptr, int answer = IDOK);

// ---- the program's pop-up menu ----------------------------------------------------------------
HWND FindPopupMenu(DWORD pid);
// The texts of the items of an open pop-up menu, separators as ""; empty when the menu cannot be
// read from this process.
std::optional<std::vector<std::wstring>> ReadMenuItems(HWND popup);

// ---- notification icons ---------------------------------------------------------------------
// Whether the notification area holds an icon for (owner, id): a modification that changes
// nothing succeeds exactly for an existing icon.
bool NotifyIconExists(HWND owner, UINT id);

// ---- screenshots ----------------------------------------------------------------------------
bool SaveScreenshot(const std::wstring& path);  // the whole screen as a 24-bit .bmp

// ---- processes ------------------------------------------------------------------------------
// Ends every Oxmere.exe left behind in this Wine session.
void KillStrayOxmere();

struct Launched {
    HANDLE process = nullptr;
    DWORD pid = 0;
};
Launched Launch(const std::wstring& exe, const std::wstring& args);
// Waits for the process to end, pumping meanwhile; the exit code, or nothing on timeout.
std::optional<DWORD> WaitExit(HANDLE process, DWORD timeoutMs = kLongWaitMs);

class Oxmere {
  public:
    Oxmere() = default;
    // Another copy of the program, e.g. one unpacked from the release archive.
    explicit Oxmere(std::wstring exe) : exe_(std::move(exe)) {}
    ~Oxmere();
    Oxmere(const Oxmere&) = delete;
    Oxmere& operator=(const Oxmere&) = delete;

    // What shows that the start has got far enough. A sent message alone proves nothing: the
    // program answers it already while its start-up waits on the shell.
    enum class Until {
        MainWindow,  // the main window exists (its creation steps may still run)
        Shown,       // the main window is visible: the start is complete
        TrayIcon,    // the program's tray icon is there: the creation steps are done
    };
    bool Start(const std::wstring& args = L"", Until until = Until::Shown);
    bool Running() const;
    HWND Main() const { return main_; }
    HWND AppWindow() const;  // the hidden "TApplication" window
    DWORD Pid() const { return proc_.pid; }
    HANDLE Process() const { return proc_.process; }
    // File > Exit; the exit code, or nothing when it did not end in time.
    std::optional<DWORD> Exit();
    std::optional<DWORD> WaitExit(DWORD timeoutMs = kLongWaitMs);
    void Kill();

  private:
    std::wstring exe_ = OxmerePath();
    Launched proc_;
    HWND main_ = nullptr;
};

// Asks the window, as the system does at log-off, whether the session may end; the answer, or
// nothing when it did not answer in time.
std::optional<DWORD_PTR> AskToEndSession(HWND main);

// Opens the program's menu as its menu hotkey (F2) does, by the message the system posts; the
// menu window, or null when it did not open.
HWND OpenMenuByPostedHotkey(const Oxmere& app);
// The window items under the hidden-windows header of an open menu, top to bottom; nothing
// when this system does not let another process read the menu.
std::optional<std::vector<std::wstring>> HiddenMenuSection(HWND popup);
// Dismisses the open menu with Esc; true once it is gone.
bool CloseMenu(const Oxmere& app);

}  // namespace e2e

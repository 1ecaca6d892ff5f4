// Oxmere driven from the command line as a script drives it: commands run as their own
// processes with standard output and error piped, their exit codes, and a hostile program's
// WM_COPYDATA.
#include "e2e/E2ETest.h"

#include "remote/RemoteCommand.h"

#include <tlhelp32.h>

#include <algorithm>
#include <cstdint>
#include <cwctype>
#include <memory>
#include <string>
#include <vector>

namespace e2e {
namespace {

struct CommandResult {
    std::optional<DWORD> code;
    std::string out, err;
};

std::string ReadAll(HANDLE pipe) {
    std::string text;
    DWORD available = 0;
    while (PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr) && available > 0) {
        std::string chunk(available, '\0');
        DWORD read = 0;
        if (!ReadFile(pipe, chunk.data(), available, &read, nullptr) || read == 0) break;
        text.append(chunk, 0, read);
    }
    return text;
}

// Runs Oxmere.exe with the arguments, its standard output and error each into a pipe of its own
// (large enough that it never waits on us), and waits for it to end.
CommandResult RunOxmere(const std::wstring& args, DWORD timeoutMs = 60000) {
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    HANDLE outRead = nullptr, outWrite = nullptr, errRead = nullptr, errWrite = nullptr;
    CreatePipe(&outRead, &outWrite, &inherit, 1 << 20);
    CreatePipe(&errRead, &errWrite, &inherit, 1 << 20);
    SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = nullptr;
    si.hStdOutput = outWrite;
    si.hStdError = errWrite;
    PROCESS_INFORMATION pi{};
    std::wstring cmd = L"\"" + OxmerePath() + L"\" " + args;
    CommandResult r;
    if (CreateProcessW(OxmerePath().c_str(), cmd.data(), nullptr, nullptr, TRUE, 0, nullptr,
                       nullptr, &si, &pi)) {
        CloseHandle(pi.hThread);
        r.code = WaitExit(pi.hProcess, timeoutMs);
        if (!r.code) TerminateProcess(pi.hProcess, 99);
        CloseHandle(pi.hProcess);
    }
    CloseHandle(outWrite);
    CloseHandle(errWrite);
    r.out = ReadAll(outRead);
    r.err = ReadAll(errRead);
    CloseHandle(outRead);
    CloseHandle(errRead);
    return r;
}

std::string Narrow(const std::wstring& w) {
    std::string s;
    for (wchar_t c : w) s.push_back(c < 128 ? static_cast<char>(c) : '?');
    return s;
}

std::string Hex8(HWND w) {
    char buf[16];
    wsprintfA(buf, "%08X", static_cast<unsigned>(reinterpret_cast<UINT_PTR>(w)));
    return buf;
}

// The record a command process sends, laid out by hand as the format is written down: version,
// verb, flags, reply window, process id, program length, title length, then the texts.
std::vector<std::uint8_t> Record(std::uint32_t version, std::uint32_t verb, std::uint32_t flags,
                                 std::uint32_t reply, std::uint32_t pid,
                                 const std::wstring& program, const std::wstring& title) {
    std::vector<std::uint8_t> b;
    auto put = [&b](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    put(version);
    put(verb);
    put(flags);
    put(reply);
    put(pid);
    put(static_cast<std::uint32_t>(program.size()));
    put(static_cast<std::uint32_t>(title.size()));
    for (const std::wstring* t : {&program, &title})
        for (wchar_t c : *t) {
            b.push_back(static_cast<std::uint8_t>(c & 0xFF));
            b.push_back(static_cast<std::uint8_t>(c >> 8));
        }
    return b;
}

constexpr ULONG_PTR kCommandTag = 0x434D584F;  // "OXMC"
constexpr std::uint32_t kVerbHide = 1, kVerbList = 6, kVerbRun = 7, kVerbPing = 9;

std::optional<DWORD_PTR> SendRecord(HWND to, ULONG_PTR tag, const void* data, DWORD size,
                                    HWND from = nullptr) {
    COPYDATASTRUCT cds{tag, size, const_cast<void*>(data)};
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutW(to, WM_COPYDATA, reinterpret_cast<WPARAM>(from),
                             reinterpret_cast<LPARAM>(&cds), SMTO_ABORTIFHUNG, kLongWaitMs,
                             &answer))
        return std::nullopt;
    return answer;
}

class CommandLine : public E2E {
  protected:
    HWND StartNotepad() {
        notepad_ = Launch(L"C:\\windows\\notepad.exe", L"");
        if (!notepad_.process) return nullptr;
        HWND window = nullptr;
        WaitFor(
            [&] {
                window = FirstTopWindow(notepad_.pid, L"Notepad");
                return window && IsWindowVisible(window);
            },
            kStartWaitMs);
        return window;
    }
    void TearDown() override {
        if (notepad_.process) {
            TerminateProcess(notepad_.process, 1);
            WaitExit(notepad_.process);
            CloseHandle(notepad_.process);
        }
        // A Notepad that /run started is not ours by handle.
        for (HWND w = FindWindowW(L"Notepad", nullptr); w; w = FindWindowW(L"Notepad", nullptr)) {
            DWORD pid = 0;
            GetWindowThreadProcessId(w, &pid);
            HANDLE p = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid);
            if (!p) break;
            TerminateProcess(p, 1);
            WaitExit(p);
            CloseHandle(p);
        }
        E2E::TearDown();
    }
    bool HiddenByOxmere(HWND w) const {
        return !IsWindowVisible(w) &&
               reinterpret_cast<DWORD_PTR>(GetPropW(w, L"Oxmere.HiddenBy.Process")) == app.Pid();
    }
    std::string Line(char state, HWND w) {
        return std::string(1, state) + "\t" + Hex8(w) + "\tnotepad.exe\t" + Narrow(WindowText(w)) +
               "\r\n";
    }
    Launched notepad_;
};

TEST_F(CommandLine, HideListShowTrayAndExitFromOutside) {
    StartOxmere(L"/startMin", Oxmere::Until::TrayIcon);
    HWND notepad = StartNotepad();
    ASSERT_NE(notepad, nullptr);
    const UINT id = static_cast<UINT>(reinterpret_cast<UINT_PTR>(notepad));

    // Mistyped: said so, and nothing done.
    for (const wchar_t* mistyped :
         {L"/lsit", L"/hide:notepad.exe", L"-hide /program:notepad.exe"}) {
        const CommandResult bad = RunOxmere(mistyped);
        EXPECT_EQ(bad.code, 2u) << Narrow(mistyped);
        EXPECT_NE(bad.err.find("Usage:"), std::string::npos) << bad.err;
    }
    EXPECT_TRUE(IsWindowVisible(notepad));

    // The option before the command word, and the program without its extension.
    CommandResult r = RunOxmere(L"/program:NOTEPAD /hide");
    EXPECT_EQ(r.code, 0u) << r.err;
    EXPECT_TRUE(WaitFor([&] { return HiddenByOxmere(notepad); }));

    r = RunOxmere(L"/LIST");
    EXPECT_EQ(r.code, 0u) << r.err;
    EXPECT_NE(r.out.find(Line('H', notepad)), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find(Line('V', notepad)), std::string::npos) << r.out;

    r = RunOxmere(L"/show /title:notepad");
    EXPECT_EQ(r.code, 0u) << r.err;
    EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(notepad) != FALSE; }));
    r = RunOxmere(L"/list");
    EXPECT_NE(r.out.find(Line('V', notepad)), std::string::npos) << r.out;

    r = RunOxmere(L"/tray \"/program:C:\\Some Folder\\NOTEPAD.EXE\"");
    EXPECT_EQ(r.code, 0u) << r.err;
    EXPECT_TRUE(
        WaitFor([&] { return HiddenByOxmere(notepad) && NotifyIconExists(app.Main(), id); }));
    r = RunOxmere(L"/show /program:notepad.exe /title:Notepad");
    EXPECT_EQ(r.code, 0u) << r.err;
    EXPECT_TRUE(
        WaitFor([&] { return IsWindowVisible(notepad) && !NotifyIconExists(app.Main(), id); }));

    r = RunOxmere(L"/hide /program:nothing-like-it.exe");
    EXPECT_EQ(r.code, 1u);
    EXPECT_NE(r.err.find("No window matched."), std::string::npos) << r.err;
    r = RunOxmere(L"/show /title:notepad");  // visible: not Oxmere's to show
    EXPECT_EQ(r.code, 1u);
    r = RunOxmere(L"/hide /program:notepad.exe /colour:red");
    EXPECT_EQ(r.code, 2u);
    EXPECT_NE(r.err.find("Unknown option \"/colour:red\"."), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Usage:"), std::string::npos) << r.err;
    EXPECT_TRUE(IsWindowVisible(notepad));

    r = RunOxmere(L"/exit");
    EXPECT_EQ(r.code, 0u) << r.err;
    EXPECT_EQ(app.WaitExit(), 0u);
}

TEST_F(CommandLine, RunTrayWithNoInstanceStartsOxmereAndNotepadHiddenToItsIcon) {
    ASSERT_EQ(FindWindowW(L"TFrmOxmereMain", nullptr), nullptr);
    const CommandResult r = RunOxmere(L"/run /tray notepad.exe");
    EXPECT_EQ(r.code, 0u) << r.err;
    HWND main = FindWindowW(L"TFrmOxmereMain", nullptr);
    ASSERT_NE(main, nullptr);
    EXPECT_FALSE(IsWindowVisible(main));  // started as /startMin starts it
    HWND notepad = FindWindowW(L"Notepad", nullptr);
    ASSERT_NE(notepad, nullptr);
    EXPECT_TRUE(WaitFor([&] { return !IsWindowVisible(notepad); }));
    EXPECT_TRUE(NotifyIconExists(main, static_cast<UINT>(reinterpret_cast<UINT_PTR>(notepad))));
    // Its first window was taken, and then the watch ended: shown again, it stays.
    PostMessageW(main, kWindowTrayIcon, reinterpret_cast<WPARAM>(notepad), WM_LBUTTONDBLCLK);
    EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(notepad) != FALSE; }));
    EXPECT_FALSE(WaitFor([&] { return !IsWindowVisible(notepad); }, 2500));
}

TEST_F(CommandLine, WithoutAnInstanceBadLinesHelpAndExitStartNone) {
    CommandResult r = RunOxmere(L"/hide");
    EXPECT_EQ(r.code, 2u);
    EXPECT_NE(r.err.find("/hide needs /program:NAME, /title:TEXT or both."), std::string::npos)
        << r.err;
    // A mistyped command is no start of the program: a script would wait on its window.
    for (const wchar_t* mistyped :
         {L"/lsit", L"/hide:notepad.exe", L"-hide /program:notepad.exe", L"/STARTMIN"}) {
        r = RunOxmere(mistyped, kStartWaitMs);
        EXPECT_EQ(r.code, 2u) << Narrow(mistyped);
        EXPECT_NE(r.err.find("Usage:"), std::string::npos) << r.err;
        EXPECT_EQ(FindWindowW(L"TFrmOxmereMain", nullptr), nullptr) << Narrow(mistyped);
        KillStrayOxmere();
    }
    r = RunOxmere(L"/?");
    EXPECT_EQ(r.code, 0u);
    EXPECT_EQ(r.out.rfind("Usage: Oxmere.exe", 0), 0u) << r.out;
    EXPECT_TRUE(r.err.empty());
    r = RunOxmere(L"/exit");
    EXPECT_EQ(r.code, 3u);
    EXPECT_NE(r.err.find("Oxmere is not running."), std::string::npos) << r.err;
    EXPECT_EQ(FindWindowW(L"TFrmOxmereMain", nullptr), nullptr);
    r = RunOxmere(L"/run C:\\no\\such\\program.exe");
    EXPECT_EQ(r.code, 1u);
    EXPECT_NE(r.err.find("Cannot start C:\\no\\such\\program.exe: "), std::string::npos) << r.err;
}

TEST_F(CommandLine, ListWritesWholeTitlesAndForgetsWindowsClosedWhileHidden) {
    StartOxmere(L"/startMin", Oxmere::Until::TrayIcon);
    const std::wstring title = std::wstring(300, L'x') + L"\u2028\u0085end";
    TestWindow open(title);
    auto closed = std::make_unique<TestWindow>(L"Closed while hidden");
    CommandResult r = RunOxmere(L"/hide \"/title:closed while hidden\"");
    EXPECT_EQ(r.code, 0u) << r.err;
    closed.reset();

    r = RunOxmere(L"/list");
    EXPECT_EQ(r.code, 0u) << r.err;
    EXPECT_NE(r.out.find("V\t" + Hex8(open.Hwnd()) + "\t"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\t" + std::string(300, 'x') + "  end\r\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Closed while hidden"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("H\t"), std::string::npos) << r.out;
    r = RunOxmere(L"/showall");
    EXPECT_EQ(r.code, 1u) << r.err;
    EXPECT_NE(r.err.find("No window is hidden."), std::string::npos) << r.err;
}

// A stand-in for a running Oxmere whose /hide takes longer than any one wait of the command
// (hundreds of windows do): it says it is at work once a second, as Oxmere does, then answers.
constexpr DWORD kSlowWorkMs = oxm::remote::kAnswerIdleMs + 5000;
bool g_toldWorking = false;  // through the reply event of the process the /hide record names
// What that process had while it waited: its windows, and the modules it had loaded.
int g_commandWindows = -1;
std::vector<std::wstring> g_commandModules;

void LookAtCommandProcess(DWORD pid) {
    g_commandWindows = 0;
    for (HWND parent : {HWND(nullptr), HWND_MESSAGE})
        for (HWND w = FindWindowExW(parent, nullptr, nullptr, nullptr); w;
             w = FindWindowExW(parent, w, nullptr, nullptr)) {
            DWORD owner = 0;
            GetWindowThreadProcessId(w, &owner);
            if (owner == pid) ++g_commandWindows;
        }
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, pid);
    if (snap == INVALID_HANDLE_VALUE) return;
    MODULEENTRY32W me{};
    me.dwSize = sizeof(me);
    for (BOOL more = Module32FirstW(snap, &me); more; more = Module32NextW(snap, &me)) {
        std::wstring name = me.szModule;
        for (auto& c : name) c = static_cast<wchar_t>(towlower(c));
        g_commandModules.push_back(name);
    }
    CloseHandle(snap);
}

LRESULT CALLBACK SlowInstanceProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg != WM_COPYDATA) return DefWindowProcW(w, msg, wp, lp);
    const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lp);
    if (cds->dwData != kCommandTag || cds->cbData < 28) return 0;
    const auto* b = static_cast<const std::uint8_t*>(cds->lpData);
    auto get = [b](int at) {
        return static_cast<std::uint32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16) |
               static_cast<std::uint32_t>(b[at + 3]) << 24;
    };
    if (get(4) == kVerbHide) {
        LookAtCommandProcess(get(12));
        const std::wstring name = L"Local\\Oxmere.Command." + std::to_wstring(get(12));
        HANDLE working = OpenEventW(EVENT_MODIFY_STATE, FALSE, name.c_str());
        // Busy, as the instance is while it hides: no message of ours is taken meanwhile.
        for (const ULONGLONG until = GetTickCount64() + kSlowWorkMs; GetTickCount64() < until;) {
            g_toldWorking = working && SetEvent(working);
            Sleep(1000);
        }
        if (working) CloseHandle(working);
    }
    return 0x4F580000;  // taken; exit code 0
}

TEST_F(CommandLine, ACommandWaitsForAsLongAsTheInstanceWorksOnIt) {
    // What a command process looks for: the mutex, then the main window's class.
    HANDLE mutex = CreateMutexW(nullptr, FALSE, L"{6F1D2C84-93B7-4E0A-B5C2-7A4E19D3F0B6}");
    ASSERT_NE(mutex, nullptr);
    WNDCLASSW wc{};
    wc.lpfnWndProc = SlowInstanceProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"TFrmOxmereMain";
    const ATOM atom = RegisterClassW(&wc);
    ASSERT_NE(atom, 0);
    HWND instance = CreateWindowExW(0, L"TFrmOxmereMain", L"", WS_POPUP, 0, 0, 0, 0, nullptr,
                                    nullptr, wc.hInstance, nullptr);
    ASSERT_NE(instance, nullptr);

    // Waiting for the command pumps the messages sent to this thread: the stand-in answers.
    const CommandResult r = RunOxmere(L"/hide /program:notepad.exe", oxm::remote::kAnswerCapMs);
    EXPECT_EQ(r.code, 0u) << r.err;
    EXPECT_TRUE(g_toldWorking);
    // A command process is no more than a program that sends one message: no window (under
    // Wine the first one loads the display driver), no common controls, no shell.
    EXPECT_EQ(g_commandWindows, 0);
    ASSERT_FALSE(g_commandModules.empty());
    for (const wchar_t* dll : {L"comctl32.dll", L"shell32.dll", L"uxtheme.dll", L"winex11.drv"})
        EXPECT_EQ(std::count(g_commandModules.begin(), g_commandModules.end(), dll), 0) << dll;

    DestroyWindow(instance);
    UnregisterClassW(L"TFrmOxmereMain", wc.hInstance);
    CloseHandle(mutex);
}

TEST_F(CommandLine, GarbageRecordsLeaveOxmereAnsweringAndUnchanged) {
    StartOxmere(L"/startMin", Oxmere::Until::TrayIcon);
    HWND notepad = StartNotepad();
    ASSERT_NE(notepad, nullptr);
    const std::string before = RunOxmere(L"/list").out;
    ASSERT_NE(before.find(Line('V', notepad)), std::string::npos) << before;

    // The well-formed record, laid out by hand, is taken: the format is what is written down.
    const auto ping = Record(1, kVerbPing, 0, 0, 0, L"", L"");
    EXPECT_EQ(SendRecord(app.Main(), kCommandTag, ping.data(), static_cast<DWORD>(ping.size())),
              0x4F580000u);

    const auto hide = Record(1, kVerbHide, 0, 0, 0, L"notepad.exe", L"");
    std::vector<std::vector<std::uint8_t>> garbage = {
        {},
        {1, 0, 0},
        std::vector<std::uint8_t>(hide.begin(), hide.end() - 1),
        Record(2, kVerbHide, 0, 0, 0, L"notepad.exe", L""),
        Record(1, 77, 0, 0, 0, L"notepad.exe", L""),
        Record(1, kVerbHide, 1, 0, 0, L"notepad.exe", L""),
        Record(1, kVerbHide, 0, 0, 1234, L"notepad.exe", L""),
        Record(1, kVerbHide, 0, 0, 0, std::wstring(L"notepad.exe\0", 12), L""),
        // Lengths that promise more than is there, and more than any title holds.
        [&] {
            auto b = hide;
            b[20] = 0xFF, b[21] = 0xFF, b[22] = 0xFF, b[23] = 0xFF;
            return b;
        }(),
        Record(1, kVerbHide, 0, 0, 0, std::wstring(5000, L'a'), L""),
        // /list answered to a process that is not a command's (this one).
        Record(1, kVerbList, 0, GetCurrentProcessId(), 0, L"", L""),
    };
    std::uint32_t seed = 12345;
    for (int i = 0; i < 40; ++i) {
        std::vector<std::uint8_t> noise(static_cast<std::size_t>(i * 7 % 97));
        for (auto& byte : noise)
            byte = static_cast<std::uint8_t>((seed = seed * 1103515245 + 12345) >> 16);
        if (noise.size() >= 8) noise[0] = 1, noise[1] = noise[2] = noise[3] = 0;
        garbage.push_back(noise);
    }
    for (const auto& g : garbage) {
        const std::optional<DWORD_PTR> answer =
            SendRecord(app.Main(), kCommandTag, g.data(), static_cast<DWORD>(g.size()));
        EXPECT_EQ(answer, 0u) << "record of " << g.size() << " bytes";
    }
    // The right bytes under another tag, and nothing at all.
    EXPECT_EQ(SendRecord(app.Main(), 0x12345678, hide.data(), static_cast<DWORD>(hide.size())), 0u);
    EXPECT_EQ(SendRecord(app.Main(), kCommandTag, nullptr, 0), 0u);

    EXPECT_TRUE(Responds(app.Main()));
    EXPECT_TRUE(IsWindowVisible(notepad));
    EXPECT_EQ(RunOxmere(L"/list").out, before);
}

TEST_F(CommandLine, RunTakesTheWindowOfAProgramALauncherStartsAndEndsAtOnceWhenAllEnded) {
    StartOxmere(L"/startMin", Oxmere::Until::TrayIcon);
    // cmd starts start.exe, which starts Notepad; both end before its window comes.
    CommandResult r = RunOxmere(L"/run cmd /c start notepad");
    EXPECT_EQ(r.code, 0u) << r.err;
    HWND notepad = FindWindowW(L"Notepad", nullptr);
    ASSERT_NE(notepad, nullptr);
    EXPECT_TRUE(WaitFor([&] { return HiddenByOxmere(notepad); }));

    // A program that ends without a window: said at once, well before the 30 seconds.
    r = RunOxmere(L"/run cmd /c exit", 20000);
    EXPECT_EQ(r.code, 1u) << r.err;
    EXPECT_NE(r.err.find("cmd ended without showing a window."), std::string::npos) << r.err;
}

// A window of the reply class on a thread that takes no messages until told to end.
class StallingReplyWindow {
  public:
    StallingReplyWindow() {
        release_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        ready_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        thread_ = CreateThread(nullptr, 0, &Run, this, 0, nullptr);
        WaitForSingleObject(ready_, kLongWaitMs);
    }
    ~StallingReplyWindow() {
        SetEvent(release_);
        WaitForSingleObject(thread_, kLongWaitMs);
        for (HANDLE h : {thread_, release_, ready_}) CloseHandle(h);
    }
    HWND Hwnd() const { return hwnd_; }

  private:
    static DWORD WINAPI Run(void* p) {
        auto* self = static_cast<StallingReplyWindow*>(p);
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"OxmereCommandReply";
        RegisterClassW(&wc);
        self->hwnd_ = CreateWindowW(wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                    wc.hInstance, nullptr);
        SetEvent(self->ready_);
        WaitForSingleObject(self->release_, INFINITE);
        DestroyWindow(self->hwnd_);
        return 0;
    }
    HANDLE release_, ready_, thread_;
    HWND hwnd_ = nullptr;
};

TEST_F(CommandLine, RecordsNamingAReplyWindowNoCommandOfOxmereMadeGetNoAnswerAndNoWatch) {
    StartOxmere(L"/startMin", Oxmere::Until::TrayIcon);
    StallingReplyWindow stalling;
    ASSERT_NE(stalling.Hwnd(), nullptr);
    const auto reply = static_cast<std::uint32_t>(reinterpret_cast<UINT_PTR>(stalling.Hwnd()));
    // The desktop's process, which no command started.
    DWORD stranger = 0;
    GetWindowThreadProcessId(FindWindowW(L"Shell_TrayWnd", nullptr), &stranger);
    ASSERT_NE(stranger, 0u);
    // The reply event and text section of this process, which no command of Oxmere is: made
    // as a command makes them, and left untouched.
    const DWORD self = GetCurrentProcessId();
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE,
                                (L"Local\\Oxmere.Command." + std::to_wstring(self)).c_str());
    HANDLE section =
        CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 1 << 20,
                           (L"Local\\Oxmere.CommandText." + std::to_wstring(self)).c_str());
    ASSERT_NE(event, nullptr);
    ASSERT_NE(section, nullptr);
    const auto* text =
        static_cast<const std::uint8_t*>(MapViewOfFile(section, FILE_MAP_READ, 0, 0, 64));
    ASSERT_NE(text, nullptr);
    const auto list = Record(1, kVerbList, 0, self, 0, L"", L"");
    const auto hideAll = Record(1, 4, 0, self, 0, L"", L"");
    const auto run = Record(1, kVerbRun, 0, reply, stranger, L"", L"");
    for (int i = 0; i < 5; ++i)
        for (const auto* r : {&list, &hideAll, &run})
            EXPECT_EQ(SendRecord(app.Main(), kCommandTag, r->data(), static_cast<DWORD>(r->size())),
                      0u);
    EXPECT_TRUE(Responds(app.Main()));
    EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_TRUE(std::all_of(text, text + 64, [](std::uint8_t b) { return b == 0; }));
    UnmapViewOfFile(text);
    CloseHandle(section);
    CloseHandle(event);
    // A command of Oxmere's own is answered as before.
    const CommandResult r = RunOxmere(L"/list");
    EXPECT_EQ(r.code, 0u) << r.err;
}

}  // namespace
}  // namespace e2e

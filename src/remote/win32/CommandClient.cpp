#include "remote/win32/CommandClient.h"

#include <windows.h>

#include <sddl.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/win32/Convert.h"
#include "platform/win32/Handles.h"
#include "ui/win32/BaseWindow.h"

namespace oxm::remote::win32 {

namespace {
using oxm::win32::FromHwnd;
using oxm::win32::FromW;
using oxm::win32::UniqueFileHandle;
using oxm::win32::UniqueHandleK;
using oxm::win32::UniqueProcessInformation;
using oxm::win32::W;

constexpr DWORD kStartWaitMs = 10000;      // a started instance has this long to answer
constexpr UINT kCommandTimeoutMs = 30000;  // hiding many windows, each bounded, takes a while
constexpr UINT kPingTimeoutMs = 1000;
constexpr DWORD kPollMs = 50;

// Where the text goes: standard output and error when they lead somewhere (a file, a pipe, a
// console given to us), else the console of whoever started us, else nowhere.
class Output {
  public:
    Output() {
        out_ = Usable(STD_OUTPUT_HANDLE);
        err_ = Usable(STD_ERROR_HANDLE);
        if ((!out_.handle || !err_.handle) && AttachConsole(ATTACH_PARENT_PROCESS)) {
            console_.reset(CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                       0, nullptr));
            const Channel c{console_ ? console_.get() : nullptr, true};
            if (!out_.handle) out_ = c;
            if (!err_.handle) err_ = c;
        }
    }
    bool Any() const { return out_.handle || err_.handle; }
    void Out(const Text& t) const { Write(out_, t.data(), t.size()); }
    void Err(const Text& t) const { Write(err_, t.data(), t.size()); }
    void Err(const char16_t* t) const { Write(err_, t, std::char_traits<char16_t>::length(t)); }

  private:
    struct Channel {
        HANDLE handle = nullptr;
        bool console = false;
    };
    static Channel Usable(DWORD which) {
        HANDLE h = GetStdHandle(which);
        if (!h || h == INVALID_HANDLE_VALUE || GetFileType(h) == FILE_TYPE_UNKNOWN) return {};
        DWORD mode = 0;
        return {h, GetConsoleMode(h, &mode) != FALSE};
    }
    static void Write(const Channel& c, const char16_t* text, std::size_t size) {
        if (!c.handle || size == 0) return;
        const auto* t = reinterpret_cast<const wchar_t*>(text);
        DWORD written = 0;
        if (c.console) {
            WriteConsoleW(c.handle, t, static_cast<DWORD>(size), &written, nullptr);
            return;
        }
        // Files and pipes get UTF-8, which PowerShell and most tools read without being told.
        const int n = WideCharToMultiByte(CP_UTF8, 0, t, static_cast<int>(size), nullptr, 0,
                                          nullptr, nullptr);
        if (n <= 0) return;
        std::vector<char> bytes(static_cast<std::size_t>(n));
        WideCharToMultiByte(CP_UTF8, 0, t, static_cast<int>(size), bytes.data(), n, nullptr,
                            nullptr);
        WriteFile(c.handle, bytes.data(), static_cast<DWORD>(n), &written, nullptr);
    }
    Channel out_, err_;
    UniqueFileHandle console_;
};

// /run's hidden window, which the instance tells that the program's window is hidden.
class ReplyWindow : public ui::win32::BaseWindow {
  public:
    ReplyWindow() {
        Register(W(Text(kReplyWindowClass)));
        Create(W(Text(kReplyWindowClass)), L"", 0, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr);
        // Run from an elevated prompt, the command still hears an Oxmere with the user's
        // ordinary rights; this is all the window takes, and it checks it.
        ChangeWindowMessageFilterEx(hwnd_, kRunDoneMessage, MSGFLT_ALLOW, nullptr);
    }
    bool runDone = false;
    bool runEnded = false;  // as the instance says; the waiter checks it against the program

  protected:
    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override {
        if (msg == kRunDoneMessage) {
            // The hide may still be on its way to the window's thread (a posted show command).
            if (lp == 0)
                runEnded = true;
            else if (IsWindow(oxm::win32::ToHwnd(static_cast<WinHandle>(lp))))
                runDone = true;
            return 0;
        }
        return BaseWindow::HandleMessage(msg, wp, lp);
    }
};

// Made at an elevated prompt, the reply event and section would be closed to an Oxmere with the
// user's ordinary rights: they are the user's to open whatever the rights, and labelled medium.
class OpenToTheUser {
  public:
    OpenToTheUser() {
        HANDLE token = nullptr;
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return;
        const UniqueHandleK held(token);
        alignas(TOKEN_USER) std::uint8_t user[256];
        DWORD size = 0;
        wchar_t* sid = nullptr;
        if (!GetTokenInformation(token, TokenUser, user, sizeof user, &size) ||
            !ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(user)->User.Sid, &sid))
            return;
        const std::wstring sddl = L"D:(A;;GA;;;" + std::wstring(sid) + L")S:(ML;;NW;;;ME)";
        LocalFree(sid);
        ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1,
                                                             &sa_.lpSecurityDescriptor, nullptr);
    }
    ~OpenToTheUser() { LocalFree(sa_.lpSecurityDescriptor); }
    OpenToTheUser(const OpenToTheUser&) = delete;
    OpenToTheUser& operator=(const OpenToTheUser&) = delete;
    // Nothing, for the default, when the descriptor could not be made.
    SECURITY_ATTRIBUTES* Get() { return sa_.lpSecurityDescriptor ? &sa_ : nullptr; }

  private:
    SECURITY_ATTRIBUTES sa_{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
};

// Where the instance answers every other command, made before it is sent and named after this
// process (RemoteCommand.h): no window, so that a command starts as fast as any program that
// only sends a message. Any program of the user's may open them too; all they carry is a nudge
// to wait longer (never past kAnswerCapMs) and /list's text, which is read as untrusted.
class ReplyChannel {
  public:
    explicit ReplyChannel(bool withText) {
        const DWORD self = GetCurrentProcessId();
        OpenToTheUser open;
        // One made before us by someone else is refused: what it said would not be Oxmere's.
        working_.reset(CreateEventW(open.Get(), FALSE, FALSE, W(ReplyEventName(self))));
        if (!working_ || GetLastError() == ERROR_ALREADY_EXISTS) {
            working_.reset();
            return;
        }
        if (!withText) return;
        section_.reset(CreateFileMappingW(INVALID_HANDLE_VALUE, open.Get(), PAGE_READWRITE, 0,
                                          static_cast<DWORD>(kReplyTextSize),
                                          W(ReplyTextName(self))));
        if (!section_ || GetLastError() == ERROR_ALREADY_EXISTS) {
            working_.reset();
            return;
        }
        view_ = static_cast<const std::uint8_t*>(
            MapViewOfFile(section_.get(), FILE_MAP_READ, 0, 0, kReplyTextSize));
        if (!view_) working_.reset();
    }
    ~ReplyChannel() {
        if (view_) UnmapViewOfFile(view_);
    }
    bool Made() const { return working_.get() != nullptr; }
    HANDLE Working() const { return working_.get(); }
    // The text as the instance wrote it; nothing when it wrote none, or not a reply record.
    std::optional<Text> TakeText() const {
        if (!view_) return std::nullopt;
        std::uint32_t length = 0;
        std::memcpy(&length, view_ + 4, sizeof length);
        if (length > kMaxReplyText) return std::nullopt;
        return DecodeReply(view_, kReplyHeaderSize + 2 * std::size_t{length});
    }

  private:
    UniqueHandleK working_, section_;
    const std::uint8_t* view_ = nullptr;
};

void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

// The instance's exit code for the command, or nothing when no instance took it.
std::optional<int> Send(HWND instance, const Command& command, UINT timeoutMs) {
    const std::vector<std::uint8_t> record = EncodeCommand(command);
    COPYDATASTRUCT data{kCommandRecordTag, static_cast<DWORD>(record.size()),
                        const_cast<std::uint8_t*>(record.data())};
    // Messages waiting for us are taken first, so the instance never finds this thread hung
    // when it answers.
    Pump();
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(instance, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
                             SMTO_ABORTIFHUNG, timeoutMs, &result))
        return std::nullopt;
    return ExitCodeOfAnswer(result);
}

struct Sending {
    HWND instance;
    const Command* command;
    std::optional<int> code;
};

DWORD WINAPI SendFromThread(void* sending) {
    auto& s = *static_cast<Sending*>(sending);
    s.code = Send(s.instance, *s.command, kAnswerCapMs);
    return 0;
}

// The instance's exit code for the command, or nothing when no instance took it or it stopped
// working on it. Sent from a thread of its own, so that this one takes the instance's word
// that it is still at work meanwhile; the answer ends the wait the moment it comes.
std::optional<int> SendAndWait(HWND instance, const Command& command, HANDLE working) {
    // Given up on, the thread may still return into it: it lives until the process ends.
    static Sending sending;
    sending = {instance, &command, std::nullopt};
    const UniqueHandleK thread(CreateThread(nullptr, 0, SendFromThread, &sending, 0, nullptr));
    if (!thread) return std::nullopt;
    const ULONGLONG sent = GetTickCount64();
    ULONGLONG heard = sent;
    const HANDLE handles[] = {thread.get(), working};
    while (const ULONGLONG left = AnswerWaitLeft(sent, heard, GetTickCount64())) {
        const DWORD woke =
            WaitForMultipleObjects(working ? 2 : 1, handles, FALSE, static_cast<DWORD>(left));
        if (woke == WAIT_OBJECT_0) return sending.code;
        if (woke == WAIT_OBJECT_0 + 1) heard = GetTickCount64();
    }
    return std::nullopt;
}

bool InstanceRuns(const Text& mutexName) {
    const UniqueHandleK mutex(OpenMutexW(SYNCHRONIZE, FALSE, W(mutexName)));
    return static_cast<bool>(mutex);
}

// The main window of the instance, once it takes commands.
HWND AnsweringInstance() {
    HWND w = FindWindowW(L"TFrmOxmereMain", nullptr);
    Command ping;
    ping.verb = Verb::Ping;
    return w && Send(w, ping, kPingTimeoutMs) ? w : nullptr;
}

void StartInstance(const Text& programPath) {
    Text commandLine = FillIn(u"\"%s\" /startMin", programPath);
    const Text folder = programPath.substr(0, programPath.find_last_of(u'\\') + 1);
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    // Its own folder as its current one, so it holds none of the user's folders open; no
    // handles inherited, so a pipe we write to ends when we do.
    if (!CreateProcessW(W(programPath), reinterpret_cast<wchar_t*>(commandLine.data()), nullptr,
                        nullptr, FALSE, 0, nullptr, folder.empty() ? nullptr : W(folder), &si, &pi))
        return;
    const UniqueProcessInformation started(pi);
    WaitForInputIdle(started.process.get(), kStartWaitMs);
}

// The running instance's main window, once it answers; a new instance is started when none
// runs (and the command is worth one).
HWND ReachInstance(const Text& programPath, const Text& mutexName, bool mayStart) {
    const ULONGLONG until = GetTickCount64() + kStartWaitMs;
    if (InstanceRuns(mutexName)) {
        if (HWND w = AnsweringInstance()) return w;
    } else {
        if (!mayStart) return nullptr;
        StartInstance(programPath);
    }
    // Starting up: the mutex comes first, the main window a little later.
    do {
        if (HWND w = AnsweringInstance()) return w;
        Sleep(kPollMs);
    } while (GetTickCount64() < until);
    return nullptr;
}

// The system's text for the error, with its line end.
Text SystemMessage(DWORD error) {
    wchar_t* buffer = nullptr;
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    Text text = n ? FromW(buffer, n) : Text(u"unknown error.\r\n");
    LocalFree(buffer);
    return text;
}

int RunProgram(const Output& out, const ParsedCommandLine& parsed, HWND instance) {
    ReplyWindow reply;
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    Text commandLine = parsed.runCommandLine;
    // Started suspended, so its first window cannot come before the instance watches for it.
    if (!CreateProcessW(nullptr, reinterpret_cast<wchar_t*>(commandLine.data()), nullptr, nullptr,
                        FALSE, CREATE_SUSPENDED, nullptr, nullptr, &si, &pi)) {
        out.Err(FillIn(u"Cannot start %s: ", parsed.runProgram) + SystemMessage(GetLastError()));
        return kExitNothing;
    }
    const UniqueProcessInformation started(pi);
    Command command = parsed.command;
    command.processId = started.processId;
    command.reply = FromHwnd(reply.Hwnd());
    const std::optional<int> taken = Send(instance, command, kCommandTimeoutMs);
    ResumeThread(started.thread.get());
    if (!taken) {
        out.Err(FillIn(u"%s was started, but Oxmere did not answer to hide it.\r\n",
                       parsed.runProgram));
        return kExitNoInstance;
    }
    if (*taken != kExitDone) {
        out.Err(FillIn(u"%s was started; Oxmere watches too many programs to hide it.\r\n",
                       parsed.runProgram));
        return kExitNothing;
    }
    const ULONGLONG until = GetTickCount64() + kRunWaitMs;
    while (!reply.runDone) {
        const ULONGLONG now = GetTickCount64();
        if (now >= until) break;
        MsgWaitForMultipleObjects(0, nullptr, FALSE,
                                  static_cast<DWORD>(std::min<ULONGLONG>(until - now, 500)),
                                  QS_ALLINPUT);
        Pump();
        // Anyone may post that; the program's own end is what counts.
        if (reply.runEnded && WaitForSingleObject(started.process.get(), 0) == WAIT_OBJECT_0) {
            out.Err(FillIn(u"%s ended without showing a window.\r\n", parsed.runProgram));
            return kExitNothing;
        }
        reply.runEnded = false;
        if (!IsWindow(instance)) {
            out.Err(FillIn(u"Oxmere ended before a window of %s appeared.\r\n", parsed.runProgram));
            return kExitNoInstance;
        }
    }
    if (reply.runDone) return kExitDone;
    out.Err(FillIn(u"No window of %s appeared within 30 seconds.\r\n", parsed.runProgram));
    return kExitNothing;
}

int Carry(const Output& out, const ParsedCommandLine& parsed, const Text& programPath,
          const Text& mutexName) {
    const Verb verb = parsed.command.verb;
    // Starting Oxmere only to end it would do nothing but rewrite its start-up entry.
    HWND instance = ReachInstance(programPath, mutexName, verb != Verb::Exit);
    if (!instance) {
        out.Err(verb == Verb::Exit ? u"Oxmere is not running.\r\n"
                                   : u"Oxmere could not be reached.\r\n");
        return kExitNoInstance;
    }
    if (verb == Verb::Run) return RunProgram(out, parsed, instance);

    Command command = parsed.command;
    std::optional<ReplyChannel> channel;
    if (verb != Verb::Exit) {
        channel.emplace(verb == Verb::List);
        if (!channel->Made()) {
            out.Err(u"Oxmere could not be reached.\r\n");
            return kExitNoInstance;
        }
        command.reply = GetCurrentProcessId();
    }
    const std::optional<int> code =
        SendAndWait(instance, command, channel ? channel->Working() : nullptr);
    const std::optional<Text> text =
        code && verb == Verb::List ? channel->TakeText() : std::nullopt;
    if (!code || (verb == Verb::List && !text)) {
        out.Err(u"Oxmere did not answer.\r\n");
        return kExitNoInstance;
    }
    if (text) out.Out(*text);
    if (*code == kExitNothing)
        out.Err(verb == Verb::Show      ? u"No window hidden by Oxmere matched.\r\n"
                : verb == Verb::ShowAll ? u"No window is hidden.\r\n"
                                        : u"No window matched.\r\n");
    return *code;
}
}  // namespace

int RunCommand(const ParsedCommandLine& parsed, const Text& programPath, const Text& mutexName) {
    const Output out;
    if (parsed.kind == ParsedCommandLine::Kind::Bad || parsed.command.verb == Verb::Help) {
        const bool bad = parsed.kind == ParsedCommandLine::Kind::Bad;
        Text text = UsageText();
        if (bad) text.insert(0, parsed.error + u"\r\n");
        if (!out.Any())
            MessageBoxW(nullptr, W(text), L"Oxmere",
                        MB_OK | (bad ? MB_ICONWARNING : MB_ICONINFORMATION));
        else if (bad)
            out.Err(text);
        else
            out.Out(text);
        return bad ? kExitBadCommandLine : kExitDone;
    }
    try {
        return Carry(out, parsed, programPath, mutexName);
    } catch (...) {
        out.Err(u"Oxmere could not be reached.\r\n");
        return kExitNoInstance;
    }
}

}  // namespace oxm::remote::win32

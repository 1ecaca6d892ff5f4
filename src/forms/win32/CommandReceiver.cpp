#include "forms/win32/CommandReceiver.h"

#include <cstring>
#include <vector>

#include "forms/MenuCommands.h"
#include "forms/RemoteCommands.h"
#include "platform/Platform.h"
#include "platform/win32/Convert.h"
#include "platform/win32/Handles.h"
#include "ui/Application.h"

namespace oxm::win32 {

namespace {
Text ProcessPath(DWORD processId) {
    UniqueHandleK process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    wchar_t path[1024];
    DWORD n = static_cast<DWORD>(std::size(path));
    if (!process || !QueryFullProcessImageNameW(process.get(), 0, path, &n)) return {};
    return FromW(path, n);
}

// Only a command process is answered: the record names where the answer goes, and whoever
// sent it must not make Oxmere send messages or write to any other. Windows does not say who
// sent a message; the nearest it comes is that the process runs this program file, which only a
// command of this Oxmere does.
bool IsCommandProcess(DWORD processId) {
    const Text theirs = ProcessPath(processId);
    const Text ours = ProcessPath(GetCurrentProcessId());
    return !ours.empty() &&
           CompareStringOrdinal(W(theirs), static_cast<int>(theirs.size()), W(ours),
                                static_cast<int>(ours.size()), TRUE) == CSTR_EQUAL;
}

// /run's reply window: of a command process, and of its own kind.
bool IsReplyWindow(HWND w) {
    wchar_t name[32];
    const int n = GetClassNameW(w, name, static_cast<int>(std::size(name)));
    if (n <= 0 || FromW(name, static_cast<std::size_t>(n)) != remote::kReplyWindowClass)
        return false;
    DWORD processId = 0;
    return GetWindowThreadProcessId(w, &processId) && IsCommandProcess(processId);
}

// /list's text, into the section the command process made for it. Nothing here waits: a
// section too small for the text takes none of it.
void WriteText(std::uint32_t processId, const Text& text) {
    UniqueHandleK section(
        OpenFileMappingW(FILE_MAP_WRITE, FALSE, W(remote::ReplyTextName(processId))));
    if (!section) return;
    const std::vector<std::uint8_t> record = remote::EncodeReply(text);
    void* view = MapViewOfFile(section.get(), FILE_MAP_WRITE, 0, 0, record.size());
    if (!view) return;
    std::memcpy(view, record.data(), record.size());
    UnmapViewOfFile(view);
}
}  // namespace

LRESULT ReceiveCommand(TFrmOxmereMain& form, HWND main, LPARAM lp) {
    // The system copied cbData bytes into this process for the call; the pointer is good for
    // that many and no more.
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lp);
    // Nothing longer than the command line can make is read at all.
    if (!data || data->dwData != remote::kCommandRecordTag ||
        data->cbData > remote::kMaxCommandRecord)
        return 0;
    const auto command =
        remote::DecodeCommand(static_cast<const std::uint8_t*>(data->lpData), data->cbData);
    if (!command) return 0;
    const bool run = command->verb == remote::Verb::Run;
    // /exit and ping name nothing; /run its reply window; the others their command process.
    HWND reply = run ? ToHwnd(command->reply) : nullptr;
    if (run ? !IsReplyWindow(reply) : command->reply && !IsCommandProcess(command->reply)) return 0;

    auto runHidden = [reply](WinHandle window) {
        // Posted, never sent: the instance waits on no one. The window may be gone, or its
        // handle another's by now.
        if (IsReplyWindow(reply))
            PostMessageW(reply, remote::kRunDoneMessage, 0, static_cast<LPARAM>(window));
    };
    UniqueHandleK working;
    if (command->reply && !run)
        working.reset(
            OpenEventW(EVENT_MODIFY_STATE, FALSE, W(remote::ReplyEventName(command->reply))));
    ULONGLONG told = GetTickCount64();
    auto tell = [&working, &told] {
        // Once a second is enough to keep the command waiting, and costs the work nothing.
        const ULONGLONG now = GetTickCount64();
        if (now - told < 1000 || !working) return;
        told = now;
        SetEvent(working.get());
    };
    CommandOutcome outcome;
    ui::Guarded([&] { outcome = ExecuteCommand(form, *command, runHidden, tell); });
    if (outcome.refused) return 0;
    if (command->verb == remote::Verb::List) WriteText(command->reply, outcome.output);
    // Ended from the loop, as the menu's Exit is, after the command process has its answer.
    if (outcome.exitAfterAnswer) PostMessageW(main, WM_COMMAND, MAKEWPARAM(kCmdExit, 0), 0);
    return static_cast<LRESULT>(remote::Answer(outcome.exitCode));
}

}  // namespace oxm::win32

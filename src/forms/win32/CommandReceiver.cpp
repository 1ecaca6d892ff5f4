#include "forms/win32/CommandReceiver.h"

#include "forms/MenuCommands.h"
#include "forms/RemoteCommands.h"
#include "platform/Platform.h"
#include "platform/win32/Convert.h"
#include "ui/Application.h"

namespace oxm::win32 {

namespace {
// How long the command process may take to take /list's text. It waits for it in a sent
// message, so it takes it at once; the window thread is never held longer than a hotkey waits.
constexpr UINT kReplyTimeoutMs = 100;

// Only a command process's own kind of window is answered: the record names a window, and
// whoever sent it must not make Oxmere send text or messages to any other. Windows does not
// say who sent a message; the nearest it comes is that the window is of a process running
// this program file, which only a command of this Oxmere is.
bool IsReplyWindow(HWND main, HWND w) {
    wchar_t name[32];
    const int n = GetClassNameW(w, name, static_cast<int>(std::size(name)));
    if (n <= 0 || FromW(name, static_cast<std::size_t>(n)) != remote::kReplyWindowClass)
        return false;
    auto& in = *Sys().inspector;
    const Text theirs = in.ProgramPath(FromHwnd(w));
    const Text ours = in.ProgramPath(FromHwnd(main));
    return !ours.empty() &&
           CompareStringOrdinal(W(theirs), static_cast<int>(theirs.size()), W(ours),
                                static_cast<int>(ours.size()), TRUE) == CSTR_EQUAL;
}

void SendText(HWND main, HWND reply, const Text& text) {
    const std::vector<std::uint8_t> record = remote::EncodeReply(text);
    COPYDATASTRUCT data{remote::kReplyRecordTag, static_cast<DWORD>(record.size()),
                        const_cast<std::uint8_t*>(record.data())};
    DWORD_PTR result = 0;
    // No other sent message is taken meanwhile.
    SendMessageTimeoutW(reply, WM_COPYDATA, reinterpret_cast<WPARAM>(main),
                        reinterpret_cast<LPARAM>(&data), SMTO_BLOCK | SMTO_ABORTIFHUNG,
                        kReplyTimeoutMs, &result);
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
    HWND reply = command->replyWindow ? ToHwnd(command->replyWindow) : nullptr;
    if (reply && !IsReplyWindow(main, reply)) return 0;

    auto runHidden = [main, reply](WinHandle window) {
        // Posted, never sent: the instance waits on no one. The window may be gone, or its
        // handle another's by now.
        if (IsReplyWindow(main, reply))
            PostMessageW(reply, remote::kRunDoneMessage, 0, static_cast<LPARAM>(window));
    };
    ULONGLONG told = GetTickCount64();
    auto working = [main, reply, &told] {
        // Once a second is enough to keep the command waiting, and costs the work nothing.
        const ULONGLONG now = GetTickCount64();
        if (now - told < 1000) return;
        told = now;
        if (IsReplyWindow(main, reply)) PostMessageW(reply, remote::kWorkingMessage, 0, 0);
    };
    CommandOutcome outcome;
    ui::Guarded([&] { outcome = ExecuteCommand(form, *command, runHidden, working); });
    if (outcome.refused) return 0;
    if (command->verb == remote::Verb::List) SendText(main, reply, outcome.output);
    // Ended from the loop, as the menu's Exit is, after the command process has its answer.
    if (outcome.exitAfterAnswer) PostMessageW(main, WM_COMMAND, MAKEWPARAM(kCmdExit, 0), 0);
    return static_cast<LRESULT>(remote::Answer(outcome.exitCode));
}

}  // namespace oxm::win32

// The anchors a command's round trip is measured against (scripts/bench.sh, section "command"),
// built with the program's toolchain and flags but none of its code:
//   OxmSendCopyData.exe  finds the running Oxmere's main window, sends it one WM_COPYDATA and
//                        exits: the least any program that hands a command over can do. The
//                        record is a ping, which the instance checks and answers at once.
//   OxmStartExit.exe     only starts and exits (built without OXM_ANCHOR_SEND).
// Exit code 0 once the instance has answered, 3 when it was not reached.
#include <windows.h>

#include <cstdint>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
#if defined(OXM_ANCHOR_SEND)
    // The command record (src/remote/RemoteCommand.h) of a ping: version 1, verb 9, no flags,
    // no reply window, no process, no texts.
    std::uint32_t record[7] = {1, 9, 0, 0, 0, 0, 0};
    COPYDATASTRUCT data{0x434D584F, sizeof(record), record};
    HWND instance = FindWindowW(L"TFrmOxmereMain", nullptr);
    DWORD_PTR answer = 0;
    if (!instance ||
        !SendMessageTimeoutW(instance, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
                             SMTO_ABORTIFHUNG, 5000, &answer) ||
        (answer & ~DWORD_PTR{0xFFFF}) != 0x4F580000)
        return 3;
#endif
    return 0;
}

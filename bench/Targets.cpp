// Other programs' windows for the benchmarks and drills.
//   OxmTargets.exe <count> <title prefix> [hang-event]
// Creates <count> visible top-level windows titled "<prefix> <n>" and pumps their messages.
// With a hang event name, it stops pumping for good once that event is set: a hung program.
#include <windows.h>

#include <shellapi.h>

#include <cstdlib>
#include <string>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    const int count = argc > 1 ? _wtoi(argv[1]) : 1;
    const std::wstring prefix = argc > 2 ? argv[2] : L"Bench target";
    HANDLE hang = argc > 3 ? OpenEventW(SYNCHRONIZE, FALSE, argv[3]) : nullptr;

    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = instance;
    wc.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = L"OxmBenchTarget";
    RegisterClassW(&wc);
    for (int i = 0; i < count; ++i) {
        const std::wstring title = prefix + L" " + std::to_wstring(i + 1);
        CreateWindowExW(0, wc.lpszClassName, title.c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                        20 + (i % 40) * 8, 20 + (i % 30) * 8, 240, 120, nullptr, nullptr, instance,
                        nullptr);
    }
    MSG msg;
    for (;;) {
        const DWORD r =
            MsgWaitForMultipleObjects(hang ? 1 : 0, &hang, FALSE, INFINITE, QS_ALLINPUT);
        if (hang && r == WAIT_OBJECT_0) Sleep(INFINITE);
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) return 0;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
}

#include "ui/win32/FatalError.h"

#include <windows.h>

#include <exception>

#include "platform/win32/Convert.h"
#include "platform/win32/Handles.h"
#include "ui/Application.h"

namespace oxm::ui::win32 {

namespace {
struct Report {
    Text text;
    Text caption;
};

DWORD WINAPI ShowReport(void* param) {
    const auto* report = static_cast<const Report*>(param);
    MessageBoxW(nullptr, oxm::win32::W(report->text), oxm::win32::W(report->caption),
                MB_OK | MB_ICONERROR | MB_TOPMOST | MB_SETFOREGROUND);
    return 0;
}

// STATUS_FAIL_FAST_EXCEPTION, the code the fail-fast path ends the process with.
constexpr UINT kFailFastExitCode = 0xC0000602;

LONG g_endingThread = 0;

[[noreturn]] void ReportAndFailFast() noexcept {
    const LONG self = static_cast<LONG>(GetCurrentThreadId());
    const LONG first = InterlockedCompareExchange(&g_endingThread, self, 0);
    if (first == 0) {
        try {
            Report report{TApplication::FatalErrorText(std::current_exception()),
                          Application().Title};
            if (report.caption.empty()) report.caption = u"Oxmere";
            // The box runs on a thread of its own: its loop must not hand this thread's
            // messages to the program's windows, whose state is what failed.
            if (const oxm::win32::UniqueHandleK shower(
                    CreateThread(nullptr, 0, ShowReport, &report, 0, nullptr));
                shower) {
                WaitForSingleObject(shower.get(), INFINITE);
            } else {
                ShowReport(&report);
            }
        } catch (...) {
        }
    } else if (first != self) {
        // Another thread is showing the box and ends the process when it is closed.
        for (;;) Sleep(INFINITE);
    }
    RaiseFailFastException(nullptr, nullptr, 0);
    // Not reached: the fail-fast exception passes every handler and ends the process.
    TerminateProcess(GetCurrentProcess(), kFailFastExitCode);
    for (;;) Sleep(INFINITE);
}
}  // namespace

void InstallFatalErrorHandler() { std::set_terminate(&ReportAndFailFast); }

}  // namespace oxm::ui::win32

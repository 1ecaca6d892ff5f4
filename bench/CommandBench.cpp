// oxm_bench command [rounds]: a command's round trip, start to exit, against the anchors of
// bench/CommandAnchor.cpp, with Oxmere running over 50 windows of another program.
//
// Each round runs, in an order rotated from round to round, the start-and-exit anchor, the bare
// WM_COPYDATA sender, "Oxmere.exe /list" and "Oxmere.exe /hide /title:X" (X the title of one of
// the 50 windows, shown again after each round by an untimed /show). Every process gets the
// null device as its standard output and error, as a script that throws the text away would
// give it, and is timed from CreateProcess to its end. The figure is the median of each round's
// own ratio to the bare sender of the same round, which keeps the machine's load out of it.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "e2e/Harness.h"

using namespace e2e;

namespace {

double NowMs() {
    LARGE_INTEGER f, t;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) * 1000.0 / static_cast<double>(f.QuadPart);
}

double MedianOf(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Timed {
    double ms = -1;  // -1: did not start, or did not end within a minute
    DWORD code = 0;
};

// Start to end of one process, its standard handles on the null device.
Timed RunTimed(const std::wstring& exe, const std::wstring& args) {
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    HANDLE null =
        CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    &inherit, OPEN_EXISTING, 0, nullptr);
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = si.hStdOutput = si.hStdError = null;
    PROCESS_INFORMATION pi{};
    std::wstring cmd = L"\"" + exe + L"\"";
    if (!args.empty()) cmd += L" " + args;
    Timed t;
    const double t0 = NowMs();
    if (CreateProcessW(exe.c_str(), cmd.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si,
                       &pi)) {
        // Nothing of this thread needs its messages taken meanwhile: the windows are another
        // program's.
        if (WaitForSingleObject(pi.hProcess, 60000) == WAIT_OBJECT_0) {
            t.ms = NowMs() - t0;
            GetExitCodeProcess(pi.hProcess, &t.code);
        } else {
            TerminateProcess(pi.hProcess, 99);
        }
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
    CloseHandle(null);
    return t;
}

struct Ratios {
    std::vector<double> v;
    std::string Figure() const {
        std::vector<double> s = v;
        std::sort(s.begin(), s.end());
        char buf[128];
        if (s.empty()) return "-";
        std::snprintf(buf, sizeof buf, "%.2f x (rounds %.2f to %.2f)", MedianOf(s), s.front(),
                      s.back());
        return buf;
    }
};

}  // namespace

int CommandRoundTrip(int rounds) {
    constexpr int kWindows = 50;
    const std::wstring prefix = L"Command target";
    const std::wstring title = prefix + L" " + std::to_wstring(kWindows);
    KillStrayOxmere();
    Launched targets = Launch(ExeFolder() + L"OxmTargets.exe",
                              std::to_wstring(kWindows) + L" \"" + prefix + L"\"");
    if (!targets.process) return 2;
    std::vector<HWND> windows;
    const bool up = WaitFor(
        [&] {
            windows = TopWindows(targets.pid, L"OxmBenchTarget");
            if (static_cast<int>(windows.size()) != kWindows) return false;
            return std::all_of(windows.begin(), windows.end(),
                               [](HWND w) { return IsWindowVisible(w) != FALSE; });
        },
        120000);
    HWND target = nullptr;
    for (HWND w : windows)
        if (WindowText(w) == title) target = w;
    int result = 0;
    {
        Oxmere app;
        if (!up || !target || !app.Start(L"/startMin", Oxmere::Until::TrayIcon)) {
            result = 3;
        } else {
            const std::wstring oxmere = OxmerePath();
            const std::wstring hide = L"/hide \"/title:" + title + L"\"";
            const std::wstring show = L"/show \"/title:" + title + L"\"";
            const std::wstring sender = ExeFolder() + L"OxmSendCopyData.exe";
            const std::wstring bare = ExeFolder() + L"OxmStartExit.exe";
            enum { kStart, kSend, kList, kHide, kKinds };
            auto run = [&](int kind) {
                switch (kind) {
                    case kStart:
                        return RunTimed(bare, L"");
                    case kSend:
                        return RunTimed(sender, L"");
                    case kList:
                        return RunTimed(oxmere, L"/list");
                    default: {
                        Timed t = RunTimed(oxmere, hide);
                        // The hide is posted to the window's thread: it goes a little after the
                        // answer.
                        if (t.code != 0 || !WaitFor([&] { return !IsWindowVisible(target); }))
                            t.ms = -1;
                        RunTimed(oxmere, show);
                        if (!WaitFor([&] { return IsWindowVisible(target) != FALSE; })) t.ms = -1;
                        return t;
                    }
                }
            };
            // The first start of each program file is slower under Wine: not counted.
            for (int kind = 0; kind < kKinds; ++kind) run(kind);
            std::vector<double> ms[kKinds];
            Ratios list, hideRatio;
            int failed = 0;
            for (int r = 0; r < rounds; ++r) {
                double t[kKinds];
                for (int i = 0; i < kKinds; ++i) {
                    const int kind = (i + r) % kKinds;
                    const Timed one = run(kind);
                    t[kind] = one.ms;
                    if (kind != kStart && one.code != 0) t[kind] = -1;
                }
                if (std::any_of(std::begin(t), std::end(t), [](double x) { return x < 0; })) {
                    ++failed;
                    continue;
                }
                for (int k = 0; k < kKinds; ++k) ms[k].push_back(t[k]);
                list.v.push_back(t[kList] / t[kSend]);
                hideRatio.v.push_back(t[kHide] / t[kSend]);
                std::printf(
                    "# round %d: start-and-exit %.0f, bare sender %.0f, /list %.0f, /hide %.0f "
                    "ms\n",
                    r + 1, t[kStart], t[kSend], t[kList], t[kHide]);
            }
            const double m[kKinds] = {MedianOf(ms[kStart]), MedianOf(ms[kSend]),
                                      MedianOf(ms[kList]), MedianOf(ms[kHide])};
            auto row = [&](const char* what, const Ratios& ratios, double cmd) {
                char measure[256], figure[384];
                std::snprintf(measure, sizeof measure,
                              "Command round trip, start to exit: %s / bare WM_COPYDATA sender "
                              "(median of %d per-round ratios)",
                              what, static_cast<int>(ratios.v.size()));
                std::snprintf(figure, sizeof figure,
                              "%s; medians %.0f / %.0f ms, start-and-exit alone %.0f ms",
                              ratios.Figure().c_str(), cmd, m[kSend], m[kStart]);
                const bool met = !ratios.v.empty() && MedianOf(ratios.v) <= 1.5;
                std::printf("| %s | %s | <= 1.5 x | %s |\n", measure, figure,
                            met ? "met" : "missed");
            };
            row("`/list` (50 windows)", list, m[kList]);
            row("`/hide /title:X`", hideRatio, m[kHide]);
            if (failed) std::printf("# command rounds that failed and were left out: %d\n", failed);
            std::fflush(stdout);
            app.Exit();
        }
    }
    TerminateProcess(targets.process, 0);
    WaitForSingleObject(targets.process, 10000);
    CloseHandle(targets.process);
    return result;
}

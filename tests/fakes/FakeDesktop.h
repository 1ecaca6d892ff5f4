#pragma once
// A simulated desktop: top-level windows with owner, title, class, visibility, placement,
// icons and a "hung" flag, behaving as the Win32 calls the program makes.
#include <map>
#include <vector>

#include "platform/WindowSystem.h"

namespace oxm::fake {

struct FakeWindow {
    WinHandle handle = 0;
    WinHandle owner = 0;
    Text title;
    Text className = u"FakeClass";
    bool visible = true;
    WindowPlacement placement{44, 0, SW_SHOWNORMAL_, {-1, -1}, {-1, -1}, {10, 10, 410, 310}};
    IconHandle iconSmall2 = 0, iconSmall = 0, iconBig = 0;  // WM_GETICON answers
    IconHandle classIconSmall = 0, classIcon = 0;
    bool hung = false;
    Text programPath = u"C:\\Program Files\\Fake\\fakeapp.exe";
    // Show commands posted with ShowWindowAsync that a hung thread has not run yet.
    std::vector<std::uint32_t> pendingAsync;
};

class FakeDesktop : public IWindowInspector,
                    public IWindowPlacer,
                    public IWindowEnumerator,
                    public IForeground,
                    public IWorkArea {
public:
    // Adds a window on top of the z-order and returns its handle.
    WinHandle Add(FakeWindow w);
    // Adds a visible, unowned, titled window.
    WinHandle AddApp(const Text& title, IconHandle icon = 0);
    void Destroy(WinHandle w);
    FakeWindow* Find(WinHandle w);
    FakeWindow& Get(WinHandle w);
    // The hung thread wakes up and runs what was posted to it.
    void Unhang(WinHandle w);

    WinHandle foreground = 0;
    Rect workArea{0, 0, 1024, 738};
    // Calls made on hung windows that would have waited for their thread.
    int blockingCallsOnHung = 0;
    int iconMessagesSent = 0;
    std::vector<std::pair<WinHandle, WindowPlacement>> placementsWritten;

    // IWindowInspector
    bool IsWindow(WinHandle w) override;
    bool IsWindowVisible(WinHandle w) override;
    WinHandle GetOwner(WinHandle w) override;
    Text WindowText(WinHandle w) override;
    Text ClassNameOf(WinHandle w) override;
    IconHandle QueryIconMessage(WinHandle w, int kind, bool& answered) override;
    IconHandle GetClassIcon(WinHandle w, bool small) override;
    bool IsHung(WinHandle w) override;
    Text ProgramPath(WinHandle w) override;
    // IWindowPlacer
    bool GetWindowPlacement(WinHandle w, WindowPlacement& wp) override;
    bool SetWindowPlacement(WinHandle w, const WindowPlacement& wp) override;
    bool ShowWindowAsync(WinHandle w, std::uint32_t showCmd) override;
    // IWindowEnumerator
    void EnumWindows(const std::function<bool(WinHandle)>& callback) override;
    WinHandle FindByClass(const Text& className) override;
    // IForeground, IWorkArea
    WinHandle GetForegroundWindow() override { return foreground; }
    bool SetForegroundWindow(WinHandle w) override {
        if (!Find(w)) return false;
        foreground = w;
        return true;
    }
    Rect GetWorkArea() override { return workArea; }

private:
    void ApplyShow(FakeWindow& w, std::uint32_t cmd);
    std::vector<FakeWindow> windows_;  // z-order: front first
    WinHandle next_ = 0x10010;
};

}  // namespace oxm::fake

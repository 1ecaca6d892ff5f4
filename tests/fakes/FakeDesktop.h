#pragma once
// A simulated desktop: top-level windows with owner, title, class, visibility, placement,
// icons and a "hung" flag, behaving as the Win32 calls the program makes.
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/Processes.h"
#include "platform/WindowSystem.h"

namespace oxm::fake {

struct FakeWindow {
    WinHandle handle = 0;
    WinHandle owner = 0;
    Text title;
    Text className = u"FakeClass";
    bool visible = true;
    WindowPlacement placement{0, SW_SHOWNORMAL_, {-1, -1}, {-1, -1}, {10, 10, 410, 310}};
    IconHandle iconSmall2 = 0, iconSmall = 0, iconBig = 0;  // WM_GETICON answers
    IconHandle classIconSmall = 0, classIcon = 0;
    bool hung = false;
    Text programPath = u"C:\\Program Files\\Fake\\fakeapp.exe";
    // Show commands posted with ShowWindowAsync that a hung thread has not run yet.
    std::vector<std::uint32_t> pendingAsync;
    // Kept off screen by the desktop window manager while it reports visible.
    bool cloaked = false;
    // The program file of its process; empty when that process cannot be opened.
    Text program = u"C:\\Fake\\fake.exe";
    // The integrity level of its process. A window of a higher level than the desktop's own
    // refuses every change from us, whether or not its level can be read.
    std::uint32_t integrity = 0x2000;
    bool integrityReadable = true;
    // Set for a child window (FindChildWindow finds it; it is not top-level).
    WinHandle parent = 0;
    // The process the window belongs to.
    std::uint32_t processId = 0x700;
    // On a window that owns none: of it and the windows it owns, the one activated last
    // (GetLastActivePopup); 0 reads as the window itself.
    WinHandle lastActive = 0;
};

class FakeDesktop : public IWindowInspector,
                    public IWindowPlacer,
                    public IWindowEnumerator,
                    public IForeground,
                    public IWorkArea,
                    public IFileIcons,
                    public IProcesses {
  public:
    // Adds a window on top of the z-order and returns its handle.
    WinHandle Add(FakeWindow w);
    // Adds a visible, unowned, titled window.
    WinHandle AddApp(const Text& title, IconHandle icon = 0);
    // Adds a child window of a top-level one.
    WinHandle AddChild(WinHandle parent, FakeWindow w);
    void Destroy(WinHandle w);
    FakeWindow* Find(WinHandle w);
    FakeWindow& Get(WinHandle w);
    // The hung thread wakes up and runs what was posted to it.
    void Unhang(WinHandle w);
    // Top-level windows, front first.
    std::vector<WinHandle> ZOrder() const;

    WinHandle foreground = 0;
    Rect workArea{0, 0, 1024, 738};
    // Calls made on hung windows that would have waited for their thread.
    int blockingCallsOnHung = 0;
    int iconMessagesSent = 0;
    // How often each question about a window was asked ("visible", "owner", "title", "class",
    // "exists", "cloaked", "program").
    std::map<std::string, int> asked;
    std::vector<std::pair<WinHandle, WindowPlacement>> placementsWritten;
    // This process's integrity level (nullopt: it cannot be read).
    std::optional<std::uint32_t> ownIntegrity = 0x2000;
    // Program files that carry an icon; LoadSmallIcon makes a new icon for each load.
    std::set<Text> filesWithIcons;
    int fileIconLoads = 0;
    std::set<IconHandle> liveFileIcons;
    int badIconDestroys = 0;

    // IWindowInspector
    bool IsWindow(WinHandle w) override;
    bool IsWindowVisible(WinHandle w) override;
    WinHandle GetOwner(WinHandle w) override;
    WinHandle GetRootOwner(WinHandle w) override;
    WinHandle GetLastActivePopup(WinHandle w) override;
    Text WindowText(WinHandle w) override;
    Text WholeWindowText(WinHandle w) override;
    Text ClassNameOf(WinHandle w) override;
    IconHandle QueryIconMessage(WinHandle w, int kind, bool& answered) override;
    IconHandle GetClassIcon(WinHandle w, bool small) override;
    bool IsHung(WinHandle w) override;
    bool IsCloaked(WinHandle w) override;
    WinHandle FindChildWindow(WinHandle w, const Text& className) override;
    Text ProgramPath(WinHandle w) override;
    std::optional<std::uint32_t> IntegrityLevel(WinHandle w) override;
    std::optional<std::uint32_t> OwnIntegrityLevel() override { return ownIntegrity; }
    // IWindowPlacer
    bool GetWindowPlacement(WinHandle w, WindowPlacement& wp) override;
    Placed SetWindowPlacement(WinHandle w, const WindowPlacement& wp) override;
    bool ShowWindowAsync(WinHandle w, std::uint32_t showCmd) override;
    // IWindowEnumerator
    void EnumWindows(const std::function<bool(WinHandle)>& callback) override;
    std::vector<WinHandle> OwnedWindows(WinHandle owner) override;
    WinHandle FindByClass(const Text& className) override;
    std::vector<WinHandle> FindAllByClass(const Text& className) override;
    // IForeground, IWorkArea
    WinHandle GetForegroundWindow() override { return foreground; }
    // Brings the window to the front and activates it.
    bool SetForegroundWindow(WinHandle w) override;
    Rect GetWorkArea() override { return workArea; }
    // IFileIcons
    IconHandle LoadSmallIcon(const Text& path) override;
    void DestroyIcon(IconHandle icon) override;
    // IProcesses. A process runs from StartProcess until EndProcess; its id may then be given
    // to another. A process started by one of a held group belongs to that group too.
    struct FakeProcess {
        std::uint32_t id = 0, parent = 0;
        bool running = true;
        int group = -1;
    };
    std::vector<FakeProcess> processes;  // oldest first
    int groupsHeld = 0;                  // groups handed out and not yet released
    void StartProcess(std::uint32_t id, std::uint32_t parent);
    void EndProcess(std::uint32_t id);
    FakeProcess* RunningProcess(std::uint32_t id);
    // Start: the paths asked for, and whether it succeeds.
    std::vector<Text> started;
    bool startSucceeds = true;
    bool Start(const Text& path) override {
        started.push_back(path);
        return startSucceeds;
    }
    std::uint32_t ProcessIdOf(WinHandle w) override {
        const FakeWindow* f = Find(w);
        return f ? f->processId : 0;
    }
    std::unique_ptr<IProcessGroup> HoldStarted(std::uint32_t processId, WinHandle starter) override;

  private:
    // Calls `at` with each owner up the chain from w, nearest first, until it answers true (then
    // true) or the chain ends; at most 32 steps, as the real walk.
    bool AnyOwner(WinHandle w, const std::function<bool(WinHandle)>& at);
    void ApplyShow(FakeWindow& w, std::uint32_t cmd);
    // As SetWindowPos with HWND_TOP: the window goes to the front, and the windows it owns
    // stay above it in their order.
    void BringToFront(WinHandle w);
    void Activate(WinHandle w);
    bool Refuses(const FakeWindow& w) const;
    std::vector<FakeWindow> windows_;  // z-order: front first
    std::vector<FakeWindow> children_;
    IconHandle nextFileIcon_ = 0xF1000;
    WinHandle next_ = 0x10010;
    int nextGroup_ = 0;
};

}  // namespace oxm::fake

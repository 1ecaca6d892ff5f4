/*
 * Declares one class that serves six window-system interfaces through Win32, so callers see each
 * role separately while all share one object. Messages to other threads' windows wait at most the
 * timeouts below, and the process's own integrity level is read once and kept.
 */
#pragma once
// The window-system operations on real Win32 windows. Nothing here waits without bound on a
// window whose thread does not answer.
#include "platform/WindowSystem.h"

namespace oxm::win32 {

// How long a message to another thread's window may wait before it counts as unanswered.
inline constexpr unsigned kIconQueryTimeoutMs = 50;
// kIconQueryTimeoutMs bounds the WM_GETICON query, and kHungProbeTimeoutMs bounds the WM_NULL
// probe in IsHung.
inline constexpr unsigned kHungProbeTimeoutMs = 100;

class Win32WindowSystem : public IWindowInspector,
                          public IWindowPlacer,
                          public IWindowEnumerator,
                          public IForeground,
                          public IWorkArea,
                          public IFileIcons {
  public:
    // IWindowInspector
    bool IsWindow(WinHandle w) override;
    bool IsWindowVisible(WinHandle w) override;
    WinHandle GetOwner(WinHandle w) override;
    // Follows the owner chain to its end, at most 32 steps, and gives 0 for a handle that is not a
    // window.
    WinHandle GetRootOwner(WinHandle w) override;
    WinHandle GetLastActivePopup(WinHandle w) override;
    Text WindowText(WinHandle w) override;
    Text WholeWindowText(WinHandle w) override;
    Text ClassNameOf(WinHandle w) override;
    IconHandle QueryIconMessage(WinHandle w, int kind, bool& answered) override;
    IconHandle GetClassIcon(WinHandle w, bool small) override;
    // Windows of the calling thread and windows destroyed while being probed never count as hung.
    bool IsHung(WinHandle w) override;
    bool IsCloaked(WinHandle w) override;
    WinHandle FindChildWindow(WinHandle w, const Text& className) override;
    Text ProgramPath(WinHandle w) override;
    std::optional<std::uint32_t> IntegrityLevel(WinHandle w) override;
    std::optional<std::uint32_t> OwnIntegrityLevel() override;
    // IWindowPlacer
    bool GetWindowPlacement(WinHandle w, WindowPlacement& wp) override;
    // Falls back to the show command alone when placing fails. Returns Refused when either call
    // was denied access, and Failed otherwise.
    Placed SetWindowPlacement(WinHandle w, const WindowPlacement& wp) override;
    bool ShowWindowAsync(WinHandle w, std::uint32_t showCmd) override;
    // IWindowEnumerator
    void EnumWindows(const std::function<bool(WinHandle)>& callback) override;
    std::vector<WinHandle> OwnedWindows(WinHandle owner) override;
    WinHandle FindByClass(const Text& className) override;
    std::vector<WinHandle> FindAllByClass(const Text& className) override;
    // IForeground
    WinHandle GetForegroundWindow() override;
    bool SetForegroundWindow(WinHandle w) override;
    // IWorkArea
    Rect GetWorkArea() override;
    // IFileIcons
    IconHandle LoadSmallIcon(const Text& path) override;
    void DestroyIcon(IconHandle icon) override;

  private:
    // Empty until first asked; after that it holds the answer, including nullopt when the token
    // could not be read, so a failed read is not retried.
    std::optional<std::optional<std::uint32_t>> ownIntegrity_;
};

}  // namespace oxm::win32

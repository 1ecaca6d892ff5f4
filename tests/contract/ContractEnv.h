#pragma once
// What the contract cases need from a desktop and its services: real windows, processes and
// input of this process and the real registry, notification area, hotkeys, window marks,
// window events, keyboard layout, shell and mutexes under Wine, or the fakes natively. Both must
// give the same answers, except where Wine and Windows differ: there a case expects what the fake
// follows on the fake, and what Wine does under Wine.
#include <chrono>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/Platform.h"
#include "support/WaitFor.h"

namespace oxm::contract {

struct WindowSpec {
    Text title;
    Text className;  // empty: the environment's ordinary window class
    WinHandle owner = 0;
    bool visible = true;
    // The state it is shown in (normal, minimised, maximised); a hidden window is put in this
    // state first and then hidden.
    std::uint32_t show = SW_SHOWNORMAL_;
    Rect normal{60, 50, 460, 350};
    // Given to the window itself (answers to WM_GETICON) and registered with its class.
    IconHandle smallIcon = 0, bigIcon = 0;
    IconHandle classSmallIcon = 0, classIcon = 0;
};

enum class Side { Fake, Wine };

class ContractEnv {
  public:
    virtual ~ContractEnv() = default;
    virtual Side side() const = 0;
    // Every service the cases use; the window system, registry, notification icons, hotkeys,
    // window tags and window events are always there.
    virtual Platform& platform() = 0;
    // Where the registry cases may write, under HKEY_CURRENT_USER; gone when the env is.
    virtual Text ScratchRegistryKey() = 0;
    // Whether the desktop's notification area is there (a shell starting up may take a moment).
    virtual bool NotificationAreaReady() = 0;
    virtual WinHandle CreateTopLevel(const WindowSpec& want) = 0;
    virtual void Destroy(WinHandle w) = 0;
    // A child window of that class inside a top-level one.
    virtual WinHandle CreateChild(WinHandle parent, const Text& className) = 0;
    // A window whose thread has stopped reading its messages, until Unblock.
    virtual WinHandle CreateBlockedWindow(const WindowSpec& want) = 0;
    virtual void Unblock(WinHandle w) = 0;
    // A distinct, valid icon handle that lives as long as the environment.
    virtual IconHandle MakeIcon() = 0;
    virtual void MakeForeground(WinHandle w) = 0;
    // Minimises the window as its minimise button would.
    virtual void Minimize(WinHandle w) = 0;
    // The file name (no folder) of the program that owns the windows made here.
    virtual Text ProgramFileName() = 0;
    // This process's id, which its windows report.
    virtual std::uint32_t ProcessId() = 0;
    // A process this one starts, which runs until EndProcess or the end of the environment.
    // With a name, it holds a mutex of that name from before this returns.
    virtual std::uint32_t StartProcess(const Text& mutexName = {}) = 0;
    // A program started by a launcher that this process started and that has ended since:
    // {launcher, program}. The program runs as StartProcess's do.
    virtual std::pair<std::uint32_t, std::uint32_t> StartThroughLauncher() = 0;
    // Ends a process started here, and waits until it is gone.
    virtual void EndProcess(std::uint32_t processId) = 0;
    // The full path of a program that, given SignalParameters(), makes Signalled() true and ends.
    virtual Text SignalProgram() = 0;
    virtual Text SignalParameters() = 0;
    virtual bool Signalled() = 0;
    // The path of a program file that is not there.
    virtual Text MissingProgram() = 0;
    // Right-clicks (down and up, as a mouse does) the minimise button of a shown top-level
    // window made here, and answers the requests that came of it: (window asked, window to
    // hide). None means the click reached the window itself.
    virtual std::vector<std::pair<WinHandle, WinHandle>> RightClickMinimizeButton(WinHandle w) = 0;
    // Lets this thread's windows handle what was sent or posted to them, and the window events
    // and timers come in. The fake's clock moves on by 10 ms at each call.
    virtual void Pump() = 0;
};

std::unique_ptr<ContractEnv> MakeContractEnv();

// Polls every 10 ms, pumping in between, until cond holds or the limit passes.
inline bool WaitFor(ContractEnv& env, const std::function<bool()>& cond,
                    std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    return test::PollUntil(cond, limit, [&env] { env.Pump(); });
}

}  // namespace oxm::contract

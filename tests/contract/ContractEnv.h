#pragma once
// What the window-system contract cases need from a desktop: real windows of this process
// under Wine, or the simulated desktop natively. Both must give the same answers.
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "platform/Platform.h"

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

class ContractEnv {
public:
    virtual ~ContractEnv() = default;
    virtual Platform& platform() = 0;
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
    // The file name (no folder) of the program that owns the windows made here.
    virtual Text ProgramFileName() = 0;
    // Lets this thread's windows handle what was sent or posted to them.
    virtual void Pump() = 0;
};

std::unique_ptr<ContractEnv> MakeContractEnv();

// Polls every 10 ms, pumping in between, until cond holds or the limit passes.
inline bool WaitFor(ContractEnv& env, const std::function<bool()>& cond,
                    std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        env.Pump();
        if (cond()) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace oxm::contract

/*
 * Builds the contract environment on the simulated desktop, so the shared contract cases run
 * natively against fakes. One FakeDesktop answers as inspector, placer, enumerator, foreground,
 * work area, file icons and process list, while the registry, notify icons, hotkeys, tags, events,
 * keyboard, shell, mutexes and mouse hook each get a fake of their own. The test hooks change the
 * desktop first and then report the change to the event fake's sink when one is attached, in the
 * order the real system reports it. Processes are numbered by a counter, and a map records which
 * mutex each started process holds, so ending the process can release it.
 */
#include <algorithm>
#include <map>

#include "contract/ContractEnv.h"
#include "fakes/FakeDesktop.h"
#include "fakes/FakeServices.h"
#include "fakes/FakeWindowTags.h"

namespace oxm::contract {
namespace {

class FakeContractEnv : public ContractEnv {
  public:
    // Every Platform slot points at a member of this object, so the platform is valid only as long
    // as the environment lives.
    FakeContractEnv() {
        platform_.inspector = &desktop_;
        platform_.placer = &desktop_;
        platform_.enumerator = &desktop_;
        platform_.foreground = &desktop_;
        platform_.workArea = &desktop_;
        platform_.fileIcons = &desktop_;
        platform_.registry = &registry_;
        platform_.notifyIcons = &notifyIcons_;
        platform_.hotkeys = &hotkeys_;
        platform_.windowTags = &tags_;
        platform_.winEvents = &events_;
        platform_.keyboard = &keyboard_;
        platform_.processes = &desktop_;
        platform_.shell = &shell_;
        platform_.singleInstance = &mutexes_;
        platform_.mouseHook = &mouseHook_;
    }
    Side side() const override { return Side::Fake; }
    Platform& platform() override { return platform_; }
    Text ScratchRegistryKey() override { return u"Software\\OxmereContract"; }
    bool NotificationAreaReady() override { return true; }

    // The simulated system reports top-level windows as Windows does: made, shown, destroyed.
    WinHandle CreateTopLevel(const WindowSpec& s) override {
        // The sink may be unset, in which case nothing is reported. Shown is reported only for
        // windows created visible, after WindowCreated.
        const WinHandle w = desktop_.Add(ToFake(s));
        if (events_.sink) events_.sink->WindowCreated(w);
        if (events_.sink && s.visible) events_.sink->WindowShown(w);
        return w;
    }
    void Destroy(WinHandle w) override {
        desktop_.Destroy(w);
        if (events_.sink) events_.sink->WindowDestroyed(w);
    }
    // The child has only a class, and no events are reported for it.
    WinHandle CreateChild(WinHandle parent, const Text& className) override {
        fake::FakeWindow f;
        f.className = className;
        return desktop_.AddChild(parent, f);
    }

    // The hung flag makes the desktop treat the window as not reading its messages until Unhang.
    // No creation events are sent.
    WinHandle CreateBlockedWindow(const WindowSpec& s) override {
        auto f = ToFake(s);
        f.hung = true;
        return desktop_.Add(f);
    }
    void Unblock(WinHandle w) override { desktop_.Unhang(w); }

    // Each call adds 0x10 to the counter, so the first icon is 0x7010 and the next 0x7020. The
    // values are distinct and never 0.
    IconHandle MakeIcon() override { return nextIcon_ += 0x10; }
    void MakeForeground(WinHandle w) override { desktop_.SetForegroundWindow(w); }
    // Reported as Windows reports it, for the windows of every program.
    void Minimize(WinHandle w) override {
        // The state is changed before the event is raised, so a handler reading the placement sees
        // it minimised.
        desktop_.Get(w).placement.showCmd = SW_SHOWMINIMIZED_;
        events_.Minimize(w);
    }
    Text ProgramFileName() override { return u"fake.exe"; }
    // Moves the event fake on by 10, letting whatever it holds for that time be delivered.
    void Pump() override { events_.Advance(10); }

    // Windows made here belong to the desktop's default process.
    std::uint32_t ProcessId() override { return fake::FakeWindow{}.processId; }
    // Ids step by 4 from 0x900, so the first started process is 0x904. Its parent is the default
    // process. Given a mutex name, the mutex is marked as existing and remembered as held by this
    // process.
    std::uint32_t StartProcess(const Text& mutexName) override {
        const std::uint32_t p = nextProcess_ += 4;
        desktop_.StartProcess(p, ProcessId());
        if (!mutexName.empty()) {
            mutexes_.existing.insert(mutexName);
            held_[p] = mutexName;
        }
        return p;
    }
    // The launcher takes the next id and the program the one after it, with the launcher as
    // parent. The launcher is then ended, so the program is left with an ended parent.
    std::pair<std::uint32_t, std::uint32_t> StartThroughLauncher() override {
        const std::uint32_t launcher = StartProcess({});
        const std::uint32_t program = nextProcess_ += 4;
        desktop_.StartProcess(program, launcher);
        EndProcess(launcher);
        return {launcher, program};
    }
    // A mutex lives while a process holds it; this one's stay for as long as it runs.
    void EndProcess(std::uint32_t p) override {
        desktop_.EndProcess(p);
        const auto it = held_.find(p);
        if (it == held_.end()) return;
        const auto& made = mutexes_.created;
        if (std::find(made.begin(), made.end(), it->second) == made.end())
            mutexes_.existing.erase(it->second);
        held_.erase(it);
    }
    Text SignalProgram() override { return u"C:\\Fake\\signal.exe"; }
    Text SignalParameters() override { return u"--signal"; }
    // True once any recorded shell call used exactly the signal program and parameters.
    bool Signalled() override {
        return std::any_of(shell_.calls.begin(), shell_.calls.end(), [this](const auto& c) {
            return c.file == SignalProgram() && c.params == SignalParameters();
        });
    }
    Text MissingProgram() override {
        const Text path = u"C:\\Fake\\missing.exe";
        // Registering the path with the shell fake makes launching it fail.
        shell_.missing.insert(path);
        return path;
    }
    // The mouse hook fake keeps every request ever made. Counting them first lets this return only
    // those produced by this click.
    std::vector<std::pair<WinHandle, WinHandle>> RightClickMinimizeButton(WinHandle w) override {
        const std::size_t before = mouseHook_.requests.size();
        mouseHook_.RightClickMinimizeButton(desktop_, w);
        return {mouseHook_.requests.begin() + static_cast<std::ptrdiff_t>(before),
                mouseHook_.requests.end()};
    }

  private:
    // A spec without a class name keeps the FakeWindow default class. The small icon fills both
    // small-icon fields, and the class icons are copied as given.
    static fake::FakeWindow ToFake(const WindowSpec& s) {
        fake::FakeWindow f;
        f.title = s.title;
        if (!s.className.empty()) f.className = s.className;
        f.owner = s.owner;
        f.visible = s.visible;
        f.placement.showCmd = s.show;
        f.placement.normalPosition = s.normal;
        // What the default window procedure answers once the icons were set on the window.
        f.iconSmall2 = s.smallIcon;
        f.iconSmall = s.smallIcon;
        f.iconBig = s.bigIcon;
        f.classIconSmall = s.classSmallIcon;
        f.classIcon = s.classIcon;
        return f;
    }

    fake::FakeDesktop desktop_;
    fake::FakeRegistry registry_;
    fake::FakeNotifyIcons notifyIcons_;
    fake::FakeHotkeys hotkeys_;
    // tags_ is built from desktop_ and is declared after it, so desktop_ already exists when tags_
    // is initialised.
    fake::FakeWindowTags tags_{desktop_};
    fake::FakeWinEvents events_;
    fake::FakeKeyboard keyboard_;
    fake::FakeShell shell_;
    fake::FakeSingleInstance mutexes_;
    fake::FakeMouseHook mouseHook_;
    Platform platform_;
    IconHandle nextIcon_ = 0x7000;
    std::uint32_t nextProcess_ = 0x900;
    std::map<std::uint32_t, Text> held_;  // process -> the mutex it holds
};

}  // namespace

// Tests obtain the environment only through this factory.
std::unique_ptr<ContractEnv> MakeContractEnv() { return std::make_unique<FakeContractEnv>(); }

}  // namespace oxm::contract

#include "contract/ContractEnv.h"
#include "fakes/FakeDesktop.h"
#include "fakes/FakeServices.h"
#include "fakes/FakeWindowTags.h"

namespace oxm::contract {
namespace {

class FakeContractEnv : public ContractEnv {
  public:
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
    }
    Side side() const override { return Side::Fake; }
    Platform& platform() override { return platform_; }
    Text ScratchRegistryKey() override { return u"Software\\OxmereContract"; }
    bool NotificationAreaReady() override { return true; }

    // The simulated system reports top-level windows as Windows does: made, shown, destroyed.
    WinHandle CreateTopLevel(const WindowSpec& s) override {
        const WinHandle w = desktop_.Add(ToFake(s));
        if (events_.sink) events_.sink->WindowCreated(w);
        if (events_.sink && s.visible) events_.sink->WindowShown(w);
        return w;
    }
    void Destroy(WinHandle w) override {
        desktop_.Destroy(w);
        if (events_.sink) events_.sink->WindowDestroyed(w);
    }
    WinHandle CreateChild(WinHandle parent, const Text& className) override {
        fake::FakeWindow f;
        f.className = className;
        return desktop_.AddChild(parent, f);
    }

    WinHandle CreateBlockedWindow(const WindowSpec& s) override {
        auto f = ToFake(s);
        f.hung = true;
        return desktop_.Add(f);
    }
    void Unblock(WinHandle w) override { desktop_.Unhang(w); }

    IconHandle MakeIcon() override { return nextIcon_ += 0x10; }
    void MakeForeground(WinHandle w) override { desktop_.SetForegroundWindow(w); }
    // Reported as Windows reports it, for the windows of every program.
    void Minimize(WinHandle w) override {
        desktop_.Get(w).placement.showCmd = SW_SHOWMINIMIZED_;
        events_.Minimize(w);
    }
    Text ProgramFileName() override { return u"fake.exe"; }
    void Pump() override { events_.Advance(10); }

  private:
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
    fake::FakeWindowTags tags_{desktop_};
    fake::FakeWinEvents events_;
    Platform platform_;
    IconHandle nextIcon_ = 0x7000;
};

}  // namespace

std::unique_ptr<ContractEnv> MakeContractEnv() { return std::make_unique<FakeContractEnv>(); }

}  // namespace oxm::contract

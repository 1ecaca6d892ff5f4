#include "contract/ContractEnv.h"
#include "fakes/FakeDesktop.h"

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
    }
    Platform& platform() override { return platform_; }

    WinHandle CreateTopLevel(const WindowSpec& s) override { return desktop_.Add(ToFake(s)); }
    void Destroy(WinHandle w) override { desktop_.Destroy(w); }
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
    Text ProgramFileName() override { return u"fake.exe"; }
    void Pump() override {}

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
    Platform platform_;
    IconHandle nextIcon_ = 0x7000;
};

}  // namespace

std::unique_ptr<ContractEnv> MakeContractEnv() { return std::make_unique<FakeContractEnv>(); }

}  // namespace oxm::contract

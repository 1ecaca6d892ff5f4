// Hiding and showing real windows (under Wine) and simulated ones (natively), the same cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "contract/ContractEnv.h"
#include "engine/HidingEngine.h"
#include "engine/WindowCatalogue.h"
#include "support/ProgramGlobals.h"

namespace oxm::contract {
namespace {

// Each test gets a fresh ContractEnv whose platform is installed as the program's platform before
// the program globals are reset. Teardown resets the globals while that env is still alive, then
// drops it, then installs an empty Platform so nothing is left pointing at the released one.
class EngineContract : public ::testing::Test {
  protected:
    void SetUp() override {
        env = MakeContractEnv();
        SetPlatform(env->platform());
        test::ResetProgramGlobals();
    }
    void TearDown() override {
        test::ResetProgramGlobals();
        env.reset();
        SetPlatform(Platform{});
    }
    // The result of GetWindowPlacement is not checked, so on failure the caller sees a
    // default-constructed placement.
    WindowPlacement Placement(WinHandle w) {
        WindowPlacement wp;
        env->platform().placer->GetWindowPlacement(w, wp);
        return wp;
    }
    bool Visible(WinHandle w) { return env->platform().inspector->IsWindowVisible(w); }
    std::unique_ptr<ContractEnv> env;
};

TEST_F(EngineContract, HiddenWindowsComeBackRestoredAtTheirNormalRectangle) {
    // Each pass creates, hides, shows and destroys its own window, so the three states do not
    // affect one another.
    for (std::uint32_t state : {SW_SHOWNORMAL_, SW_SHOWMAXIMIZED_, SW_SHOWMINIMIZED_}) {
        WindowSpec want;
        want.title = u"Placement " + Text(1, char16_t(u'0' + state));
        want.show = state;
        WinHandle w = env->CreateTopLevel(want);
        HideWindow(w, true);
        env->Pump();
        EXPECT_FALSE(Visible(w)) << state;
        // While hidden, the window still reports the state it had. Once shown, it comes back
        // normal at its normal rectangle whether it was maximised or minimised.
        EXPECT_EQ(Placement(w).showCmd, state) << "hidden keeps its state";
        ShowHiddenWindow(w, true);
        env->Pump();
        EXPECT_TRUE(Visible(w)) << state;
        WindowPlacement wp = Placement(w);
        EXPECT_EQ(wp.showCmd, SW_SHOWNORMAL_) << state;
        EXPECT_EQ(wp.normalPosition, want.normal) << state;
        env->Destroy(w);
    }
    // Showing each window removes its entry, so after the loop the hidden list must be empty
    // again.
    EXPECT_EQ(HiddenWindows.Count(), 0);
}

// Whichever of the group was active, the group comes back as it lay, that one on top and active.
TEST_F(EngineContract, OwnedWindowsGoWithTheirOwnerAndComeBackInOrderActiveOneOnTop) {
    auto& in = *env->platform().inspector;
    for (const char* activeName : {"palette", "dialog", "owner"}) {
        SCOPED_TRACE(activeName);
        WindowSpec asked;
        asked.title = u"Group owner";
        const WinHandle owner = env->CreateTopLevel(asked);
        asked.owner = owner;
        asked.title = u"Group dialog";
        const WinHandle dialog = env->CreateTopLevel(asked);
        asked.title = u"Group palette";
        const WinHandle palette = env->CreateTopLevel(asked);
        asked.owner = dialog;
        asked.title = u"Group dialog's dialog";
        const WinHandle sub = env->CreateTopLevel(asked);
        const std::vector<WinHandle> group = {owner, dialog, palette, sub};
        // Any name other than palette or dialog selects the owner.
        const WinHandle active = std::string(activeName) == "palette"  ? palette
                                 : std::string(activeName) == "dialog" ? dialog
                                                                       : owner;
        env->MakeForeground(active);
        // Lists the group's four windows in EnumWindows order and skips every other window on the
        // desktop. EnumWindows goes from the top down, so an earlier entry lies higher.
        auto groupOrder = [&] {
            std::vector<WinHandle> order;
            env->platform().enumerator->EnumWindows([&](WinHandle w) {
                if (std::find(group.begin(), group.end(), w) != group.end()) order.push_back(w);
                return true;
            });
            return order;
        };
        const std::vector<WinHandle> before = groupOrder();

        HideWindow(owner, true);
        env->Pump();
        for (WinHandle w : group) EXPECT_FALSE(Visible(w)) << w;
        // Hiding the owner takes its owned windows with it, yet the hidden list holds a single
        // entry for the whole group.
        EXPECT_EQ(HiddenWindows.Count(), 1);

        ShowHiddenWindow(owner, true);
        // Visibility is polled with WaitFor rather than checked after one Pump, so a show that
        // completes later still passes.
        EXPECT_TRUE(WaitFor(*env, [&] {
            return std::all_of(group.begin(), group.end(), [&](WinHandle w) { return Visible(w); });
        }));
        // The active one above the rest (Wine may put a window above its own dialogs when it is
        // activated, so those may lie either way), and the rest in their order.
        const std::vector<WinHandle> itsOwn = env->platform().enumerator->OwnedWindows(active);
        // Drops the active window and whatever OwnedWindows lists for it, since those may lie on
        // either side of it. The remaining windows must keep the relative order they had before
        // hiding.
        auto others = [&](const std::vector<WinHandle>& order) {
            std::vector<WinHandle> rest;
            for (WinHandle w : order)
                if (w != active && std::find(itsOwn.begin(), itsOwn.end(), w) == itsOwn.end())
                    rest.push_back(w);
            return rest;
        };
        const std::vector<WinHandle> after = groupOrder();
        EXPECT_EQ(others(after), others(before));
        // Index of a window in the order after showing; a smaller index means higher.
        const auto at = [&](WinHandle w) {
            return std::find(after.begin(), after.end(), w) - after.begin();
        };
        for (WinHandle w : others(after)) EXPECT_LT(at(active), at(w)) << w;
        EXPECT_TRUE(WaitFor(
            *env, [&] { return env->platform().foreground->GetForegroundWindow() == active; }));
        // The owner's last active popup must be the window that was active before hiding; when the
        // owner itself was active, that is the owner.
        EXPECT_EQ(in.GetLastActivePopup(owner), active);
        // Owned windows are destroyed before their owners, the deepest first.
        for (WinHandle w : {sub, palette, dialog, owner}) env->Destroy(w);
    }
}

TEST_F(EngineContract, HideAllThenRestoreAllLeavesNothingHidden) {
    std::vector<WinHandle> mine;
    for (int i = 0; i < 20; ++i) {
        WindowSpec want;
        // The titles run from "Window A" to "Window T", one letter per window.
        want.title = u"Window " + Text(1, char16_t(u'A' + i));
        mine.push_back(env->CreateTopLevel(want));
    }
    HideAllVisibleWindows();
    env->Pump();
    for (WinHandle w : mine) EXPECT_FALSE(Visible(w));
    RestoreAllHiddenWindows();
    env->Pump();
    for (WinHandle w : mine) EXPECT_TRUE(Visible(w));
    EXPECT_EQ(HiddenWindows.Count(), 0);
    for (WinHandle w : mine) env->Destroy(w);
}

TEST_F(EngineContract, ShellWindowOfAClassIsHiddenAndShown) {
    WindowSpec want;
    want.title = u"Program Manager";
    want.className = u"OxmereTestProgman";
    WinHandle w = env->CreateTopLevel(want);
    HideWindow(w, true);
    // A window of this class is left untouched by HideWindow; only SetShellWindowShown, given its
    // class name, hides and shows it.
    EXPECT_TRUE(Visible(w)) << "never hidden as an ordinary window";
    SetShellWindowShown(false, u"OxmereTestProgman");
    env->Pump();
    EXPECT_FALSE(Visible(w));
    SetShellWindowShown(true, u"OxmereTestProgman");
    env->Pump();
    EXPECT_TRUE(Visible(w));
    // Shell windows shown and hidden this way never enter the hidden list.
    EXPECT_EQ(HiddenWindows.Count(), 0);
    env->Destroy(w);
}

TEST_F(EngineContract, StuckWindowIsHiddenAndShownWithoutWaitingForIt) {
    WindowSpec want;
    want.title = u"Not answering";
    WinHandle w = env->CreateBlockedWindow(want);
    // Far above the bounded checks inside, far below "for ever".
    constexpr auto kBound = std::chrono::seconds(3);
    auto start = std::chrono::steady_clock::now();
    // The window's thread is blocked, so HideWindow must return within the bound and still record
    // the window at once. The actual hiding is only checked after Unblock.
    HideWindow(w, true);
    EXPECT_LT(std::chrono::steady_clock::now() - start, kBound);
    EXPECT_EQ(HiddenWindows.Count(), 1);
    env->Unblock(w);
    EXPECT_TRUE(WaitFor(*env, [&] { return !Visible(w); })) << "hidden once its thread runs again";
    env->Destroy(w);

    WindowSpec hidden = want;
    // The second window starts hidden, so showing it is the call under test while its thread is
    // blocked.
    hidden.visible = false;
    WinHandle w2 = env->CreateBlockedWindow(hidden);
    start = std::chrono::steady_clock::now();
    ShowHiddenWindow(w2, true);
    EXPECT_LT(std::chrono::steady_clock::now() - start, kBound);
    env->Unblock(w2);
    EXPECT_TRUE(WaitFor(*env, [&] { return Visible(w2); })) << "shown once its thread runs again";
    env->Destroy(w2);
}

}  // namespace
}  // namespace oxm::contract

// Hiding and showing real windows (under Wine) and simulated ones (natively), the same cases.
#include <gtest/gtest.h>

#include <chrono>

#include "contract/ContractEnv.h"
#include "engine/HidingEngine.h"
#include "engine/WindowCatalogue.h"
#include "support/ProgramGlobals.h"

namespace oxm::contract {
namespace {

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
    WindowPlacement Placement(WinHandle w) {
        WindowPlacement wp;
        env->platform().placer->GetWindowPlacement(w, wp);
        return wp;
    }
    bool Visible(WinHandle w) { return env->platform().inspector->IsWindowVisible(w); }
    std::unique_ptr<ContractEnv> env;
};

TEST_F(EngineContract, HiddenWindowsComeBackRestoredAtTheirNormalRectangle) {
    for (std::uint32_t state : {SW_SHOWNORMAL_, SW_SHOWMAXIMIZED_, SW_SHOWMINIMIZED_}) {
        WindowSpec want;
        want.title = u"Placement " + Text(1, char16_t(u'0' + state));
        want.show = state;
        WinHandle w = env->CreateTopLevel(want);
        HideWindow(w, true);
        env->Pump();
        EXPECT_FALSE(Visible(w)) << state;
        EXPECT_EQ(Placement(w).showCmd, state) << "hidden keeps its state";
        ShowHiddenWindow(w, true);
        env->Pump();
        EXPECT_TRUE(Visible(w)) << state;
        WindowPlacement wp = Placement(w);
        EXPECT_EQ(wp.showCmd, SW_SHOWNORMAL_) << state;
        EXPECT_EQ(wp.normalPosition, want.normal) << state;
        env->Destroy(w);
    }
    EXPECT_EQ(HiddenWindows.Count(), 0);
}

TEST_F(EngineContract, HideAllThenRestoreAllLeavesNothingHidden) {
    std::vector<WinHandle> mine;
    for (int i = 0; i < 20; ++i) {
        WindowSpec want;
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
    EXPECT_TRUE(Visible(w)) << "never hidden as an ordinary window";
    SetShellWindowShown(false, u"OxmereTestProgman");
    env->Pump();
    EXPECT_FALSE(Visible(w));
    SetShellWindowShown(true, u"OxmereTestProgman");
    env->Pump();
    EXPECT_TRUE(Visible(w));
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
    HideWindow(w, true);
    EXPECT_LT(std::chrono::steady_clock::now() - start, kBound);
    EXPECT_EQ(HiddenWindows.Count(), 1);
    env->Unblock(w);
    EXPECT_TRUE(WaitFor(*env, [&] { return !Visible(w); })) << "hidden once its thread runs again";
    env->Destroy(w);

    WindowSpec hidden = want;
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

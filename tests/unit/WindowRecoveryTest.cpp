// Hidden windows carry a mark naming the instance that hid them, and a later start takes back
// the hidden windows of an instance that ended without showing them.
#include <gtest/gtest.h>

#include <map>

#include "DesktopFixture.h"
#include "engine/HidingEngine.h"
#include "engine/WindowCatalogue.h"
#include "engine/WindowMarks.h"
#include "MainFormFixture.h"

namespace oxm {
namespace {

class Recovery : public test::DesktopTest {
  protected:
    std::optional<InstanceId> TagOf(WinHandle w) { return tags.GetTag(w); }
    // A window some instance hid and marked.
    WinHandle HiddenBy(const InstanceId& hider, fake::FakeWindow fw) {
        fw.visible = false;
        WinHandle w = desk.Add(fw);
        tags.SetTag(w, hider);
        return w;
    }

    fake::FakeWindowTags& tags = fp.windowTags;
    const InstanceId crashed{1111, 132000000000000000ull};
    const InstanceId otherLive{2222, 132500000000000000ull};
};

TEST_F(Recovery, OnlyRememberedHidingMarksAndShowingWithForgetClears) {
    WinHandle remembered = desk.AddApp(u"Remembered");
    WinHandle unrecorded = desk.AddApp(u"Unrecorded");
    WinHandle dialog = desk.Add({.owner = remembered, .title = u"Dialog"});
    HideWindow(remembered, true);
    HideWindow(unrecorded, false);
    HideWindow(dialog, true);
    EXPECT_EQ(TagOf(remembered), tags.self);
    EXPECT_FALSE(TagOf(unrecorded)) << "hidden without a record: nothing to take back";
    EXPECT_EQ(TagOf(dialog), tags.self) << "marked as its owner's, hidden with it";
    EXPECT_EQ(Hidden(), std::vector<WinHandle>{remembered});
    EXPECT_FALSE(desk.Get(unrecorded).visible);

    ShowHiddenWindow(remembered, false);
    EXPECT_EQ(TagOf(remembered), tags.self) << "still recorded, so still marked";
    EXPECT_EQ(TagOf(dialog), tags.self);
    ShowHiddenWindow(remembered, true);
    EXPECT_FALSE(TagOf(remembered));
    EXPECT_FALSE(TagOf(dialog));
}

TEST_F(Recovery, WindowHiddenTwiceLosesItsMarkWhenShownAlthoughAnOlderRecordRemains) {
    WinHandle w = desk.AddApp(u"Twice");
    HideWindow(w, true);
    desk.Get(w).visible = true;  // its own program showed it
    HideWindow(w, true);
    ShowHiddenWindow(w, true);
    EXPECT_EQ(Hidden(), std::vector<WinHandle>{w});
    EXPECT_TRUE(desk.Get(w).visible);
    EXPECT_FALSE(TagOf(w)) << "a shown window must not be taken back by a later start";
}

TEST_F(Recovery, RestoreAllClearsEveryMarkAndLeavingHiddenClearsThemButShowsNothing) {
    std::vector<WinHandle> ws = {desk.AddApp(u"One"), desk.AddApp(u"Two"), desk.AddApp(u"Three")};
    HideAllVisibleWindows();
    for (WinHandle w : ws) ASSERT_EQ(TagOf(w), tags.self);
    RestoreAllHiddenWindows();
    for (WinHandle w : ws) EXPECT_FALSE(TagOf(w));

    HideAllVisibleWindows();
    LeaveHiddenWindowsHidden();
    for (WinHandle w : ws) {
        EXPECT_FALSE(TagOf(w));
        EXPECT_FALSE(desk.Get(w).visible);
    }
    EXPECT_EQ(HiddenWindows.Count(), 3);
}

TEST_F(Recovery, WindowThatRefusesTheMarkIsHiddenAndListedAllTheSame) {
    WinHandle w = desk.AddApp(u"Elevated");
    tags.refusing.insert(w);
    HideWindow(w, true);
    EXPECT_FALSE(desk.Get(w).visible);
    EXPECT_EQ(Hidden(), std::vector<WinHandle>{w});
    EXPECT_FALSE(TagOf(w));
    ShowHiddenWindow(w, true);
    EXPECT_TRUE(desk.Get(w).visible);
}

TEST_F(Recovery, StartTakesBackOnlyHiddenWindowsOfInstancesThatNoLongerRun) {
    tags.running = {otherLive};
    const InstanceId reusedPid{otherLive.processId, otherLive.startTime + 1};
    const Text longTitle = u"A window with a title much longer than thirty-five characters";
    WinHandle orphan = HiddenBy(crashed, {.title = longTitle, .iconSmall = 0x51});
    WinHandle byReusedPid = HiddenBy(reusedPid, {.title = u"Hidden by a pid now reused"});
    WinHandle ofLive = HiddenBy(otherLive, {.title = u"Another instance's"});
    WinHandle ownMark = HiddenBy(tags.self, {.title = u"Already ours"});
    WinHandle unmarked = desk.Add({.title = u"Hidden by its own program", .visible = false});
    // Still visible: its program was busy, and the hide posted to it has not run yet.
    WinHandle pending = desk.Add({.title = u"Hide still pending"});
    tags.SetTag(pending, crashed);
    // Its program emptied the title while it was hidden.
    WinHandle untitled = HiddenBy(crashed, {.title = u"", .program = u"C:\\Apps\\Editor.exe"});
    WinHandle anonymous =
        HiddenBy(crashed, {.title = u"", .className = u"AnonClass", .program = u""});
    WinHandle owned = HiddenBy(crashed, {.owner = unmarked, .title = u"Owned now"});
    WinHandle gone = HiddenBy(crashed, {.title = u"Destroyed"});
    desk.Destroy(gone);

    AdoptOrphanedHiddenWindows();

    // The mark, the window and a hider that is gone are all it takes: the listing rules
    // choose what to hide, not what comes back.
    std::map<WinHandle, Text> adopted;
    for (int i = 0; i < HiddenWindows.Count(); ++i)
        adopted[HiddenWindows.Items(i).Handle] = HiddenWindows.Items(i).Caption;
    const std::map<WinHandle, Text> expected = {
        {orphan, longTitle.substr(0, 35)}, {byReusedPid, u"Hidden by a pid now reused"},
        {pending, u"Hide still pending"},  {untitled, u"Editor.exe"},
        {anonymous, u"AnonClass"},         {owned, u"Owned now"}};
    EXPECT_EQ(adopted, expected);
    for (int i = 0; i < HiddenWindows.Count(); ++i)
        if (HiddenWindows.Items(i).Handle == orphan) EXPECT_EQ(HiddenWindows.Items(i).Icon, 0x51u);
    // Ours now, so they are taken back again should this instance crash too.
    for (const auto& [w, caption] : expected)
        EXPECT_EQ(TagOf(w), tags.self) << test::Narrow(caption);
    EXPECT_EQ(TagOf(ofLive), otherLive) << "another running instance's window is left alone";
    EXPECT_EQ(TagOf(ownMark), tags.self);
    EXPECT_FALSE(TagOf(unmarked));
    for (WinHandle w : {orphan, byReusedPid, ofLive, untitled, owned})
        EXPECT_FALSE(desk.Get(w).visible);
    EXPECT_TRUE(desk.placementsWritten.empty()) << "taking back shows nothing";
    EXPECT_EQ(VisibleWindows.Count(), 0);
}

TEST_F(Recovery, WindowWhoseHideWasPendingIsShownByExitOnceItsProgramWakes) {
    // Hidden while its program was busy: the hide was only posted, then this instance died.
    WinHandle w = desk.AddApp(u"Busy program");
    desk.Get(w).hung = true;
    HideWindow(w, true);
    ASSERT_TRUE(desk.Get(w).visible);
    HiddenWindows.Clear();
    tags.self = {7777, 136000000000000000ull};

    AdoptOrphanedHiddenWindows();
    EXPECT_EQ(Hidden(), std::vector<WinHandle>{w});
    desk.Unhang(w);  // the posted hide runs now
    EXPECT_FALSE(desk.Get(w).visible);

    RestoreAllHiddenWindows();
    EXPECT_TRUE(desk.Get(w).visible);
    EXPECT_FALSE(TagOf(w));
}

TEST_F(Recovery, EachHiderIsAskedAboutOnce) {
    for (int i = 0; i < 5; ++i) HiddenBy(crashed, {.title = u"Orphan " + Text(1, u'0' + i)});
    AdoptOrphanedHiddenWindows();
    EXPECT_EQ(HiddenWindows.Count(), 5);
    EXPECT_EQ(tags.runningQueries, 1);
}

TEST_F(Recovery, TakenBackWindowsComeBackThroughEveryShowPath) {
    WinHandle a = HiddenBy(crashed, {.title = u"First orphan"});
    WinHandle b = HiddenBy(crashed, {.title = u"Second orphan"});
    AdoptOrphanedHiddenWindows();
    ASSERT_EQ(HiddenWindows.Count(), 2);

    ShowHiddenWindow(a, true);
    EXPECT_TRUE(desk.Get(a).visible);
    EXPECT_FALSE(TagOf(a));
    EXPECT_EQ(Hidden(), std::vector<WinHandle>{b});
    RestoreAllHiddenWindows();
    EXPECT_TRUE(desk.Get(b).visible);
    EXPECT_FALSE(TagOf(b));
    EXPECT_EQ(HiddenWindows.Count(), 0);
}

TEST_F(Recovery, WindowsSurviveASecondCrash) {
    WinHandle w = desk.AddApp(u"Hidden, then two crashes");
    HideWindow(w, true);
    // This instance dies; the next one starts with its own identity and an empty list.
    HiddenWindows.Clear();
    tags.self = {5555, 134000000000000000ull};
    AdoptOrphanedHiddenWindows();
    EXPECT_EQ(Hidden(), std::vector<WinHandle>{w});
    HiddenWindows.Clear();
    tags.self = {6666, 135000000000000000ull};
    AdoptOrphanedHiddenWindows();
    EXPECT_EQ(Hidden(), std::vector<WinHandle>{w});
}

// The show-last key starts from the window hidden last, after a restart as before it: taken-back
// windows keep the order they were hidden in, whatever their z-order, before a window this
// instance hid at start (a rule), and through a second crash.
TEST_F(Recovery, TakenBackWindowsKeepTheOrderOfHiding) {
    const std::vector<std::vector<int>> orders = {{0, 1, 2}, {2, 0, 1}, {1, 2, 0}};
    std::uint32_t pid = 8000;
    for (const auto& order : orders) {
        SCOPED_TRACE(::testing::PrintToString(order));
        std::vector<WinHandle> ws = {desk.AddApp(u"A"), desk.AddApp(u"B"), desk.AddApp(u"C")};
        std::vector<WinHandle> expected;
        for (int i : order) {
            HideWindow(ws[i], true);
            expected.push_back(ws[i]);
        }
        for (int crash = 0; crash < 2; ++crash) {
            HiddenWindows.Clear();
            tags.self = {++pid, 136000000000000000ull + pid};
            if (crash == 0) {
                const WinHandle ruled = desk.AddApp(u"Hidden by a rule at start");
                HideWindow(ruled, true);
                expected.push_back(ruled);
            }
            AdoptOrphanedHiddenWindows();
            EXPECT_EQ(Hidden(), expected) << "after crash " << crash;
        }
        for (auto it = expected.rbegin(); it != expected.rend(); ++it) {
            EXPECT_EQ(LastHiddenWindow(), *it);
            ShowHiddenWindow(*it, true);
        }
        // A hide after the restart is the newest.
        HideWindow(ws[0], true);
        HideWindow(ws[2], true);
        HiddenWindows.Clear();
        tags.self = {++pid, 136000000000000000ull + pid};
        AdoptOrphanedHiddenWindows();
        EXPECT_EQ(Hidden(), (std::vector<WinHandle>{ws[0], ws[2]}));
        RestoreAllHiddenWindows();
    }
}

TEST_F(Recovery, WithoutMarksNothingIsMarkedOrTakenBack) {
    WinHandle orphan = HiddenBy(crashed, {.title = u"Orphan"});
    Platform p = Sys();
    p.windowTags = nullptr;
    SetPlatform(p);
    WinHandle w = desk.AddApp(u"Plain");
    HideWindow(w, true);
    AdoptOrphanedHiddenWindows();
    EXPECT_EQ(Hidden(), std::vector<WinHandle>{w});
    EXPECT_FALSE(TagOf(w));
    ShowHiddenWindow(w, true);
    EXPECT_TRUE(desk.Get(w).visible);
    EXPECT_EQ(TagOf(orphan), crashed);
}

// The ways out of the program, as the main form takes them.
class RecoveryExit : public test::MainFormTest {
  protected:
    WinHandle HideOne(const Text& title) {
        WinHandle w = desk.AddApp(title);
        HideWindow(w, true);
        return w;
    }
};

TEST_F(RecoveryExit, ExitLeavingWindowsHiddenClearsTheirMarksAndRestoringDoesToo) {
    for (std::uint32_t restore : {0u, 1u}) {
        SCOPED_TRACE(restore);
        HiddenWindows.Clear();
        fp.registry.PutDword(kKey, u"ExitRestoreWindow", restore);
        WinHandle a = HideOne(u"Left at exit A"), b = HideOne(u"Left at exit B");
        form->Exit1Click();
        for (WinHandle w : {a, b}) {
            EXPECT_FALSE(fp.windowTags.GetTag(w)) << "a later start must begin empty";
            EXPECT_EQ(desk.Get(w).visible, restore == 1);
        }
    }
}

TEST_F(RecoveryExit, SessionEndAndAFailedOptionReadKeepTheMarks) {
    WinHandle a = HideOne(u"Kept at session end");
    EXPECT_EQ(form->WMQueryEndSession(), 1);
    EXPECT_EQ(fp.windowTags.GetTag(a), fp.windowTags.self);

    // Not known to be off: the windows stay recoverable.
    fp.registry.Put(kKey, u"ExitRestoreWindow", RegValue{kREG_BINARY, {1, 0, 0, 0}});
    EXPECT_ANY_THROW(form->Exit1Click());
    EXPECT_EQ(fp.windowTags.GetTag(a), fp.windowTags.self);
    EXPECT_FALSE(desk.Get(a).visible);
}

}  // namespace
}  // namespace oxm

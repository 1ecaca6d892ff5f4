#include <gtest/gtest.h>

#include "DesktopFixture.h"

namespace oxm {
namespace {

using Catalogue = test::DesktopTest;

TEST_F(Catalogue, EligibilityRulesDecideWhichWindowsAreListed) {
    struct Case {
        const char* what;
        fake::FakeWindow window;
        bool listed;
    };
    WinHandle ownerWindow = desk.AddApp(u"Owner");
    fake::FakeWindow base;
    base.title = u"Editor";
    auto with = [&](auto change) {
        fake::FakeWindow w = base;
        change(w);
        return w;
    };
    std::vector<Case> cases = {
        {"ordinary window", base, true},
        {"owned dialog", with([&](auto& w) { w.owner = ownerWindow; }), false},
        {"untitled", with([](auto& w) { w.title.clear(); }), false},
        {"hidden", with([](auto& w) { w.visible = false; }), false},
        {"minimised", with([](auto& w) { w.placement.showCmd = SW_SHOWMINIMIZED_; }), true},
        {"desktop by title", with([](auto& w) { w.title = u"Program Manager"; }), false},
        {"title differing in case", with([](auto& w) { w.title = u"program manager"; }), true},
        {"taskbar by class", with([](auto& w) { w.className = u"Shell_TrayWnd"; }), false},
        {"taskbar class in other case", with([](auto& w) { w.className = u"shell_traywnd"; }), true},
    };
    for (auto& c : cases) {
        WinHandle h = desk.Add(c.window);
        auto record = BuildWindowRecord(h);
        EXPECT_EQ(record->Handle != 0, c.listed) << c.what;
        if (!c.listed) EXPECT_TRUE(record->Caption.empty()) << c.what;
        desk.Destroy(h);
    }
    EXPECT_EQ(BuildWindowRecord(0xDEAD0)->Handle, 0u) << "no such window";
}

TEST_F(Catalogue, ApplicationWindowIsNeverListedButOtherOwnWindowsAre) {
    WinHandle app = desk.AddApp(u"Oxmere application");
    WinHandle main = desk.AddApp(u"Qualdrex Pallion");
    SetApplicationWindow(app);
    EXPECT_EQ(BuildWindowRecord(app)->Handle, 0u);
    EXPECT_EQ(BuildWindowRecord(main)->Handle, main);
}

TEST_F(Catalogue, CaptionIsCutTo35CodeUnits) {
    Text t35(35, u'a'), t36 = t35 + u"b";
    EXPECT_EQ(BuildWindowRecord(desk.AddApp(t35))->Caption, t35);
    EXPECT_EQ(BuildWindowRecord(desk.AddApp(t36))->Caption, t35);
    EXPECT_EQ(BuildWindowRecord(desk.AddApp(u"short"))->Caption, u"short");
}

TEST_F(Catalogue, IconQueryTakesTheFirstAnswerInOrder) {
    fake::FakeWindow w;
    w.title = u"Icons";
    w.iconSmall2 = 0;
    w.iconSmall = 0;
    w.iconBig = 0;
    w.classIconSmall = 0x50;
    w.classIcon = 0x60;
    WinHandle h = desk.Add(w);
    EXPECT_EQ(QueryWindowIcon(h), 0x50u) << "class small icon when the window answers 0";
    desk.Get(h).iconBig = 0x30;
    EXPECT_EQ(QueryWindowIcon(h), 0x30u);
    desk.Get(h).iconSmall = 0x20;
    EXPECT_EQ(QueryWindowIcon(h), 0x20u);
    desk.Get(h).iconSmall2 = 0x10;
    EXPECT_EQ(QueryWindowIcon(h), 0x10u);
    desk.Get(h) = fake::FakeWindow{h, 0, u"None"};
    desk.Get(h).classIcon = 0x60;
    EXPECT_EQ(QueryWindowIcon(h), 0x60u);
    desk.Get(h).classIcon = 0;
    EXPECT_EQ(QueryWindowIcon(h), 0u);
    EXPECT_NE(BuildWindowRecord(h)->Handle, 0u) << "a window without any icon is still listed";
}

TEST_F(Catalogue, HungWindowIsAskedOnceAndFallsBackToItsClassIcon) {
    fake::FakeWindow w;
    w.title = u"Busy";
    w.hung = true;
    w.iconSmall2 = 0x10;
    w.classIconSmall = 0x50;
    WinHandle h = desk.Add(w);
    desk.iconMessagesSent = 0;
    EXPECT_EQ(QueryWindowIcon(h), 0x50u);
    EXPECT_EQ(desk.iconMessagesSent, 1);
}

TEST_F(Catalogue, RefreshListsEligibleWindowsInEnumerationOrderAndReplacesTheOldRecords) {
    WinHandle a = desk.AddApp(u"A");
    desk.Add({.title = u"", .visible = true});
    WinHandle b = desk.AddApp(u"B");
    desk.Add({.title = u"Hidden", .visible = false});
    WinHandle c = desk.AddApp(u"C");
    RefreshVisibleWindows();
    EXPECT_EQ(Handles(VisibleWindows), (std::vector<WinHandle>{c, b, a}));
    RefreshVisibleWindows();
    EXPECT_EQ(Handles(VisibleWindows), (std::vector<WinHandle>{c, b, a}));
}

TEST_F(Catalogue, RemoveByHandleRemovesOnlyTheLastRecordOfThatHandle) {
    TWindowsList list;
    auto add = [&](WinHandle h, const char16_t* cap) {
        auto r = std::make_unique<TQvWindow>();
        r->Handle = h;
        r->Caption = cap;
        list.Add(std::move(r));
    };
    add(1, u"first");
    add(2, u"other");
    add(1, u"second");
    list.RemoveByHandle(1);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Items(0).Caption, u"first");
    EXPECT_EQ(list.Items(1).Caption, u"other");
    list.RemoveByHandle(7);
    EXPECT_EQ(list.Count(), 2);
}

}  // namespace
}  // namespace oxm

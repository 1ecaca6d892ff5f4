// The registry, notification icons, hotkeys, window marks and window events as the logic relies
// on them. The same cases run against the fakes natively and against the real calls under
// Wine; where Wine and Windows differ, the case says so and which side the fake follows.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "contract/ContractEnv.h"

namespace oxm::contract {
namespace {

class ServicesContract : public ::testing::Test {
  protected:
    std::unique_ptr<ContractEnv> env = MakeContractEnv();
    Platform& sys = env->platform();

    // A hidden top-level window of this process, as the program's own owner windows are.
    WinHandle Owner() {
        WindowSpec s;
        s.title = u"Services owner";
        s.visible = false;
        return env->CreateTopLevel(s);
    }
};

// ---- registry ------------------------------------------------------------------------------

RegValue String(const Text& s, std::uint32_t type = kREG_SZ) {
    RegValue v{type, {}};
    for (char16_t c : s) v.data.insert(v.data.end(), {std::uint8_t(c), std::uint8_t(c >> 8)});
    v.data.insert(v.data.end(), {0, 0});
    return v;
}

TEST_F(ServicesContract, RegistryKeysOpenOnlyWhenTheyExistOrAreMade) {
    const Text root = env->ScratchRegistryKey();
    IRegistry& reg = *sys.registry;
    EXPECT_EQ(reg.OpenCurrentUser(root + u"\\Missing", false), nullptr);
    auto made = reg.OpenCurrentUser(root + u"\\Made", true);
    ASSERT_NE(made, nullptr);
    ASSERT_TRUE(made->Set(u"Value", String(u"one")));
    // Opened again, by another spelling of its path: the same key.
    auto again = reg.OpenCurrentUser(root + u"\\MADE\\", false);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Query(u"value"), String(u"one"));
    // A key that only has subkeys exists, as their parent.
    ASSERT_NE(reg.OpenCurrentUser(root + u"\\Parent\\Child", true), nullptr);
    EXPECT_NE(reg.OpenCurrentUser(root + u"\\Parent", false), nullptr);
}

TEST_F(ServicesContract, RegistryValuesKeepTheirTypeAndBytes) {
    auto key = sys.registry->OpenCurrentUser(env->ScratchRegistryKey() + u"\\Values", true);
    ASSERT_NE(key, nullptr);
    const RegValue values[] = {
        String(u"text \u00e9\u6771"),
        String(u"%TEMP%\\x", kREG_EXPAND_SZ),
        RegValue{kREG_DWORD, {1, 0, 0, 0}},
        RegValue{kREG_BINARY, {}},
        RegValue{kREG_BINARY, {0, 0xFF, 7}},
        // A string as someone else stored it: no terminating null, an odd length.
        RegValue{kREG_SZ, {'a', 0, 'b'}},
    };
    for (const RegValue& v : values) {
        SCOPED_TRACE(v.type);
        ASSERT_TRUE(key->Set(u"Name", v));
        EXPECT_EQ(key->Query(u"Name"), v);
        EXPECT_EQ(key->Query(u"NAME"), v) << "value names are compared without case";
    }
    EXPECT_EQ(key->Query(u"Other"), std::nullopt);
    EXPECT_TRUE(key->Delete(u"name"));
    EXPECT_EQ(key->Query(u"Name"), std::nullopt);
    EXPECT_FALSE(key->Delete(u"Name"));
}

TEST_F(ServicesContract, RegistrySubKeysAreListedAndDeletedWithEverythingUnderThem) {
    const Text root = env->ScratchRegistryKey() + u"\\Sub";
    IRegistry& reg = *sys.registry;
    auto key = reg.OpenCurrentUser(root, true);
    ASSERT_NE(key, nullptr);
    EXPECT_TRUE(key->SubKeyNames().empty());
    ASSERT_NE(reg.OpenCurrentUser(root + u"\\1", true), nullptr);
    ASSERT_NE(reg.OpenCurrentUser(root + u"\\2\\deeper", true), nullptr);
    std::vector<Text> names = key->SubKeyNames();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<Text>{u"1", u"2"}));
    EXPECT_TRUE(key->DeleteSubKey(u"2"));
    EXPECT_EQ(key->SubKeyNames(), std::vector<Text>{u"1"});
    EXPECT_EQ(reg.OpenCurrentUser(root + u"\\2\\deeper", false), nullptr);
    EXPECT_FALSE(key->DeleteSubKey(u"2"));
    EXPECT_FALSE(key->DeleteSubKey(u""));  // never the key itself
    EXPECT_EQ(key->SubKeyNames(), std::vector<Text>{u"1"});
}

// ---- notification icons --------------------------------------------------------------------

TEST_F(ServicesContract, NotifyIconIsKeyedByOwnerAndId) {
    ASSERT_TRUE(env->NotificationAreaReady());
    INotifyIcons& icons = *sys.notifyIcons;
    NotifyIconRecord r;
    r.owner = Owner();
    r.id = 7;
    r.flags = kNIF_MESSAGE | kNIF_ICON | kNIF_TIP;
    r.callbackMessage = kWM_USER + 50;
    r.icon = env->MakeIcon();
    r.tip = Text(300, u'T');  // longer than the field: cut, never overrun

    EXPECT_TRUE(icons.Add(r));
    EXPECT_FALSE(icons.Add(r)) << "a second add of the same owner and id";
    NotifyIconRecord other = r;
    other.id = 8;
    EXPECT_TRUE(icons.Add(other));
    r.tip = u"Changed";
    EXPECT_TRUE(icons.Modify(r));

    NotifyIconRecord del;
    del.owner = r.owner;
    del.id = 7;
    EXPECT_TRUE(icons.Delete(del));
    EXPECT_FALSE(icons.Delete(del));
    EXPECT_FALSE(icons.Modify(r)) << "a deleted icon cannot be changed";
    del.id = 8;
    EXPECT_TRUE(icons.Delete(del));
}

// ---- hotkeys -------------------------------------------------------------------------------

constexpr std::uint32_t kModAlt = 0x1, kModControl = 0x2, kModShift = 0x4;
constexpr std::uint32_t kVkF20 = 0x83, kVkF21 = 0x84, kVkF22 = 0x85;

TEST_F(ServicesContract, AtomsAreOnePerName) {
    IHotkeys& hotkeys = *sys.hotkeys;
    const std::uint16_t atom = hotkeys.AddGlobalAtom(u"OxmContractHotkey");
    EXPECT_GE(atom, 0xC000) << "a string atom";
    EXPECT_EQ(hotkeys.AddGlobalAtom(u"OxmContractHotkey"), atom);
    EXPECT_NE(hotkeys.AddGlobalAtom(u"OxmContractOtherHotkey"), atom);
}

TEST_F(ServicesContract, AHotkeyCombinationIsTakenOnce) {
    IHotkeys& hotkeys = *sys.hotkeys;
    const WinHandle w = Owner();
    const std::uint32_t mods = kModControl | kModAlt | kModShift;
    ASSERT_TRUE(hotkeys.RegisterHotKey(w, 1, mods, kVkF20));
    // Taken, whoever asks and under whatever id, even the same registration again.
    EXPECT_FALSE(hotkeys.RegisterHotKey(w, 2, mods, kVkF20));
    EXPECT_FALSE(hotkeys.RegisterHotKey(w, 1, mods, kVkF20));
    EXPECT_FALSE(hotkeys.RegisterHotKey(Owner(), 1, mods, kVkF20));
    // Other modifiers are another combination.
    EXPECT_TRUE(hotkeys.RegisterHotKey(w, 3, kModControl | kModAlt, kVkF20));

    EXPECT_TRUE(hotkeys.UnregisterHotKey(w, 1));
    EXPECT_FALSE(hotkeys.UnregisterHotKey(w, 1));
    EXPECT_TRUE(hotkeys.RegisterHotKey(w, 2, mods, kVkF20)) << "free again once released";
    EXPECT_TRUE(hotkeys.UnregisterHotKey(w, 2));
    EXPECT_TRUE(hotkeys.UnregisterHotKey(w, 3));
}

// Windows keeps both combinations when one window registers a second one under the same id
// (and unregistering the id frees one of them); Wine replaces the first. The fake follows
// Windows: the program never registers an id twice without unregistering it first.
TEST_F(ServicesContract, ASecondKeyUnderTheSameIdKeepsOrReplacesTheFirst) {
    IHotkeys& hotkeys = *sys.hotkeys;
    const WinHandle w = Owner();
    const std::uint32_t mods = kModControl | kModAlt | kModShift;
    ASSERT_TRUE(hotkeys.RegisterHotKey(w, 5, mods, kVkF21));
    ASSERT_TRUE(hotkeys.RegisterHotKey(w, 5, mods, kVkF22));
    const bool firstStillTaken = !hotkeys.RegisterHotKey(w, 6, mods, kVkF21);
    EXPECT_EQ(firstStillTaken, env->side() == Side::Fake)
        << "Windows (the fake) keeps both, Wine replaces";
    EXPECT_FALSE(hotkeys.RegisterHotKey(w, 7, mods, kVkF22)) << "the second is taken on both";
    while (hotkeys.UnregisterHotKey(w, 5)) {
    }
    hotkeys.UnregisterHotKey(w, 6);
}

// ---- window marks --------------------------------------------------------------------------

TEST_F(ServicesContract, AWindowMarkLivesOnItsWindow) {
    IWindowTags& tags = *sys.windowTags;
    const InstanceId self = tags.Self();
    EXPECT_NE(self.processId, 0u);
    EXPECT_NE(self.startTime, 0u);
    EXPECT_EQ(tags.Self(), self);

    WindowSpec s;
    s.title = u"Marked";
    const WinHandle w = env->CreateTopLevel(s);
    EXPECT_EQ(tags.GetTag(w), std::nullopt);
    EXPECT_EQ(tags.HideOrder(w), 0u);
    const InstanceId other{self.processId + 4, 0x0123456789ABCDEFull};  // 64 bits kept
    ASSERT_TRUE(tags.SetTag(w, other));
    EXPECT_EQ(tags.GetTag(w), other);
    ASSERT_TRUE(tags.SetTag(w, self));
    EXPECT_EQ(tags.GetTag(w), self) << "a new mark replaces the old";
    ASSERT_TRUE(tags.SetHideOrder(w, 7));
    ASSERT_TRUE(tags.SetHideOrder(w, 0xFFFFFFF0u));
    EXPECT_EQ(tags.HideOrder(w), 0xFFFFFFF0u) << "32 bits kept, the latest order";
    EXPECT_EQ(tags.GetTag(w), self);
    tags.RemoveTag(w);
    EXPECT_EQ(tags.GetTag(w), std::nullopt);
    EXPECT_EQ(tags.HideOrder(w), 0u) << "the order goes with the mark";
    tags.RemoveTag(w);  // nothing to remove: nothing happens

    ASSERT_TRUE(tags.SetTag(w, self));
    env->Destroy(w);
    EXPECT_EQ(tags.GetTag(w), std::nullopt) << "the mark went with its window";
    EXPECT_FALSE(tags.SetTag(w, self)) << "no window, no mark";
}

TEST_F(ServicesContract, AnInstanceRunsWhileItsProcessAndStartTimeMatch) {
    IWindowTags& tags = *sys.windowTags;
    const InstanceId self = tags.Self();
    EXPECT_TRUE(tags.IsRunning(self));
    EXPECT_FALSE(tags.IsRunning({self.processId, self.startTime + 1}))
        << "its id went to another program";
    EXPECT_FALSE(tags.IsRunning({0x7FFFFFF0u, self.startTime})) << "no such process";
}

// ---- window events -------------------------------------------------------------------------

struct RecordingSink : IWinEventSink {
    std::vector<WinHandle> created, shown, destroyed, minimized;
    int ticks = 0;
    void WindowMinimized(WinHandle w) noexcept override { minimized.push_back(w); }
    void WindowCreated(WinHandle w) noexcept override { created.push_back(w); }
    void WindowShown(WinHandle w) noexcept override { shown.push_back(w); }
    void WindowDestroyed(WinHandle w) noexcept override { destroyed.push_back(w); }
    void Tick() noexcept override { ++ticks; }
    static bool Has(const std::vector<WinHandle>& v, WinHandle w) {
        return std::find(v.begin(), v.end(), w) != v.end();
    }
};

// Events come in the order they happened, so a window created after the others is the marker:
// once its creation is reported, whatever the others caused has been reported too.
TEST_F(ServicesContract, WindowEventsReportTopLevelWindows) {
    IWinEvents& events = *sys.winEvents;
    RecordingSink sink;
    events.Install(&sink);
    WindowSpec s;
    s.title = u"Rule target";
    const WinHandle top = env->CreateTopLevel(s);
    ASSERT_TRUE(WaitFor(*env, [&] { return RecordingSink::Has(sink.created, top); }));
    const WinHandle child = env->CreateChild(top, u"OxmContractChild");
    env->Destroy(top);
    const WinHandle marker = env->CreateTopLevel(s);
    ASSERT_TRUE(WaitFor(*env, [&] { return RecordingSink::Has(sink.created, marker); }));
    EXPECT_FALSE(RecordingSink::Has(sink.created, child))
        << "a child window is no new window to hide";
    // Windows (and the fake) report the showing and the destruction too; Wine 8 reports only
    // the creation, even of this process's windows. The rules take the showing when it comes
    // and look again a few times when it does not.
    const bool reportsMore = env->side() == Side::Fake;
    EXPECT_EQ(RecordingSink::Has(sink.shown, top), reportsMore);
    EXPECT_EQ(RecordingSink::Has(sink.destroyed, top), reportsMore);
    env->Destroy(marker);

    // Removed, it reports nothing more: installed again, a new marker comes alone.
    events.Uninstall();
    const WinHandle unseen = env->CreateTopLevel(s);
    env->Pump();
    events.Install(&sink);
    const WinHandle marker2 = env->CreateTopLevel(s);
    ASSERT_TRUE(WaitFor(*env, [&] { return RecordingSink::Has(sink.created, marker2); }));
    EXPECT_FALSE(RecordingSink::Has(sink.created, unseen));
    events.Uninstall();
    env->Destroy(unseen);
    env->Destroy(marker2);
}

// Minimising is reported only while asked for. Windows (and the fake) report it for the
// windows of every program, and the rules that act on a minimise rest on it there; Wine 8
// reports it for none, not even this process's, so under Wine only the click on the button
// (the mouse hook) catches a minimise.
TEST_F(ServicesContract, MinimisingIsReportedOnlyWhileAskedFor) {
    IWinEvents& events = *sys.winEvents;
    RecordingSink sink;
    events.Install(&sink);
    WindowSpec s;
    s.title = u"Minimise target";
    const WinHandle unwatched = env->CreateTopLevel(s);
    const WinHandle watched = env->CreateTopLevel(s);
    env->Minimize(unwatched);
    events.WatchMinimize(true);
    env->Minimize(watched);
    const WinHandle marker = env->CreateTopLevel(s);
    ASSERT_TRUE(WaitFor(*env, [&] { return RecordingSink::Has(sink.created, marker); }));
    env->Pump();
    EXPECT_EQ(RecordingSink::Has(sink.minimized, watched), env->side() == Side::Fake);
    EXPECT_FALSE(RecordingSink::Has(sink.minimized, unwatched));
    events.Uninstall();
    for (WinHandle w : {unwatched, watched, marker}) env->Destroy(w);
}

// A timer never runs early, so when each tick came says which timer it was: a timer that
// should have gone would have ticked before the one that replaced it.
TEST_F(ServicesContract, TheTimerRunsOnceAndOnlyWhileSet) {
    IWinEvents& events = *sys.winEvents;
    struct TimedSink : RecordingSink {
        IWinEvents* clock = nullptr;
        std::vector<std::uint64_t> at;
        void Tick() noexcept override {
            RecordingSink::Tick();
            at.push_back(clock->NowMs());
        }
    } sink;
    sink.clock = &events;
    events.Install(&sink);
    auto set = [&](std::uint32_t ms) {
        events.SetTimer(ms);
        return events.NowMs();
    };
    // Ticks are late by up to a timer period on Windows; never early.
    auto tickAfter = [&](int n, std::uint64_t from, std::uint32_t ms) {
        EXPECT_TRUE(WaitFor(*env, [&] { return sink.ticks >= n; })) << "tick " << n;
        ASSERT_GE(sink.at.size(), static_cast<std::size_t>(n));
        EXPECT_GE(sink.at[static_cast<std::size_t>(n) - 1] - from + 10, ms) << "tick " << n;
    };
    tickAfter(1, set(30), 30);
    tickAfter(2, set(60), 60);  // one-shot: nothing came from the first in between
    set(30);
    set(40);
    events.KillTimer();
    tickAfter(3, set(90), 90);  // stopped: the later timer ticks first
    const std::uint64_t replaced = set(20);
    set(50);
    tickAfter(4, replaced, 50);
    // Removing the watch stops the timer too.
    set(20);
    events.Uninstall();
    events.Install(&sink);
    tickAfter(5, set(90), 90);
    EXPECT_EQ(sink.ticks, 5);
    events.Uninstall();
}

}  // namespace
}  // namespace oxm::contract

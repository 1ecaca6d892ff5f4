#pragma once
// Fakes of the registry, keyboard layout, notification icons, hotkeys, shell and mutex.
#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <vector>

#include "platform/Keyboard.h"
#include "platform/MouseHook.h"
#include "platform/Registry.h"
#include "platform/Services.h"
#include "platform/WinEvents.h"
#include "platform/WindowSystem.h"

namespace oxm::fake {

// Stores types and raw bytes, like the real registry. Paths compare case-insensitively (ASCII).
class FakeRegistry : public IRegistry {
  public:
    std::unique_ptr<IRegKey> OpenCurrentUser(const Text& path, bool create) override;
    bool KeyExists(const Text& path) override;

    bool HasKey(const Text& path) const;
    void CreateKey(const Text& path);
    void DeleteKey(const Text& path);
    std::optional<RegValue> Get(const Text& path, const Text& name) const;
    void Put(const Text& path, const Text& name, RegValue v);
    void PutDword(const Text& path, const Text& name, std::uint32_t v);
    void PutString(const Text& path, const Text& name, const Text& s, std::uint32_t type = 1);
    // A string as the registry stores it: UTF-16LE with its terminating null.
    static RegValue StringValue(const Text& s, std::uint32_t type = 1);
    // Convenience readers for assertions; nullopt when missing or of another type.
    std::optional<std::uint32_t> Dword(const Text& path, const Text& name) const;
    std::optional<Text> String(const Text& path, const Text& name) const;

    bool refuseOpen = false;  // every open fails
    std::vector<Text>
        unreadable;             // keys there, whose own open (and so deletion) fails: an empty DACL
    bool refuseWrites = false;  // every Set fails
    int opens = 0;
    int openKeys = 0;  // keys currently open
    // Every value written or deleted through an open key, in order: (normalised key, name).
    struct Change {
        char op;  // 'W' written, 'D' deleted, 'K' subkey deleted
        Text key, name;
        friend bool operator==(const Change&, const Change&) = default;
    };
    std::vector<Change> changes;

    using Values = std::map<Text, RegValue>;
    std::map<Text, Values> keys;  // normalised path -> values
    static Text Normalise(const Text& path);
};

// A fixed layout: names for a few keys outside the fixed table, case folding of ASCII and
// Latin-1.
class FakeKeyboard : public IKeyboardLayout {
  public:
    Text KeyName(std::uint8_t vk) override;
    bool EqualIgnoreCase(const Text& a, const Text& b) override;
    // A-Z and the Latin-1 capitals: enough to tell the locale's rules from ASCII's.
    Text LowerCase(const Text& t) override;
    // Windows' US names. Num Lock's plain scan code is Pause's: its own name needs the
    // extended bit, which the real layer leaves clear.
    std::map<std::uint8_t, Text> names{{0x90, u"Pause"}, {0x91, u"Scroll Lock"}, {0xBA, u";"},
                                       {0xBB, u"="},     {0xBC, u","},           {0x6A, u"Num *"},
                                       {0x13, u"Pause"}, {0x14, u"Caps Lock"}};
};

class FakeNotifyIcons : public INotifyIcons {
  public:
    bool Add(const NotifyIconRecord& r) override;
    bool Modify(const NotifyIconRecord& r) override;
    bool Delete(const NotifyIconRecord& r) override;
    bool Has(WinHandle owner, std::uint32_t id) const { return icons.count({owner, id}) != 0; }
    std::map<std::pair<WinHandle, std::uint32_t>, NotifyIconRecord> icons;
    std::vector<std::pair<char, NotifyIconRecord>> calls;  // 'A', 'M', 'D'
};

class FakeHotkeys : public IHotkeys {
  public:
    std::uint16_t AddGlobalAtom(const Text& name) override;
    bool RegisterHotKey(WinHandle w, int id, std::uint32_t modifiers, std::uint32_t vk) override;
    bool UnregisterHotKey(WinHandle w, int id) override;
    // Combinations taken by other programs.
    std::set<std::pair<std::uint32_t, std::uint32_t>> takenElsewhere;
    struct Reg {
        WinHandle w;
        int id;
        std::uint32_t mods, vk;
    };
    // Windows semantics: a second registration under the same window and id keeps both.
    std::vector<Reg> registered;
    bool IsRegistered(std::uint32_t mods, std::uint32_t vk) const;
    std::map<Text, std::uint16_t> atoms;
    int atomCalls = 0;
};

class FakeShell : public IShell {
  public:
    std::intptr_t Execute(WinHandle owner, const Text& verb, const Text& file, const Text& params,
                          const Text& dir, int show) override;
    struct Call {
        WinHandle owner;
        Text verb, file, params, dir;
        int show;
    };
    std::vector<Call> calls;
    // Files that are not there: the shell answers SE_ERR_FNF (2) for them, 42 for the rest.
    std::set<Text> missing;
};

class FakeSingleInstance : public ISingleInstance {
  public:
    bool CreateMutexAlreadyExists(const Text& name) override;
    std::set<Text> existing;
    std::vector<Text> created;
};

// Installed or not, and how often it was hooked afresh; a right-click on a minimise button
// comes to it through RightClickMinimizeButton.
class FakeMouseHook : public IMouseHook {
  public:
    void Install(WinHandle o, bool right, ClickRuleTest test) override {
        ++installs;
        installed = true;
        owner = o;
        rightClick = right;
        clickRule = std::move(test);
    }
    void Uninstall() override {
        ++uninstalls;
        installed = false;
    }
    // Taken while installed when the window is one the window manager alone says could be
    // listed (shown, unowned, titled): the owner is asked to hide it, and the window never
    // sees the click.
    bool RightClickMinimizeButton(IWindowInspector& desktop, WinHandle w) {
        if (!installed || !desktop.IsWindowVisible(w) || desktop.GetOwner(w) ||
            desktop.WindowText(w).empty())
            return false;
        requests.emplace_back(owner, w);
        return true;
    }
    bool installed = false;
    WinHandle owner = 0;
    bool rightClick = false;
    ClickRuleTest clickRule;
    int installs = 0, uninstalls = 0;
    std::vector<std::pair<WinHandle, WinHandle>> requests;  // (owner asked, window)
};

// The window events of a test: it reports windows to the sink itself, and runs the timer by
// advancing `now` and calling Fire().
class FakeWinEvents : public IWinEvents {
  public:
    void Install(IWinEventSink* s) override {
        ++installs;
        sink = s;
    }
    void Uninstall() override {
        sink = nullptr;
        minimizeWatched = false;
        timer.reset();
    }
    void WatchMinimize(bool on) override { minimizeWatched = on && sink; }
    // Minimising a window, as Windows reports it (Wine does not, for other processes).
    void Minimize(WinHandle w) {
        if (sink && minimizeWatched) sink->WindowMinimized(w);
    }
    bool minimizeWatched = false;
    void SetTimer(std::uint32_t delayMs) override { timer = now + delayMs; }
    void KillTimer() override { timer.reset(); }
    std::uint64_t NowMs() override { return now; }
    // Moves the clock on, running the timer each time it is due on the way.
    void Advance(std::uint64_t ms) {
        const std::uint64_t end = now + ms;
        while (timer && *timer <= end && sink) {
            now = std::max(now, *timer);
            timer.reset();
            sink->Tick();
        }
        now = end;
    }
    IWinEventSink* sink = nullptr;
    std::optional<std::uint64_t> timer;  // when it is due
    std::uint64_t now = 1000;
    int installs = 0;
};

}  // namespace oxm::fake

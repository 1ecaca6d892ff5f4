#include "fakes/FakeDesktop.h"

#include <algorithm>
#include <stdexcept>

namespace oxm::fake {

namespace {
// Titles and class names longer than 254 characters are cut to their first 254.
Text Cut254(const Text& t) { return t.size() > 254 ? t.substr(0, 254) : t; }
}  // namespace

WinHandle FakeDesktop::Add(FakeWindow w) {
    // A handle of 0 gets the next free one, in steps of 0x10; a handle already set is kept as
    // given.
    if (w.handle == 0) {
        w.handle = next_;
        next_ += 0x10;
    }
    // Like the real placement, the show command is the state the window is (or would be)
    // shown in; it never reads SW_HIDE, hidden or not.
    if (w.placement.showCmd == SW_HIDE_) w.placement.showCmd = SW_SHOWNORMAL_;
    // New windows enter at the front of the z-order.
    windows_.insert(windows_.begin(), w);
    return w.handle;
}

WinHandle FakeDesktop::AddApp(const Text& title, IconHandle icon) {
    FakeWindow w;
    w.title = title;
    w.iconSmall2 = icon;
    return Add(w);
}

WinHandle FakeDesktop::AddChild(WinHandle parent, FakeWindow w) {
    // A child always gets a fresh handle, whatever it carried.
    w.handle = next_;
    next_ += 0x10;
    w.parent = parent;
    children_.push_back(w);
    return w.handle;
}

void FakeDesktop::Destroy(WinHandle w) {
    // Only direct children of w are removed; grandchildren stay in children_.
    std::erase_if(windows_, [w](const FakeWindow& f) { return f.handle == w; });
    // Its children go with it.
    std::erase_if(children_, [w](const FakeWindow& f) { return f.handle == w || f.parent == w; });
}

FakeWindow* FakeDesktop::Find(WinHandle w) {
    for (auto& f : windows_)
        if (f.handle == w) return &f;
    for (auto& f : children_)
        if (f.handle == w) return &f;
    return nullptr;
}

// For windows a test knows exist; a missing handle throws std::logic_error.
FakeWindow& FakeDesktop::Get(WinHandle w) {
    auto* f = Find(w);
    if (!f) throw std::logic_error("no such fake window");
    return *f;
}

void FakeDesktop::Unhang(WinHandle w) {
    auto& f = Get(w);
    f.hung = false;
    // The queue is taken out first, so the list being looped over is not one ApplyShow can reach.
    auto pending = std::move(f.pendingAsync);
    // Looked up each time: a window shown moves in the z-order.
    for (auto cmd : pending) ApplyShow(Get(w), cmd);
}

std::vector<WinHandle> FakeDesktop::ZOrder() const {
    std::vector<WinHandle> order;
    for (auto& f : windows_) order.push_back(f.handle);
    return order;
}

bool FakeDesktop::IsWindow(WinHandle w) {
    ++asked["exists"];
    return Find(w) != nullptr;
}
bool FakeDesktop::IsWindowVisible(WinHandle w) {
    ++asked["visible"];
    auto* f = Find(w);
    return f && f->visible;
}
WinHandle FakeDesktop::GetOwner(WinHandle w) {
    ++asked["owner"];
    auto* f = Find(w);
    return f ? f->owner : 0;
}
bool FakeDesktop::AnyOwner(WinHandle w, const std::function<bool(WinHandle)>& at) {
    // Calls at on each owner up the chain, never on w itself, for at most 32 steps. With A owned
    // by B owned by C, it calls at(B), then at(C), and returns false once C has no owner.
    for (int depth = 0; depth < 32; ++depth) {
        const FakeWindow* f = Find(w);
        if (!f || !f->owner) return false;
        w = f->owner;
        if (at(w)) return true;
    }
    return false;
}

WinHandle FakeDesktop::GetRootOwner(WinHandle w) {
    if (!Find(w)) return 0;
    // The last owner there is: a chain may name one that is gone.
    WinHandle root = w;
    // With A owned by B, and B owned by a destroyed X, root becomes B, and at(X) stops the walk.
    AnyOwner(w, [&](WinHandle o) {
        if (!Find(o)) return true;
        root = o;
        return false;
    });
    return root;
}

WinHandle FakeDesktop::GetLastActivePopup(WinHandle w) {
    auto* f = Find(w);
    if (!f) return 0;
    // Falls back to w itself when nothing is recorded or the recorded popup is gone.
    return f->lastActive && Find(f->lastActive) ? f->lastActive : w;
}

Text FakeDesktop::WindowText(WinHandle w) {
    ++asked["title"];
    auto* f = Find(w);
    return f ? Cut254(f->title) : Text{};
}
Text FakeDesktop::WholeWindowText(WinHandle w) {
    auto* f = Find(w);
    // Unlike WindowText, this keeps up to 2^20 - 1 characters.
    return f ? f->title.substr(0, (1u << 20) - 1) : Text{};
}
Text FakeDesktop::ClassNameOf(WinHandle w) {
    ++asked["class"];
    auto* f = Find(w);
    return f ? Cut254(f->className) : Text{};
}

IconHandle FakeDesktop::QueryIconMessage(WinHandle w, int kind, bool& answered) {
    ++iconMessagesSent;
    auto* f = Find(w);
    // A missing or hung window gives no answer, but the message still counts in iconMessagesSent.
    answered = f && !f->hung;
    if (!answered) return 0;
    switch (kind) {
        case 2:
            return f->iconSmall2;
        case 0:
            return f->iconSmall;
        case 1:
            return f->iconBig;
        default:
            // Any other kind is answered with no icon.
            return 0;
    }
}

IconHandle FakeDesktop::GetClassIcon(WinHandle w, bool small) {
    auto* f = Find(w);
    if (!f) return 0;
    return small ? f->classIconSmall : f->classIcon;
}

bool FakeDesktop::IsHung(WinHandle w) {
    auto* f = Find(w);
    return f && f->hung;
}

bool FakeDesktop::IsCloaked(WinHandle w) {
    ++asked["cloaked"];
    auto* f = Find(w);
    return f && f->cloaked;
}

WinHandle FakeDesktop::FindChildWindow(WinHandle w, const Text& className) {
    for (auto& f : children_)
        if (f.parent == w && f.className == className) return f.handle;
    return 0;
}

Text FakeDesktop::ProgramPath(WinHandle w) {
    ++asked["program"];
    auto* f = Find(w);
    return f ? f->program : Text{};
}

std::optional<std::uint32_t> FakeDesktop::IntegrityLevel(WinHandle w) {
    auto* f = Find(w);
    if (!f || !f->integrityReadable) return std::nullopt;
    return f->integrity;
}

bool FakeDesktop::Refuses(const FakeWindow& f) const {
    // A window is refused when its level is above ours; with no own level set, the fixed threshold
    // 0x2000 is used.
    return ownIntegrity ? f.integrity > *ownIntegrity : f.integrity > 0x2000;
}

IconHandle FakeDesktop::LoadSmallIcon(const Text& path) {
    ++fileIconLoads;
    // Only paths listed in filesWithIcons have an icon. Handles rise in steps of 0x10 from
    // nextFileIcon_, and each is live until destroyed.
    if (!filesWithIcons.count(path)) return 0;
    const IconHandle icon = nextFileIcon_ += 0x10;
    liveFileIcons.insert(icon);
    return icon;
}

void FakeDesktop::DestroyIcon(IconHandle icon) {
    // Destroying an icon that was never loaded, or destroying one twice, counts in
    // badIconDestroys.
    if (!liveFileIcons.erase(icon)) ++badIconDestroys;
}

bool FakeDesktop::GetWindowPlacement(WinHandle w, WindowPlacement& wp) {
    auto* f = Find(w);
    if (!f) return false;
    wp = f->placement;
    return true;
}

namespace {
// The standard Win32 show-command numbers this fake treats specially.
constexpr std::uint32_t kShowNoActivate = 4, kShow = 5, kShowMinNoActive = 7, kShowNa = 8,
                        kRestore = 9;
}  // namespace

void FakeDesktop::ApplyShow(FakeWindow& f, std::uint32_t cmd) {
    if (cmd == SW_HIDE_) {
        f.visible = false;  // keeps its size, position and min/max state
        return;
    }
    const bool wasVisible = f.visible;
    f.visible = true;
    // The commands that name a state set it; the others show the window in the state it has.
    if (cmd == kRestore || cmd == kShowNoActivate)
        f.placement.showCmd = SW_SHOWNORMAL_;
    else if (cmd == kShowMinNoActive)
        f.placement.showCmd = SW_SHOWMINIMIZED_;
    else if (cmd != kShow && cmd != kShowNa)
        f.placement.showCmd = cmd;
    // A window coming on screen comes to the front; the commands that do not say otherwise
    // activate it.
    const WinHandle h = f.handle;
    // Children are not in windows_, so only top-level windows move. For example, command 9 on a
    // hidden, minimised window makes it normal, visible, frontmost and foreground. Command 7 makes
    // it minimised and frontmost, but leaves the foreground as it was.
    if (!wasVisible && !f.parent) BringToFront(h);
    if (cmd != kShowNa && cmd != kShowNoActivate && cmd != kShowMinNoActive) Activate(h);
}

void FakeDesktop::BringToFront(WinHandle w) {
    auto it = std::find_if(windows_.begin(), windows_.end(),
                           [w](const FakeWindow& f) { return f.handle == w; });
    if (it == windows_.end()) return;
    // The window and what it owns, the owned ones in their present order, go to the front.
    std::vector<FakeWindow> moved;
    // Owned windows are gathered and copied before anything is erased. For example, [X, O owned by
    // W, W] becomes [O, W, X], with owned windows ahead of their owner.
    const auto owned = OwnedWindows(w);
    for (WinHandle o : owned) moved.push_back(Get(o));
    moved.push_back(*it);
    std::erase_if(windows_, [&](const FakeWindow& f) {
        return f.handle == w || std::find(owned.begin(), owned.end(), f.handle) != owned.end();
    });
    windows_.insert(windows_.begin(), moved.begin(), moved.end());
}

void FakeDesktop::Activate(WinHandle w) {
    foreground = w;
    // The popup is recorded on its root owner, or on itself if it has no owner, for
    // GetLastActivePopup.
    if (const WinHandle root = GetRootOwner(w)) Get(root).lastActive = w;
}

bool FakeDesktop::SetForegroundWindow(WinHandle w) {
    if (!Find(w)) return false;
    BringToFront(w);
    Activate(w);
    return true;
}

Placed FakeDesktop::SetWindowPlacement(WinHandle w, const WindowPlacement& wp) {
    auto* f = Find(w);
    if (!f) return Placed::Failed;
    if (Refuses(*f)) return Placed::Refused;
    // The placement is still applied to a hung window; this only counts the call.
    if (f->hung) ++blockingCallsOnHung;  // the real call would wait for the hung thread
    placementsWritten.emplace_back(w, wp);
    // The old state is kept and the requested command alone decides the new one. For example,
    // SW_HIDE_ on a minimised window hides it and leaves it minimised.
    std::uint32_t state = f->placement.showCmd;
    f->placement = wp;
    // Hidden keeps its min/max state; a command that names no state keeps it too.
    f->placement.showCmd = state;
    ApplyShow(*f, wp.showCmd);
    return Placed::Done;
}

bool FakeDesktop::ShowWindowAsync(WinHandle w, std::uint32_t showCmd) {
    auto* f = Find(w);
    if (!f || Refuses(*f)) return false;
    // A hung window queues the command until Unhang. The call still reports success, as the real
    // asynchronous call does.
    if (f->hung)
        f->pendingAsync.push_back(showCmd);
    else
        ApplyShow(*f, showCmd);
    return true;
}

void FakeDesktop::EnumWindows(const std::function<bool(WinHandle)>& callback) {
    // Handles are copied first, so a callback may add or destroy windows without disturbing the
    // loop.
    std::vector<WinHandle> order;
    for (auto& f : windows_) order.push_back(f.handle);
    for (auto h : order)
        if (!callback(h)) break;
}

std::vector<WinHandle> FakeDesktop::OwnedWindows(WinHandle owner) {
    std::vector<WinHandle> owned;
    // Owned directly or through a chain of owners, listed in z-order.
    for (auto& f : windows_)
        if (AnyOwner(f.handle, [owner](WinHandle o) { return o == owner; }))
            owned.push_back(f.handle);
    return owned;
}

WinHandle FakeDesktop::FindByClass(const Text& className) {
    for (auto& f : windows_)
        if (f.className == className) return f.handle;  // owned windows are top-level too
    return 0;
}

std::vector<WinHandle> FakeDesktop::FindAllByClass(const Text& className) {
    std::vector<WinHandle> found;
    for (auto& f : windows_)
        if (f.className == className) found.push_back(f.handle);
    return found;
}

void FakeDesktop::StartProcess(std::uint32_t id, std::uint32_t parent) {
    // An id is reused only after its process has ended.
    if (RunningProcess(id)) throw std::logic_error("two running processes with one id");
    const FakeProcess* p = RunningProcess(parent);
    // The new process joins a running parent's group, or no group (-1) if there is none.
    processes.push_back(FakeProcess{id, parent, true, p ? p->group : -1});
}

void FakeDesktop::EndProcess(std::uint32_t id) {
    // The entry is kept, marked ended, so group queries still see the process.
    if (FakeProcess* p = RunningProcess(id)) p->running = false;
}

FakeDesktop::FakeProcess* FakeDesktop::RunningProcess(std::uint32_t id) {
    for (FakeProcess& p : processes)
        if (p.id == id && p.running) return &p;
    return nullptr;
}

namespace {
class FakeProcessGroup : public IProcessGroup {
  public:
    // groupsHeld counts live group objects. desk must outlive each one.
    FakeProcessGroup(FakeDesktop& desk, int group) : desk_(desk), group_(group) {
        ++desk_.groupsHeld;
    }
    ~FakeProcessGroup() override { --desk_.groupsHeld; }
    bool Contains(std::uint32_t processId) override {
        const FakeDesktop::FakeProcess* p = desk_.RunningProcess(processId);
        // Only running processes count as members.
        return p && p->group == group_;
    }
    bool Running() override {
        return std::any_of(desk_.processes.begin(), desk_.processes.end(),
                           [this](const auto& p) { return p.running && p.group == group_; });
    }

  private:
    FakeDesktop& desk_;
    int group_;
};
}  // namespace

std::unique_ptr<IProcessGroup> FakeDesktop::HoldStarted(std::uint32_t processId,
                                                        WinHandle starter) {
    FakeProcess* p = RunningProcess(processId);
    const std::uint32_t starterId = ProcessIdOf(starter);
    // Held only when the process runs and was started by the process of the starter window.
    if (!p || starterId == 0 || p->parent != starterId) return nullptr;
    // Gives it a fresh group. Processes it starts from now on inherit that group through
    // StartProcess.
    p->group = nextGroup_++;
    return std::make_unique<FakeProcessGroup>(*this, p->group);
}

}  // namespace oxm::fake

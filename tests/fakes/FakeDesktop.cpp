#include "fakes/FakeDesktop.h"

#include <algorithm>
#include <stdexcept>

namespace oxm::fake {

namespace {
Text Cut254(const Text& t) { return t.size() > 254 ? t.substr(0, 254) : t; }
}  // namespace

WinHandle FakeDesktop::Add(FakeWindow w) {
    if (w.handle == 0) {
        w.handle = next_;
        next_ += 0x10;
    }
    // Like the real placement, the show command is the state the window is (or would be)
    // shown in; it never reads SW_HIDE, hidden or not.
    if (w.placement.showCmd == SW_HIDE_) w.placement.showCmd = SW_SHOWNORMAL_;
    windows_.insert(windows_.begin(), w);
    return w.handle;
}

WinHandle FakeDesktop::AddApp(const Text& title, IconHandle icon) {
    FakeWindow w;
    w.title = title;
    w.iconSmall2 = icon;
    return Add(w);
}

void FakeDesktop::Destroy(WinHandle w) {
    std::erase_if(windows_, [w](const FakeWindow& f) { return f.handle == w; });
}

FakeWindow* FakeDesktop::Find(WinHandle w) {
    for (auto& f : windows_)
        if (f.handle == w) return &f;
    return nullptr;
}

FakeWindow& FakeDesktop::Get(WinHandle w) {
    auto* f = Find(w);
    if (!f) throw std::logic_error("no such fake window");
    return *f;
}

void FakeDesktop::Unhang(WinHandle w) {
    auto& f = Get(w);
    f.hung = false;
    auto pending = std::move(f.pendingAsync);
    for (auto cmd : pending) ApplyShow(f, cmd);
}

bool FakeDesktop::IsWindow(WinHandle w) { return Find(w) != nullptr; }
bool FakeDesktop::IsWindowVisible(WinHandle w) {
    auto* f = Find(w);
    return f && f->visible;
}
WinHandle FakeDesktop::GetOwner(WinHandle w) {
    auto* f = Find(w);
    return f ? f->owner : 0;
}
Text FakeDesktop::WindowText(WinHandle w) {
    auto* f = Find(w);
    return f ? Cut254(f->title) : Text{};
}
Text FakeDesktop::ClassNameOf(WinHandle w) {
    auto* f = Find(w);
    return f ? Cut254(f->className) : Text{};
}

Text FakeDesktop::ProgramPath(WinHandle w) {
    auto* f = Find(w);
    return f ? f->programPath : Text{};
}

IconHandle FakeDesktop::QueryIconMessage(WinHandle w, int kind, bool& answered) {
    ++iconMessagesSent;
    auto* f = Find(w);
    answered = f && !f->hung;
    if (!answered) return 0;
    switch (kind) {
        case 2: return f->iconSmall2;
        case 0: return f->iconSmall;
        case 1: return f->iconBig;
        default: return 0;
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

bool FakeDesktop::GetWindowPlacement(WinHandle w, WindowPlacement& wp) {
    auto* f = Find(w);
    if (!f || wp.length != 44) return false;
    wp = f->placement;
    return true;
}

void FakeDesktop::ApplyShow(FakeWindow& f, std::uint32_t cmd) {
    if (cmd == SW_HIDE_) {
        f.visible = false;  // keeps its size, position and min/max state
        return;
    }
    f.visible = true;
    if (cmd == SW_SHOWNORMAL_) f.placement.showCmd = SW_SHOWNORMAL_;
    else f.placement.showCmd = cmd;
}

bool FakeDesktop::SetWindowPlacement(WinHandle w, const WindowPlacement& wp) {
    auto* f = Find(w);
    if (!f) return false;
    if (f->hung) ++blockingCallsOnHung;  // the real call would wait for the hung thread
    placementsWritten.emplace_back(w, wp);
    std::uint32_t state = f->placement.showCmd;
    f->placement = wp;
    if (wp.showCmd == SW_HIDE_) f->placement.showCmd = state;  // hidden keeps min/max state
    ApplyShow(*f, wp.showCmd);
    return true;
}

bool FakeDesktop::ShowWindowAsync(WinHandle w, std::uint32_t showCmd) {
    auto* f = Find(w);
    if (!f) return false;
    if (f->hung) f->pendingAsync.push_back(showCmd);
    else ApplyShow(*f, showCmd);
    return true;
}

void FakeDesktop::EnumWindows(const std::function<bool(WinHandle)>& callback) {
    std::vector<WinHandle> order;
    for (auto& f : windows_) order.push_back(f.handle);
    for (auto h : order)
        if (!callback(h)) break;
}

WinHandle FakeDesktop::FindByClass(const Text& className) {
    for (auto& f : windows_)
        if (f.className == className) return f.handle;  // owned windows are top-level too
    return 0;
}

}  // namespace oxm::fake

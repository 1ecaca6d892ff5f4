#pragma once
// Window marks on the simulated desktop: a mark lives as long as its window, and the running
// instances are a list the test writes.
#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "fakes/FakeDesktop.h"
#include "platform/WindowTags.h"

namespace oxm::fake {

class FakeWindowTags : public IWindowTags {
  public:
    explicit FakeWindowTags(FakeDesktop& desktop) : desktop_(desktop) {}

    InstanceId self{4242, 133000000000000000ull};
    // Other instances that still run; self always runs.
    std::vector<InstanceId> running;
    // Windows of programs with higher rights: they refuse a mark.
    std::set<WinHandle> refusing;
    int runningQueries = 0;

    InstanceId Self() override { return self; }
    bool IsRunning(const InstanceId& id) override {
        ++runningQueries;
        return id == self || std::find(running.begin(), running.end(), id) != running.end();
    }
    bool SetTag(WinHandle w, const InstanceId& id) override {
        if (!desktop_.IsWindow(w) || refusing.count(w)) return false;
        tags_[w] = id;
        return true;
    }
    std::optional<InstanceId> GetTag(WinHandle w) override {
        auto it = tags_.find(w);
        if (it == tags_.end()) return std::nullopt;
        if (!desktop_.IsWindow(w)) {  // the mark went with its window
            tags_.erase(it);
            return std::nullopt;
        }
        return it->second;
    }
    void RemoveTag(WinHandle w) override {
        tags_.erase(w);
        orders_.erase(w);
    }
    bool SetHideOrder(WinHandle w, std::uint32_t order) override {
        if (!desktop_.IsWindow(w) || refusing.count(w)) return false;
        orders_[w] = order;
        return true;
    }
    std::uint32_t HideOrder(WinHandle w) override {
        auto it = orders_.find(w);
        return it != orders_.end() && desktop_.IsWindow(w) ? it->second : 0;
    }

  private:
    FakeDesktop& desktop_;
    std::map<WinHandle, InstanceId> tags_;
    std::map<WinHandle, std::uint32_t> orders_;
};

}  // namespace oxm::fake

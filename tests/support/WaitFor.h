#pragma once
// The one way tests wait: look at a condition every 10 ms or so, letting the caller's pump run
// before each look, until it holds or the limit passes. Never a fixed sleep: a wait ends as
// soon as what it waits for has happened.
#include <chrono>
#include <functional>
#include <thread>

namespace oxm::test {

// `pump` runs before each look; `idle` waits about 10 ms between looks (by default a sleep;
// the Wine tests wake early when a message arrives).
inline bool PollUntil(const std::function<bool()>& cond, std::chrono::milliseconds limit,
                      const std::function<void()>& pump = {},
                      const std::function<void()>& idle = {}) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (pump) pump();
        if (cond()) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        if (idle)
            idle();
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace oxm::test

// GoogleTest's injection point for a port (its gtest/internal/custom/README.md), found before
// its own empty one by the Windows build (cmake/Windows.cmake).
//
// The toolchain, MinGW-w64 GCC 12 with the win32 thread model, has no std::mutex and no
// std::condition_variable, of which GoogleTest makes its Notification. GoogleTest uses that
// class only to hold back the threads of its own tests; this one waits on a flag.
#ifndef OXMERE_GTEST_CUSTOM_PORT_H
#define OXMERE_GTEST_CUSTOM_PORT_H

#if defined(_WIN32) && defined(__GLIBCXX__) && !defined(_GLIBCXX_HAS_GTHREADS)
#include <atomic>

extern "C" __declspec(dllimport) void __stdcall Sleep(unsigned long milliseconds);

#define GTEST_HAS_NOTIFICATION_ 1

namespace testing::internal {

class Notification {
  public:
    Notification() = default;
    Notification(const Notification&) = delete;
    Notification& operator=(const Notification&) = delete;

    void Notify() { notified_.store(true); }
    void WaitForNotification() {
        while (!notified_.load()) Sleep(1);
    }

  private:
    std::atomic<bool> notified_{false};
};

}  // namespace testing::internal
#endif

#endif  // OXMERE_GTEST_CUSTOM_PORT_H

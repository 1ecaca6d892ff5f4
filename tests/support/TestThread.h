#pragma once
// A thread for the programs that run under Wine. The toolchain's runtime (MinGW-w64, win32
// thread model, GCC 12) has no std::thread; this one is made with CreateThread and, unlike
// std::thread, is joined when it goes away instead of ending the program.
#include <windows.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>

namespace oxm::test {

class TestThread {
  public:
    TestThread() = default;
    explicit TestThread(std::function<void()> body)
        : body_(std::make_unique<std::function<void()>>(std::move(body))) {
        handle_ = CreateThread(nullptr, 0, &TestThread::Main, body_.get(), 0, nullptr);
        if (!handle_) throw std::runtime_error("CreateThread failed");
    }
    TestThread(TestThread&& other) noexcept
        : body_(std::move(other.body_)), handle_(std::exchange(other.handle_, nullptr)) {}
    TestThread& operator=(TestThread&& other) noexcept {
        if (this != &other) {
            Join();
            body_ = std::move(other.body_);
            handle_ = std::exchange(other.handle_, nullptr);
        }
        return *this;
    }
    TestThread(const TestThread&) = delete;
    TestThread& operator=(const TestThread&) = delete;
    ~TestThread() { Join(); }

    bool Joinable() const { return handle_ != nullptr; }
    void Join() {
        if (!handle_) return;
        WaitForSingleObject(handle_, INFINITE);
        CloseHandle(std::exchange(handle_, nullptr));
        body_.reset();
    }

  private:
    // What the body throws ends the test program, as it would with std::thread.
    static DWORD WINAPI Main(void* body) noexcept {
        (*static_cast<std::function<void()>*>(body))();
        return 0;
    }

    std::unique_ptr<std::function<void()>> body_;
    HANDLE handle_ = nullptr;
};

}  // namespace oxm::test

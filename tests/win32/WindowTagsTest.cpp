// Window marks as window properties, and telling a running instance from an ended one, on the
// real system under Wine.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/win32/Convert.h"
#include "platform/win32/Handles.h"
#include "platform/win32/Win32WindowTags.h"
#include "support/Win32TestSupport.h"

namespace oxm::win32 {
namespace {

UniqueHwnd MakeWindow() {
    return UniqueHwnd(CreateWindowExW(0, L"STATIC", L"Tag target", WS_OVERLAPPEDWINDOW, 0, 0, 100,
                                      100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr));
}

TEST(WindowTags, MarkRoundTripsWholeAndGoesAway) {
    Win32WindowTags tags;
    UniqueHwnd w = MakeWindow();
    ASSERT_TRUE(w);
    const WinHandle h = FromHwnd(w.get());
    EXPECT_FALSE(tags.GetTag(h));

    // The top bits are set in both fields, so a mark that dropped or sign-extended any high bit
    // would fail to round-trip.
    const InstanceId id{0x8000'0004u, 0x01DD'8DB8'807B'CB86ull};  // high bits in both fields
    ASSERT_TRUE(tags.SetTag(h, id));
    EXPECT_EQ(tags.GetTag(h), id);
    const InstanceId other{77, 1};
    // A second SetTag replaces the first mark rather than failing.
    ASSERT_TRUE(tags.SetTag(h, other));
    EXPECT_EQ(tags.GetTag(h), other);
    tags.RemoveTag(h);
    EXPECT_FALSE(tags.GetTag(h));
    // RemoveTag must clear every property the mark is stored in, not just enough to make GetTag
    // fail.
    EXPECT_EQ(GetPropW(w.get(), L"Oxmere.HiddenBy.Started"), nullptr) << "no half mark left behind";

    w.reset();
    // h still holds the old handle value, which now names a destroyed window.
    EXPECT_FALSE(tags.SetTag(h, id)) << "a destroyed window takes no mark";
    EXPECT_FALSE(tags.GetTag(h));
}

TEST(WindowTags, OnlyThisVeryRunOfAProcessCountsAsRunning) {
    Win32WindowTags tags;
    const InstanceId self = tags.Self();
    EXPECT_EQ(self.processId, GetCurrentProcessId());
    EXPECT_NE(self.startTime, 0u);
    EXPECT_TRUE(tags.IsRunning(self));
    EXPECT_FALSE(tags.IsRunning({self.processId, self.startTime + 1})) << "a reused process id";
    EXPECT_FALSE(tags.IsRunning({0xFFFF'FFF0u, self.startTime})) << "no such process";

    PROCESS_INFORMATION pi = test::StartThisTestProgram();
    ASSERT_NE(pi.hProcess, nullptr);
    UniqueHandleK process(pi.hProcess), thread(pi.hThread);
    FILETIME created{}, exited{}, kernel{}, user{};
    ASSERT_TRUE(GetProcessTimes(pi.hProcess, &created, &exited, &kernel, &user));
    // The child's identity is its process id plus its creation FILETIME, packed high part over low
    // part into one 64-bit value.
    const InstanceId child{
        pi.dwProcessId,
        (static_cast<std::uint64_t>(created.dwHighDateTime) << 32) | created.dwLowDateTime};
    // Waits up to 30 seconds for the child to exit.
    ASSERT_EQ(WaitForSingleObject(pi.hProcess, 30000), WAIT_OBJECT_0);
    // Ended, though our handle still keeps its process object open.
    EXPECT_FALSE(tags.IsRunning(child));
    // Once the handles are closed the process object can go away too. The child must still read as
    // not running.
    process.reset();
    thread.reset();
    EXPECT_FALSE(tags.IsRunning(child));
}

}  // namespace
}  // namespace oxm::win32

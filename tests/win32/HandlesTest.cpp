// The kernel handle owners on the real system under Wine: each takes for "no handle" only the
// value its creating calls answer on failure.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/win32/Handles.h"
#include "support/Win32TestSupport.h"

namespace oxm::win32 {
namespace {

// Whether an owner given `h` holds it; given back unclosed, as none of these is ours.
template <typename Owner>
bool Holds(HANDLE h) {
    Owner owner(h);
    const bool held = static_cast<bool>(owner);
    owner.release();
    return held;
}

TEST(Handles, EachKernelKindTakesOnlyItsOwnFailureValueForNone) {
    struct Case {
        const char* kind;
        bool (*holds)(HANDLE);
        HANDLE none;  // what a default owner, a released or a moved-from one holds
        HANDLE other;
    };
    // INVALID_HANDLE_VALUE is also GetCurrentProcess()'s pseudo-handle, a handle like any
    // other to the calls that answer null on failure.
    const Case cases[] = {
        {"UniqueHandleK", Holds<UniqueHandleK>, nullptr, GetCurrentProcess()},
        {"UniqueFileHandle", Holds<UniqueFileHandle>, INVALID_HANDLE_VALUE, nullptr},
        {"UniqueActCtx", Holds<UniqueActCtx>, INVALID_HANDLE_VALUE, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_FALSE(c.holds(c.none));
        EXPECT_TRUE(c.holds(c.other));
    }
    EXPECT_EQ(UniqueHandleK().get(), nullptr);
    EXPECT_EQ(UniqueFileHandle().get(), INVALID_HANDLE_VALUE);
    EXPECT_EQ(UniqueActCtx().get(), INVALID_HANDLE_VALUE);
}

TEST(Handles, FailedCallsGiveEmptyOwners) {
    EXPECT_FALSE(UniqueFileHandle(CreateFileW(L"Z:\\no\\such\\folder\\file.txt", GENERIC_READ, 0,
                                              nullptr, OPEN_EXISTING, 0, nullptr)));
    EXPECT_FALSE(UniqueHandleK(OpenMutexW(SYNCHRONIZE, FALSE, L"Oxmere.Test.NoSuchMutex")));
}

TEST(Handles, ProcessInformationClosesBothHandles) {
    const PROCESS_INFORMATION pi = test::StartThisTestProgram(CREATE_SUSPENDED);
    ASSERT_NE(pi.hProcess, nullptr);
    HANDLE kept = nullptr;
    DuplicateHandle(GetCurrentProcess(), pi.hProcess, GetCurrentProcess(), &kept, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
    const UniqueHandleK keeper(kept);  // to end the child with
    {
        const UniqueProcessInformation started(pi);
        EXPECT_EQ(started.processId, pi.dwProcessId);
        DWORD flags = 0;
        EXPECT_TRUE(GetHandleInformation(started.process.get(), &flags));
        EXPECT_TRUE(GetHandleInformation(started.thread.get(), &flags));
    }
    DWORD flags = 0;
    EXPECT_FALSE(GetHandleInformation(pi.hProcess, &flags)) << "the process handle is closed";
    EXPECT_FALSE(GetHandleInformation(pi.hThread, &flags)) << "the thread handle is closed";
    ASSERT_TRUE(keeper);
    TerminateProcess(keeper.get(), 0);
    EXPECT_EQ(WaitForSingleObject(keeper.get(), 30000), WAIT_OBJECT_0);
}

}  // namespace
}  // namespace oxm::win32

// A limit broken inside the C++ library, as the Windows programs report it
// (src/win32/RuntimeErrors.cpp): the error box shows the program's own words, and the
// library's text, with its values written in, goes to the debugger's output.
#include <windows.h>

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "platform/Types.h"
#include "ui/Application.h"

namespace oxm::ui {
namespace {

class RecordingPeer : public ApplicationPeer {
  public:
    void PostQuit() override {}
    void RunLoop(bool) override {}
    int ShowMessageBox(const Text& text, const Text&, std::uint32_t) override {
        boxes.push_back(text);
        return 1;
    }
    void ShowWarningDialog(const Text&) override {}
    WinHandle ApplicationWindow() override { return 0; }
    std::vector<Text> boxes;
};

std::vector<std::string>* g_debugOutput = nullptr;

// OutputDebugStringA raises this exception for a debugger to read; a vectored handler sees it
// first, takes the text, and lets it go on.
LONG CALLBACK ReadDebugOutput(EXCEPTION_POINTERS* info) {
    const EXCEPTION_RECORD& r = *info->ExceptionRecord;
    if (r.ExceptionCode == DBG_PRINTEXCEPTION_C && r.NumberParameters >= 2 && g_debugOutput)
        g_debugOutput->push_back(reinterpret_cast<const char*>(r.ExceptionInformation[1]));
    return EXCEPTION_CONTINUE_SEARCH;
}

// Kept from the optimiser, so that each call below reaches the library's check.
volatile std::size_t g_index = 0;

TEST(LibraryLimitOnWine, TheUserReadsTheProgramsTextAndTheDebuggerTheLibrarys) {
    struct Case {
        const char* name;
        void (*fault)();
        std::string detail;
    };
    const Case cases[] = {
        {"vector::at",
         [] {
             std::vector<int> v(2);
             g_index = 5;
             (void)v.at(g_index);
         },
         "vector::_M_range_check: __n (which is 5) >= this->size() (which is 2)\n"},
        {"string::at",
         [] {
             Text t = u"abc";
             g_index = 7;
             (void)t.at(g_index);
         },
         "basic_string::at: __n (which is 7) >= this->size() (which is 3)\n"},
        {"string::substr",
         [] {
             Text t = u"abc";
             g_index = 12;
             (void)t.substr(g_index);
         },
         "basic_string::substr: __pos (which is 12) > this->size() (which is 3)\n"},
        {"string::reserve",
         [] {
             Text t;
             g_index = std::numeric_limits<std::size_t>::max();
             t.reserve(g_index);
         },
         "basic_string::_M_create\n"},
    };

    RecordingPeer peer;
    Application().Peer = &peer;
    std::vector<std::string> debugOutput;
    g_debugOutput = &debugOutput;
    PVOID handler = AddVectoredExceptionHandler(1, ReadDebugOutput);
    ASSERT_NE(handler, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        peer.boxes.clear();
        debugOutput.clear();
        Guarded(c.fault);
        ASSERT_EQ(peer.boxes.size(), 1u);
        EXPECT_EQ(peer.boxes[0], u"An internal error.");
        EXPECT_EQ(debugOutput, std::vector<std::string>{c.detail});
    }
    RemoveVectoredExceptionHandler(handler);
    g_debugOutput = nullptr;
    Application().Peer = nullptr;
}

}  // namespace
}  // namespace oxm::ui

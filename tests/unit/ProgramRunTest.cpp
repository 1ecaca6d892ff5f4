// The program's run as wWinMain drives it, on fake windows: what a refused window, an error in
// the loop and a second instance end with, and what the user is shown.
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "forms/Program.h"
#include "platform/Error.h"
#include "unit/MainFormFixture.h"

namespace oxm::test {
namespace {

// Passed by Run to every RunProgram call as the program's own path; none of the checks here read
// it back.
constexpr char16_t kProgramPath[] = u"C:\\Tools\\Oxmere.exe";

// The windows of one run; each records its life in the shared log, and the one named in
// `refuse` is refused the way the system refuses it: the program's window-creation error.
class FakeProgramWindows : public ProgramWindows {
  public:
    // Nothing lets both windows be made. The other two values make MakeApplicationWindow or
    // MakeMainWindow throw before any peer exists, so a refused window never reaches the log.
    enum class Refuse { Nothing, ApplicationWindow, MainWindow };
    Refuse refuse = Refuse::Nothing;
    // Thrown from the message loop when set.
    std::function<void()> inLoop;
    // Tests compare this log whole against the expected sequence, so every push_back below is part
    // of what they check.
    std::vector<std::string> log;
    struct Box {
        Text text, caption;
    };
    // Only ShowErrorBox fills this list; boxes raised while the application window lives go to
    // FakeApplicationPeer's own list instead.
    std::vector<Box> ownerlessBoxes;
    // Holds the argument of the last RunLoop call, so a test can see whether the loop was told to
    // show the main form.
    bool loopShowedMainForm = false;
    // Set when the application window is made and reset to null by its destructor. It is therefore
    // only usable while the run is inside the loop.
    FakeApplicationPeer* app = nullptr;

    std::unique_ptr<ui::ApplicationPeer> MakeApplicationWindow() override {
        if (refuse == Refuse::ApplicationWindow)
            throw AppError(FormatMessageText(ui::MsgCreateWindowFailed, u"TApplication"));
        auto peer = std::make_unique<AppWindow>(*this);
        app = peer.get();
        log.push_back("application window made");
        return peer;
    }
    std::unique_ptr<FormPeer> MakeMainWindow(TFrmOxmereMain& form) override {
        if (refuse == Refuse::MainWindow)
            throw AppError(FormatMessageText(ui::MsgCreateWindowFailed, u"TFrmOxmereMain"));
        auto peer = std::make_unique<MainWindow>(*this, form);
        log.push_back("main window made");
        return peer;
    }
    void ShowErrorBox(const Text& text, const Text& caption) override {
        ownerlessBoxes.push_back({text, caption});
        log.push_back("ownerless box");
    }

  private:
    class AppWindow : public FakeApplicationPeer {
      public:
        explicit AppWindow(FakeProgramWindows& w) : w_(w) {}
        // Resetting app here means windows.app is null again once RunProgram has returned.
        ~AppWindow() override {
            w_.log.push_back("application window destroyed");
            w_.app = nullptr;
        }
        // RunProgram waits on this call. An exception thrown by inLoop leaves from here, and the
        // first test expects RunProgram to take down both windows before its box.
        void RunLoop(bool showMainForm) override {
            w_.loopShowedMainForm = showMainForm;
            w_.log.push_back("loop");
            if (w_.inLoop) w_.inLoop();
        }

      private:
        FakeProgramWindows& w_;
    };
    class MainWindow : public FakeFormPeer {
      public:
        // Binding form.Peer here and clearing it in the destructor gives the form a peer exactly
        // while this fake exists.
        MainWindow(FakeProgramWindows& w, TFrmOxmereMain& form) : w_(w), form_(form) {
            form_.Peer = this;
        }
        ~MainWindow() override {
            form_.Peer = nullptr;
            w_.log.push_back("main window destroyed");
        }

      private:
        FakeProgramWindows& w_;
        TFrmOxmereMain& form_;
    };
};

class ProgramRun : public ::testing::Test {
  protected:
    // Program globals are reset on both sides of each test so that no application object or
    // instance state carries from one test to the next.
    ProgramRun() { ResetProgramGlobals(); }
    ~ProgramRun() override { ResetProgramGlobals(); }

    // The default command line holds only the program name, with no switches.
    int Run(const Text& commandLine = u"Oxmere.exe") {
        return RunProgram(windows, kProgramPath, commandLine);
    }

    fake::FakePlatform fp;
    FakeProgramWindows windows;
};

TEST_F(ProgramRun, ARefusedWindowOrAnErrorInTheLoopEndsTheRunWithAnOwnerlessBoxAndAFailureCode) {
    using R = FakeProgramWindows::Refuse;
    struct Case {
        const char* what;
        R refuse;
        bool throwInLoop;
        Text box;
        std::vector<std::string> log;
    } cases[] = {
        {"application window refused",
         R::ApplicationWindow,
         false,
         u"Failed to create window 'TApplication'",
         {"ownerless box"}},
        {"main window refused",
         R::MainWindow,
         false,
         u"Failed to create window 'TFrmOxmereMain'",
         {"application window made", "application window destroyed", "ownerless box"}},
        {"out of memory in the loop",
         R::Nothing,
         true,
         u"std::bad_alloc.",
         {"application window made", "main window made", "loop", "main window destroyed",
          "application window destroyed", "ownerless box"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fixture resets only once per test, so each case resets the globals, empties the
        // single-instance set and replaces the windows. Each case then starts as if no run came
        // before it.
        ResetProgramGlobals();
        fp.singleInstance.existing.clear();  // each run is a process of its own
        // Assigning a default object also clears the log, both box lists, inLoop and app left by
        // the previous case.
        windows = {};
        windows.refuse = c.refuse;
        if (c.throwInLoop) windows.inLoop = [] { throw std::bad_alloc(); };

        EXPECT_EQ(Run(), kExitCodeFailed);
        // The box comes once every window of the program is gone, so nothing owns it.
        EXPECT_EQ(windows.log, c.log);
        ASSERT_EQ(windows.ownerlessBoxes.size(), 1u);
        EXPECT_EQ(windows.ownerlessBoxes[0].text, c.box);
        EXPECT_EQ(windows.ownerlessBoxes[0].caption, u"Oxmere");
        // Checked per case: after every failure path, the application object must hold no peer.
        EXPECT_EQ(ui::Application().Peer, nullptr)
            << "no window left behind in the application object";
    }
}

TEST_F(ProgramRun, AnErrorWhileTheMainFormIsCreatedIsShownByTheLoopAndTheRunGoesOn) {
    // SystemTray is stored as a binary value, which makes creating the main form fail with the
    // type error checked below.
    fp.registry.Put(AppRegistryKey, u"SystemTray", RegValue{kREG_BINARY, {1, 0, 0, 0}});
    std::vector<FakeApplicationPeer::Box> boxesSeen;
    // The box is copied inside the loop because the application window, and windows.app with it,
    // is gone by the time Run returns.
    windows.inLoop = [&] { boxesSeen = windows.app->boxes; };

    // With /startMin the run still ends with zero and the loop is told not to show the main form.
    EXPECT_EQ(Run(u"Oxmere.exe /startMin"), 0);
    ASSERT_EQ(boxesSeen.size(), 1u);
    EXPECT_EQ(boxesSeen[0].text, u"Invalid data type for 'SystemTray'");
    EXPECT_EQ(boxesSeen[0].caption, u"Oxmere");
    EXPECT_TRUE(windows.ownerlessBoxes.empty());
    EXPECT_FALSE(windows.loopShowedMainForm);
}

TEST_F(ProgramRun, ACleanRunShowsNothingAndEndsWithZeroAfterTakingDownItsWindowsInOrder) {
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(windows.loopShowedMainForm);
    EXPECT_EQ(windows.log,
              (std::vector<std::string>{"application window made", "main window made", "loop",
                                        "main window destroyed", "application window destroyed"}));
    EXPECT_TRUE(windows.ownerlessBoxes.empty());
    // A registered hotkey is taken as proof that the main form's creation ran.
    EXPECT_FALSE(fp.hotkeys.registered.empty()) << "the main form was created";
    EXPECT_EQ(ui::Application().Peer, nullptr);
}

TEST_F(ProgramRun, ASecondInstanceEndsWithZeroAndMakesNoWindow) {
    // Seeding the fake single-instance set makes Run see a running instance. The empty log shows
    // it returns before any window is made.
    fp.singleInstance.existing.insert(u"{6F1D2C84-93B7-4E0A-B5C2-7A4E19D3F0B6}");
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(windows.log.empty());
    EXPECT_TRUE(windows.ownerlessBoxes.empty());
}

TEST(FatalError, SaysWhatEndedTheProgram) {
    // An AppError's text gets a full stop, a non-standard exception gives "Unknown error." and a
    // null pointer gives "An internal error."; each is followed by the same closing sentence.
    EXPECT_EQ(ui::TApplication::FatalErrorText(std::make_exception_ptr(AppError(u"Access denied"))),
              u"Access denied.\n\nThe program has to close.");
    EXPECT_EQ(ui::TApplication::FatalErrorText(std::make_exception_ptr(42)),
              u"Unknown error.\n\nThe program has to close.");
    EXPECT_EQ(ui::TApplication::FatalErrorText(nullptr),
              u"An internal error.\n\nThe program has to close.");
}

}  // namespace
}  // namespace oxm::test

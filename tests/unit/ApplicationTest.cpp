/*
 * Checks argument splitting, the error box's text and caption rules, and the guard that shows an
 * escaped exception and lets the program go on. The last test puts a recording peer and a title on
 * the shared Application() object, runs Guarded twice, and clears the peer before asserting.
 */
#include <gtest/gtest.h>

#include "fakes/FakePlatform.h"
#include "platform/Error.h"
#include "ui/Application.h"
#include "ui/CommandLine.h"

namespace oxm::ui {
namespace {

// Quotes are dropped and their pieces joined, so "/start"Min gives /startMin. A tab separates like
// a space, case is kept, and no argument gives an empty text.
TEST(CommandLine, FirstArgumentFollowsTheQuotingAndBlankRules) {
    struct Case {
        const char16_t* line;
        const char16_t* first;
    } cases[] = {
        {u"Oxmere.exe", u""},
        {u"Oxmere.exe /startMin", u"/startMin"},
        {u"\"C:\\Program Files\\Oxmere.exe\" /startMin", u"/startMin"},
        {u"Oxmere.exe \"/start\"Min x", u"/startMin"},
        {u"Oxmere.exe\t/startMin", u"/startMin"},
        {u"Oxmere.exe /STARTMIN", u"/STARTMIN"},
        {u"Oxmere.exe x /startMin", u"x"},
        {u"Oxmere.exe    ", u""},
        {u"\"C:\\a b\\Oxmere.exe\"", u""},
    };
    for (auto& c : cases)
        EXPECT_EQ(ParamStr(c.line, 1), Text(c.first)) << std::string(c.line, c.line + 20);
    EXPECT_EQ(ParamStr(u"\"C:\\a b\\Oxmere.exe\" x", 0), u"C:\\a b\\Oxmere.exe");
    EXPECT_EQ(ParamStr(u"a b c", 2), u"c");
}

// A full stop is added only when the last unit is above '.': 'd' and '/' get one, while '.', a
// closing quote and an empty text do not.
TEST(ErrorBox, FullStopIsAddedOnlyAfterCharactersAboveIt) {
    EXPECT_EQ(TApplication::ErrorBoxText(u"Invalid data type for 'SystemTray'"),
              u"Invalid data type for 'SystemTray'");  // ' is below the full stop
    EXPECT_EQ(TApplication::ErrorBoxText(u"Access denied"), u"Access denied.");
    EXPECT_EQ(TApplication::ErrorBoxText(u"Done."), u"Done.");
    EXPECT_EQ(TApplication::ErrorBoxText(u"Path /"), u"Path /.");
    EXPECT_EQ(TApplication::ErrorBoxText(u""), u"");
}

// Only the name after the last separator counts. It is cut at its first '.', and all but its first
// character are lower-cased, so OXMERE.v2.EXE gives Oxmere.
TEST(ErrorBox, CaptionIsTheProgramFileNameCutAtItsFirstFullStop) {
    EXPECT_EQ(TApplication::TitleFromProgramPath(u"C:\\Tools\\Oxmere.exe"), u"Oxmere");
    EXPECT_EQ(TApplication::TitleFromProgramPath(u"C:\\Tools\\OXMERE.v2.EXE"), u"Oxmere");
    EXPECT_EQ(TApplication::TitleFromProgramPath(u"/z/dir.d/MyApp"), u"Myapp");
}

TEST(ErrorBox, CaptionIsLowerCasedByTheLocaleNotJustAToZ) {
    fake::FakePlatform fp;
    EXPECT_EQ(TApplication::TitleFromProgramPath(u"C:\\Tools\\OXM\u00C9RE.Tool.exe"),
              u"Oxm\u00E9re");
    EXPECT_EQ(TApplication::TitleFromProgramPath(u"\u00C9CLAIR.exe"),
              u"\u00C9clair");  // the first stays
    // A surrogate pair is one character, so only AB is lowered.
    EXPECT_EQ(TApplication::TitleFromProgramPath(u"\U0001D400AB.exe"),
              u"\U0001D400ab");  // one character
    EXPECT_EQ(TApplication::TitleFromProgramPath(u"X"), u"X");
}

class RecordingPeer : public ApplicationPeer {
  public:
    void PostQuit() override { ++quits; }
    void RunLoop(bool) override {}
    int ShowMessageBox(const Text& text, const Text& caption, std::uint32_t flags) override {
        boxes.push_back({text, caption, flags});
        return kIDOK;
    }
    void ShowWarningDialog(const Text&) override {}
    WinHandle ApplicationWindow() override { return 0x42; }
    struct Box {
        Text text, caption;
        std::uint32_t flags;
    };
    std::vector<Box> boxes;
    int quits = 0;
};

TEST(ErrorBox, WhatEscapesAHandlerIsShownAndTheProgramGoesOn) {
    RecordingPeer peer;
    Application().Peer = &peer;
    Application().Title = u"Oxmere";
    Guarded([] { throw AppError(u"Failed to set data for 'AutoStart'"); });
    Guarded([] { throw std::runtime_error("boom"); });
    // Cleared before any ASSERT can return early and leave the shared object pointing at this
    // stack peer.
    Application().Peer = nullptr;
    ASSERT_EQ(peer.boxes.size(), 2u);
    EXPECT_EQ(peer.boxes[0].text, u"Failed to set data for 'AutoStart'");
    EXPECT_EQ(peer.boxes[0].caption, u"Oxmere");
    EXPECT_EQ(peer.boxes[0].flags, kMB_OK | kMB_ICONERROR);
    EXPECT_EQ(peer.boxes[1].text, u"boom.");
}

}  // namespace
}  // namespace oxm::ui

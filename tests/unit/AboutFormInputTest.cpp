// What the pointer, the keys and the timer do in the About box, as its window reports them:
// client points in device pixels.
#include <gtest/gtest.h>

#include <vector>

#include "fakes/FakeServices.h"
#include "forms/AboutForm.h"
#include "platform/Platform.h"
#include "settings/AppTexts.h"

namespace oxm {
namespace {

using ui::TCursor;

// Serves as the box's window, button and timer peers at once and records every call. Tests then
// compare whole sequences of captures, cursors and timer states.
struct RecordingPeer : AboutPeer, ui::ControlPeer, ui::TimerPeer {
    std::vector<bool> captures;
    std::vector<TCursor> cursors;
    int leaveRequests = 0;
    int repaints = 0;
    std::vector<Rect> buttonBounds;
    // Sync(TTimer) appends one entry per call, so the count of entries is the count of timer
    // syncs.
    std::vector<int> timerIntervals;  // 0: stopped

    void CaptureMouse(bool capture) override { captures.push_back(capture); }
    void ShowCursor(TCursor cursor) override { cursors.push_back(cursor); }
    void TrackMouseLeave() override { ++leaveRequests; }
    void Repaint() override { ++repaints; }
    // Only bounds changes are kept. SetUp gives btnOK this peer, so each move of the button lands
    // here in design units.
    void Sync(ui::TControl& c, ui::Prop what) override {
        if (what == ui::Prop::Bounds) buttonBounds.push_back(c.Bounds());
    }
    // A running timer is recorded as its interval and a stopped one as 0. So {100} means exactly
    // one sync, with the timer running at 100.
    void Sync(ui::TTimer& timer) override {
        timerIntervals.push_back(timer.Active() ? timer.Interval() : 0);
    }
};

// The midpoint of the control as the box reports it. Integer division rounds down, so the point
// always lies inside a control that is at least one pixel in size.
Point CentreOf(const TFrmAbout& box, const ui::TControl& c) {
    const Rect r = box.ScreenRect(c);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// The parameter is the box's pixels per inch. Each TEST_P runs once at every value given below.
class AboutInputTest : public ::testing::TestWithParam<int> {
  protected:
    // The fake shell is installed before the box exists, so link clicks reach it. PixelsPerInch is
    // set before FormCreate and FormShow.
    void SetUp() override {
        Platform p;
        p.shell = &shell;
        SetPlatform(p);
        box.PixelsPerInch = GetParam();
        box.FormCreate();
        box.FormShow();
        // As the window measures them: a text somewhat narrower than its design width.
        for (ui::TComponent* c : box.Components)
            if (auto* label = dynamic_cast<ui::TLabel*>(c)) {
                // Measured text is 3 pixels narrower than the scaled design width. This leaves a
                // strip at the label's right end where ControlAt finds Panel1 instead.
                label->TextWidth = box.Scale(label->Width()) - 3;
                label->TextHeight = box.Scale(14);
            }
        // The peers are attached only after creation and showing, so what they record starts with
        // the test's own actions.
        box.Peer = &peer;
        box.btnOK.Peer = &peer;
        box.Timer1.Peer = &peer;
    }
    // Clears the platform so the fake shell does not outlive the fixture.
    void TearDown() override { SetPlatform(Platform{}); }

    void Move(const ui::TControl& c) { At(c, &TFrmAbout::MouseMove); }
    void Down(const ui::TControl& c) { At(c, &TFrmAbout::MouseDown); }
    void Up(const ui::TControl& c) { At(c, &TFrmAbout::MouseUp); }
    // Calls a box handler that takes client coordinates, at the centre of c.
    void At(const ui::TControl& c, void (TFrmAbout::*event)(int, int)) {
        const Point p = CentreOf(box, c);
        (box.*event)(p.x, p.y);
    }
    // Double-clicks the program icon. Until this is done, a press on the icon starts no drag.
    void Arm() { At(box.ProgramIcon, &TFrmAbout::DblClick); }

    fake::FakeShell shell;
    RecordingPeer peer;
    // The random source always answers n - 1, so the dance is the same on every run.
    TFrmAbout box{[](int n) { return n - 1; }};
};

// At 144 dpi, Scale(1) is 1.5 before rounding, which shows how the rounding goes.
INSTANTIATE_TEST_SUITE_P(Dpi, AboutInputTest, ::testing::Values(96, 144, 192));

TEST_P(AboutInputTest, ControlsLieAtTheScaledDesignAndLabelsCoverTheirMeasuredText) {
    const int dpi = GetParam();
    // Rounded as MulDiv rounds: half a pixel away from zero.
    EXPECT_EQ(box.Scale(1), dpi == 144 ? 2 : dpi / 96);
    EXPECT_EQ(box.Scale(-1), dpi == 144 ? -2 : -dpi / 96);

    // Positions within Panel1 (8, 10).
    EXPECT_EQ(box.ScreenRect(box.btnOK),
              (Rect{box.Scale(251), box.Scale(19), box.Scale(326), box.Scale(44)}));
    EXPECT_EQ(box.ScreenRect(box.Panel1),
              (Rect{box.Scale(8), box.Scale(10), box.Scale(336), box.Scale(175)}));
    // 114 and 44 are lblVersion's design 106 and 34 plus Panel1's 8 and 10. The right edge is the
    // measured text width from SetUp. At 96 dpi that is 114 + 53 - 3 = 164.
    const Rect version = box.ScreenRect(box.lblVersion);
    EXPECT_EQ(version, (Rect{box.Scale(114), box.Scale(44), box.Scale(114) + box.Scale(53) - 3,
                             box.Scale(44) + box.Scale(14)}));
    // A label that does not size itself covers its design size.
    EXPECT_EQ(box.ScreenRect(box.lblAppSupport),
              (Rect{box.Scale(69), box.Scale(141), box.Scale(69) + box.Scale(257),
                    box.Scale(141) + box.Scale(13)}));

    // Right and bottom edges are outside; under a label's unmeasured rest lies the panel.
    EXPECT_EQ(box.ControlAt(version.left, version.top), &box.lblVersion);
    // Rectangles are half-open: the last inside pixel is right - 1, bottom - 1. One step past
    // either edge lands on the panel.
    EXPECT_EQ(box.ControlAt(version.right - 1, version.bottom - 1), &box.lblVersion);
    EXPECT_EQ(box.ControlAt(version.right, version.top), &box.Panel1);
    EXPECT_EQ(box.ControlAt(version.right - 1, version.bottom), &box.Panel1);
    EXPECT_EQ(box.ControlAt(0, 0), nullptr);
    const Point ok = CentreOf(box, box.btnOK);
    EXPECT_EQ(box.ControlAt(ok.x, ok.y), &box.btnOK);
    // The button is no link, so LinkAt gives null even at its centre.
    EXPECT_EQ(box.LinkAt(ok.x, ok.y), nullptr);
}

// After the drop, the grown picture overlaps lblAppSupport. The point lies one pixel inside the
// picture's left edge and the link's top.
TEST_P(AboutInputTest, ALinkUnderTheDancingPictureStillAnswers) {
    box.ProgramIconDblClick();
    ASSERT_TRUE(box.DropOn(box.btnOK, box.ProgramIcon));
    const Rect support = box.ScreenRect(box.lblAppSupport);
    const int x = box.ScreenRect(box.imgEggs).left + 1, y = support.top + 1;
    EXPECT_EQ(box.ControlAt(x, y), &box.imgEggs) << "the picture is drawn over the link";
    // ControlAt gives the topmost control, the picture. LinkAt looks through it to the link below,
    // and the cursor follows the link.
    EXPECT_EQ(box.LinkAt(x, y), &box.lblAppSupport);
    EXPECT_EQ(box.CursorAt(x, y), TCursor::HandPoint);
}

TEST_P(AboutInputTest, HoverTurnsTheLinkRedOnceAndBackBlueWhenThePointerGoes) {
    EXPECT_EQ(box.CursorAt(CentreOf(box, box.lblAppWebsite).x, CentreOf(box, box.lblAppWebsite).y),
              TCursor::HandPoint);
    EXPECT_EQ(box.CursorAt(CentreOf(box, box.lblCopyright).x, CentreOf(box, box.lblCopyright).y),
              TCursor::Default);

    Move(box.lblAppWebsite);
    EXPECT_EQ(box.lblAppWebsite.Font.Color, clRed);
    EXPECT_EQ(peer.leaveRequests, 1);
    // Saved so the test can show that a second move over the same link repaints nothing.
    const int repaints = peer.repaints;
    EXPECT_GT(repaints, 0);
    Move(box.lblAppWebsite);
    EXPECT_EQ(peer.leaveRequests, 1) << "still over the same link: nothing to do";
    EXPECT_EQ(peer.repaints, repaints);

    // Going straight from one link to the other swaps their colours with no MouseLeave in between.
    Move(box.lblAppSupport);
    EXPECT_EQ(box.lblAppWebsite.Font.Color, clBlue);
    EXPECT_EQ(box.lblAppSupport.Font.Color, clRed);
    Move(box.lblCopyright);
    EXPECT_EQ(box.lblAppSupport.Font.Color, clBlue);
    Move(box.lblAppWebsite);
    box.MouseLeave();
    EXPECT_EQ(box.lblAppWebsite.Font.Color, clBlue);
    // lblCopyright is no link, so it keeps the window text colour throughout.
    EXPECT_EQ(box.lblCopyright.Font.Color, clWindowText);
}

// Three presses that are not clicks. A release on another label, a release after the capture was
// lost, and a press on a label that is no link. The expected captures show the first press
// capturing and its release freeing the capture. The second press captures again, and after
// CaptureLost its release asks for nothing. The press on lblCopyright captures nothing.
TEST_P(AboutInputTest, ALinkClickIsAPressAndAReleaseOnTheSameLink) {
    Down(box.lblAppWebsite);
    Up(box.lblCopyright);
    Down(box.lblAppWebsite);
    box.CaptureLost();
    Up(box.lblAppWebsite);
    Down(box.lblCopyright);
    Up(box.lblCopyright);
    EXPECT_TRUE(shell.calls.empty());
    EXPECT_EQ(peer.captures, (std::vector<bool>{true, false, true}));

    Down(box.lblAppWebsite);
    Up(box.lblAppWebsite);
    Down(box.lblAppSupport);
    Up(box.lblAppSupport);
    // The website link opens AppHelpPage and the support link opens a mailto: address.
    ASSERT_EQ(shell.calls.size(), 2u);
    EXPECT_EQ(shell.calls[0].file, Text(AppHelpPage));
    EXPECT_EQ(shell.calls[1].file, u"mailto:" + Text(AppSupportMail));
    EXPECT_EQ(peer.captures.back(), false);
}

TEST_P(AboutInputTest, TheIconIsDraggedOnceArmedAndOnlyTheButtonTakesIt) {
    // Not armed yet, or armed by a double click elsewhere: a press is no drag.
    At(box.lblVersion, &TFrmAbout::DblClick);
    Down(box.ProgramIcon);
    EXPECT_FALSE(box.Dragging());
    EXPECT_TRUE(peer.captures.empty());
    // Releasing over btnOK without a drag starts no timer.
    Up(box.btnOK);
    EXPECT_FALSE(box.TimerActive());

    Arm();
    Down(box.ProgramIcon);
    EXPECT_TRUE(box.Dragging());
    EXPECT_EQ(peer.captures, (std::vector<bool>{true}));
    // NoDrop while the press is over the icon itself, Drag over btnOK, NoDrop again over the link.
    EXPECT_EQ(peer.cursors, (std::vector<TCursor>{TCursor::NoDrop}));
    Move(box.btnOK);
    Move(box.lblAppWebsite);
    EXPECT_EQ(peer.cursors,
              (std::vector<TCursor>{TCursor::NoDrop, TCursor::Drag, TCursor::NoDrop}));
    EXPECT_EQ(box.lblAppWebsite.Font.Color, clBlue) << "no hovering while dragging";
    Up(box.lblAppWebsite);
    EXPECT_FALSE(box.Dragging());
    EXPECT_EQ(peer.captures, (std::vector<bool>{true, false}));
    EXPECT_FALSE(box.TimerActive());
    EXPECT_TRUE(shell.calls.empty()) << "a drop on a link is no click";

    // A lost capture ends the drag; the icon stays armed.
    Down(box.ProgramIcon);
    box.CaptureLost();
    Up(box.btnOK);
    EXPECT_FALSE(box.TimerActive());

    Down(box.ProgramIcon);
    Up(box.btnOK);
    EXPECT_TRUE(box.TimerActive());
    // Only a successful drop enlarges the picture from its 1 by 1 design size.
    EXPECT_EQ(box.imgEggs.Width(), kEggsPictureWidth);
    // Every earlier drop failed and left the timer unsynced. This one sync starts it at 100.
    EXPECT_EQ(peer.timerIntervals, (std::vector<int>{100}));
}

// Not parametrised: neither command looks at the layout or the dpi.
TEST(AboutCommandsTest, KeysAndTheCloseButtonSetTheResultOnce) {
    struct Case {
        const char* what;
        void (TFrmAbout::*first)();
        void (TFrmAbout::*then)();
        int result;
    };
    const Case cases[] = {
        {"Enter or the button", &TFrmAbout::OkCommand, &TFrmAbout::CloseCommand, mrOk},
        {"Esc", &TFrmAbout::CancelCommand, &TFrmAbout::OkCommand, mrOk},
        {"close button", &TFrmAbout::CloseCommand, &TFrmAbout::OkCommand, mrCancel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh box for each case, neither created nor shown, so no earlier result carries over.
        TFrmAbout fresh([](int n) { return n - 1; });
        (fresh.*c.first)();
        EXPECT_EQ(fresh.ModalResult, c.result);
        (fresh.*c.then)();
        EXPECT_EQ(fresh.ModalResult, c.result) << "the first result stands";
    }
}

// The first Esc only ends the drag and leaves ModalResult at mrNone. The second Esc closes the box
// with mrOk.
TEST_P(AboutInputTest, EscDuringADragOnlyEndsTheDrag) {
    Arm();
    Down(box.ProgramIcon);
    box.CancelCommand();
    EXPECT_FALSE(box.Dragging());
    EXPECT_EQ(box.ModalResult, mrNone);
    EXPECT_EQ(peer.captures, (std::vector<bool>{true, false}));
    Up(box.btnOK);
    EXPECT_FALSE(box.TimerActive()) << "the ended drag drops nothing";
    box.CancelCommand();
    EXPECT_EQ(box.ModalResult, mrOk);
}

TEST_P(AboutInputTest, TicksMoveTheRealButtonAndASecondDropLeavesTheTimerAlone) {
    Arm();
    Down(box.ProgramIcon);
    Up(box.btnOK);
    Arm();
    Down(box.ProgramIcon);
    Up(box.btnOK);
    // The second drop succeeds but does not sync the timer again.
    EXPECT_EQ(peer.timerIntervals, (std::vector<int>{100}))
        << "set again, a real timer would restart";

    const int repaints = peer.repaints;
    // Bounds are recorded in design units, so the numbers are the same at every dpi.
    box.Timer1.Tick();
    ASSERT_FALSE(peer.buttonBounds.empty());
    // The first tick moves btnOK from its design top 9 down to 11. Its width stays 75 and its
    // height 25.
    EXPECT_EQ(peer.buttonBounds.back(), (Rect{243, 11, 318, 36}));
    EXPECT_GT(peer.repaints, repaints);
    box.Timer1.Tick();
    // The second tick moves it back up to 9.
    EXPECT_EQ(peer.buttonBounds.back(), (Rect{243, 9, 318, 34}));
}

}  // namespace
}  // namespace oxm

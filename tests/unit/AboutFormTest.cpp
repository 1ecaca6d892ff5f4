/*
 * Checks the About box without a window: its design layout and component order, the texts
 * FormCreate and FormShow fill in, link clicks through a fake shell, hover colours, the icon drag
 * that starts the dance, and the timer's ticks. ScriptedRandom stands in for the box's random
 * source, so a tick's draws can be scripted and the ranges it asks for compared. Most tests open a
 * box as the window would, first created and then shown. The dance starts only after
 * ProgramIconDblClick arms the icon and DropOn drops it on btnOK.
 */
#include "forms/AboutForm.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "fakes/FakeServices.h"
#include "platform/Platform.h"
#include "settings/AppTexts.h"
#include "support/TestText.h"

namespace oxm {
namespace {

using oxm::test::Narrow;

// A random source that answers from a script and records every range asked for. Once the
// script runs out it answers n - 1: the largest step and never the one-in-five hit.
struct ScriptedRandom {
    std::deque<int> values;
    std::vector<int> asked;
    // The range is recorded before answering, so asked also lists the ranges whose answers came
    // from the script.
    int operator()(int n) {
        asked.push_back(n);
        // Range 9 gives 8, a step of 8 - 4 = +4. Range 5 gives 4, a miss.
        if (values.empty()) return n - 1;
        int v = values.front();
        values.pop_front();
        EXPECT_GE(v, 0);
        EXPECT_LT(v, n) << "scripted value out of the range asked for";
        return v;
    }
};

// Design bounds; a timer has none.
Rect BoundsOf(const ui::TComponent* c) {
    auto* control = dynamic_cast<const ui::TControl*>(c);
    return control ? control->Bounds() : Rect{};
}

// Only buttons can be tab stops. Every other component counts as false.
bool TabStop(const ui::TComponent* c) {
    auto* button = dynamic_cast<const ui::TButton*>(c);
    return button && button->TabStop;
}

// What the dance may change in a component.
struct State {
    Rect bounds;
    int tag;
    TColor color;
};
// Components that are not labels report clWindowText, so a snapshot can compare all of them alike.
State StateOf(const ui::TComponent* c) {
    auto* label = dynamic_cast<const ui::TLabel*>(c);
    return {BoundsOf(c), c->Tag, label ? label->Font.Color : clWindowText};
}

// The nine labels in component order, which is also the order a tick draws for them: lblVersion's
// draws come before lblCopyright's.
const char* const kLabelsInOrder[] = {"lblVersion",     "lblCopyright",  "lblAppWebsiteC",
                                      "lblAppSupportC", "lblAppcustom",  "Label1",
                                      "lblProductName", "lblAppWebsite", "lblAppSupport"};

class AboutBoxTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Platform p;
        p.shell = &shell;
        SetPlatform(p);
    }
    void TearDown() override { SetPlatform(Platform{}); }

    // Captures this, so values scripted after a box is opened still reach it. The fixture must
    // outlive every box it opens.
    TFrmAbout::RandomFn Rnd() {
        return [this](int n) { return random(n); };
    }
    // A box as the window side brings it up: created, then shown.
    std::unique_ptr<TFrmAbout> Open() {
        auto box = std::make_unique<TFrmAbout>(Rnd());
        // The two handles appear as the owners of the shell calls: the form's for the website, the
        // application's for the mail.
        box->Handle = 0x1234;
        box->ApplicationHandle = 0x5678;
        box->FormCreate();
        box->FormShow();
        return box;
    }
    static std::vector<State> Snapshot(const TFrmAbout& box) {
        std::vector<State> states;
        for (auto* c : box.Components) states.push_back(StateOf(c));
        return states;
    }
    void Dance(TFrmAbout& box) {
        box.ProgramIconDblClick();
        ASSERT_TRUE(box.DropOn(box.btnOK, box.ProgramIcon));
    }

    fake::FakeShell shell;
    ScriptedRandom random;
};

TEST_F(AboutBoxTest, DesignLayoutInComponentOrder) {
    TFrmAbout box(Rnd());
    struct Row {
        const char* name;
        std::string kind;
        int left, top;
    };
    const Row rows[] = {
        {"Panel1", "TPanel", 8, 10},           {"ProgramIcon", "TImage", 10, 12},
        {"lblVersion", "TLabel", 106, 34},     {"lblCopyright", "TLabel", 8, 70},
        {"lblAppWebsiteC", "TLabel", 10, 102}, {"lblAppSupportC", "TLabel", 10, 131},
        {"lblAppcustom", "TLabel", 65, 42},    {"Label1", "TLabel", 61, 34},
        {"lblProductName", "TLabel", 61, 12},  {"lblAppWebsite", "TLabel", 61, 102},
        {"lblAppSupport", "TLabel", 61, 131},  {"imgEggs", "TImage", 229, 40},
        {"btnOK", "TButton", 243, 9},          {"Timer1", "TTimer", 0, 0},
    };
    // 14 rows: every component of the box, the timer included.
    ASSERT_EQ(std::size(rows), box.Components.size());
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(box.Components[i]->Name, rows[i].name);
        EXPECT_EQ(box.Components[i]->ClassName(), rows[i].kind);
        EXPECT_EQ(BoundsOf(box.Components[i]).left, rows[i].left);
        EXPECT_EQ(BoundsOf(box.Components[i]).top, rows[i].top);
        // FindComponent by name gives back the same component, so each name is unique.
        EXPECT_EQ(box.FindComponent(box.Components[i]->Name), box.Components[i]);
    }
    EXPECT_EQ(box.ClientWidth, 342);
    EXPECT_EQ(box.ClientHeight, 211);
    EXPECT_EQ(box.Color, clWhite);
    EXPECT_EQ(Narrow(box.FontName), "Tahoma");
    EXPECT_EQ(box.FontHeight, -11);
    EXPECT_EQ(box.Panel1.Width(), 328);
    EXPECT_EQ(box.Panel1.Height(), 165);
    EXPECT_EQ(box.lblProductName.Font.Height, -13);
    EXPECT_TRUE(box.lblProductName.Font.Bold);
    EXPECT_FALSE(box.lblAppSupport.AutoSize);
    EXPECT_EQ(box.lblAppSupport.Width(), 257);
    EXPECT_EQ(box.lblAppSupport.Height(), 13);
    // The hidden picture cannot be seen at 1 by 1, and only the button takes the focus.
    EXPECT_EQ(box.imgEggs.Width(), 1);
    EXPECT_EQ(box.imgEggs.Height(), 1);
    EXPECT_FALSE(box.imgEggs.AutoSize);
    for (auto* c : box.Components) EXPECT_EQ(TabStop(c), c == &box.btnOK) << c->Name;
    EXPECT_TRUE(box.btnOK.Default);
    // Default and Cancel both on btnOK: Enter and Esc both close the box with mrOk.
    EXPECT_TRUE(box.btnOK.Cancel);
    EXPECT_EQ(box.btnOK.ModalResult, mrOk);
    // Tag 2 is the button's starting bobbing step. The timer is enabled but has interval 0, so
    // TimerActive is false until the drop.
    EXPECT_EQ(box.Timer1.Tag, 2);
    EXPECT_EQ(box.Timer1.Interval(), 0);
    EXPECT_TRUE(box.Timer1.Enabled());
    EXPECT_FALSE(box.TimerActive());
    EXPECT_EQ(box.FindComponent("nothing"), nullptr);
}

TEST_F(AboutBoxTest, CreateAndShowFillCaptionLinksAndTexts) {
    TFrmAbout box(Rnd());
    box.FormCreate();
    EXPECT_EQ(box.Caption, Text(u"About Qualdrex Pallion"));
    for (auto* link : {&box.lblAppWebsite, &box.lblAppSupport}) {
        EXPECT_EQ(link->Font.Color, RGBColor(0, 0, 255));
        EXPECT_TRUE(link->Font.Underline);
        EXPECT_FALSE(link->Font.Bold);
        EXPECT_EQ(link->Cursor, ui::TCursor::HandPoint);
    }
    // Placeholders until the box is shown.
    EXPECT_NE(box.lblProductName.Caption(), Text(AppName));
    EXPECT_NE(box.lblVersion.Caption(), Text(AppVersion));

    box.FormShow();
    // The caption is built from the product name label.
    EXPECT_EQ(box.Caption, u"About " + box.lblProductName.Caption());
    EXPECT_EQ(box.lblProductName.Caption(), Text(AppName));
    EXPECT_EQ(box.lblVersion.Caption(), Text(u"1.0"));
    EXPECT_EQ(box.lblCopyright.Caption(), Text(AppCopyright));
    EXPECT_EQ(box.lblAppWebsite.Caption(), Text(AppWebsite));
    EXPECT_EQ(box.lblAppSupport.Caption(), Text(AppSupportMail));
    EXPECT_EQ(box.lblAppcustom.Caption(), Text(u""));
    EXPECT_EQ(box.Label1.Caption(), Text(u"Version"));
    EXPECT_EQ(box.lblAppWebsiteC.Caption(), Text(u"Website"));
    EXPECT_EQ(box.lblAppSupportC.Caption(), Text(u"Support"));
    EXPECT_EQ(box.btnOK.Caption(), Text(u"OK"));
}

TEST_F(AboutBoxTest, LinksOpenHelpPageAndMailWithTheirOwners) {
    auto box = Open();
    box->lblAppWebsiteClick();
    box->lblAppSupportClick();
    ASSERT_EQ(shell.calls.size(), 2u);
    const auto& web = shell.calls[0];
    EXPECT_EQ(web.owner, 0x1234u);
    EXPECT_EQ(web.verb, Text(u"Open"));
    EXPECT_EQ(web.file, Text(AppHelpPage));
    // The label shows AppWebsite, but the shell opens AppHelpPage.
    EXPECT_NE(web.file, box->lblAppWebsite.Caption())
        << "the click opens the product page, not the shown address";
    EXPECT_EQ(web.params, Text(u""));
    EXPECT_EQ(web.dir, Text(u""));
    EXPECT_EQ(web.show, 1);
    const auto& mail = shell.calls[1];
    EXPECT_EQ(mail.owner, 0x5678u);
    EXPECT_EQ(mail.verb, Text(u"Open"));
    EXPECT_EQ(mail.file, u"mailto:" + Text(AppSupportMail));
    EXPECT_EQ(mail.params, Text(u""));
    EXPECT_EQ(mail.dir, Text(u""));
    EXPECT_EQ(mail.show, 1);
}

// One pair of handlers serves both links and acts only on the sender it is given.
TEST_F(AboutBoxTest, HoverTurnsOnlyTheSenderRedAndBackBlue) {
    auto box = Open();
    box->lblAppWebsiteMouseEnter(box->lblAppWebsite);
    EXPECT_EQ(box->lblAppWebsite.Font.Color, RGBColor(255, 0, 0));
    EXPECT_EQ(box->lblAppSupport.Font.Color, clBlue);
    // From one link straight to the other.
    box->lblAppWebsiteMouseLeave(box->lblAppWebsite);
    box->lblAppWebsiteMouseEnter(box->lblAppSupport);
    EXPECT_EQ(box->lblAppWebsite.Font.Color, clBlue);
    EXPECT_EQ(box->lblAppSupport.Font.Color, clRed);
    box->lblAppWebsiteMouseLeave(box->lblAppSupport);
    EXPECT_EQ(box->lblAppSupport.Font.Color, clBlue);
}

TEST_F(AboutBoxTest, OnlyTheIconDroppedOnTheButtonStartsTheAnimation) {
    auto box = Open();
    EXPECT_EQ(box->ProgramIcon.DragMode, TDragMode::Manual);
    box->ProgramIconDblClick();
    EXPECT_EQ(box->ProgramIcon.DragMode, TDragMode::Automatic);

    // The drag source is judged by identity: among all components only ProgramIcon is accepted.
    for (auto* source : box->Components)
        EXPECT_EQ(box->btnOKDragOver(*source), source == &box->ProgramIcon) << source->Name;
    // A look-alike name is still another control.
    ui::TLabel other("programicon");
    // A label whose name differs only in case is still refused.
    EXPECT_FALSE(box->btnOKDragOver(other));

    for (auto* target : box->Components) {
        if (target == &box->btnOK) continue;
        EXPECT_FALSE(box->DropOn(*target, box->ProgramIcon)) << target->Name;
    }
    // Neither a wrong target nor a wrong source starts the timer, grows the picture or moves it.
    EXPECT_FALSE(box->DropOn(box->btnOK, box->lblVersion));
    EXPECT_FALSE(box->TimerActive());
    EXPECT_EQ(box->imgEggs.Width(), 1);
    EXPECT_EQ(box->imgEggs.Left(), 229);

    // A real drop runs the timer at 100 and lets the picture size itself to 86 by 116. Its left
    // moves from 229 to 235 and its top stays 40.
    EXPECT_TRUE(box->DropOn(box->btnOK, box->ProgramIcon));
    EXPECT_TRUE(box->TimerActive());
    EXPECT_EQ(box->Timer1.Interval(), 100);
    EXPECT_TRUE(box->imgEggs.AutoSize);
    EXPECT_EQ(box->imgEggs.Width(), 86);
    EXPECT_EQ(box->imgEggs.Height(), 116);
    EXPECT_EQ(box->imgEggs.Left(), 235);
    EXPECT_EQ(box->imgEggs.Top(), 40);
}

TEST_F(AboutBoxTest, FirstTicksColourMoveButtonAndDrawInOrder) {
    auto box = Open();
    Dance(*box);
    const TColor before = box->lblProductName.Font.Color;

    // Tick 1: colour (254, 0, 17), then for each label a step draw and a one-in-five draw.
    random.values = {254, 0, 17};
    box->Timer1Timer();
    EXPECT_EQ(box->lblProductName.Font.Color, 254u + 256u * 0u + 65536u * 17u);
    EXPECT_NE(box->lblProductName.Font.Color, before);
    // The button moves by its Tag and the Tag flips: 9 + 2 = 11, and the Tag becomes -2.
    EXPECT_EQ(box->btnOK.Top(), 11);
    EXPECT_EQ(box->Timer1.Tag, -2);
    std::vector<int> expected = {255, 255, 255};
    // The script holds only the three colour values. Each label asks range 9 for a step and range
    // 5 for a hit. With the script empty, every label steps +4 and misses.
    for (int i = 0; i < 9; ++i) expected.insert(expected.end(), {9, 5});
    EXPECT_EQ(random.asked, expected);

    // Tick 2: no colour draw, button back up; the steps are kept, so only one-in-five draws.
    random.asked.clear();
    // On even ticks no colour is drawn, so the colour stays. The button goes back to 11 - 2 = 9
    // with Tag 2.
    box->Timer1Timer();
    EXPECT_EQ(box->lblProductName.Font.Color, 254u + 65536u * 17u);
    EXPECT_EQ(box->btnOK.Top(), 9);
    EXPECT_EQ(box->Timer1.Tag, 2);
    EXPECT_EQ(random.asked, std::vector<int>(9, 5));

    // Tick 3: colour again, button down again.
    random.asked.clear();
    // Tick 3 is odd, so the colour is drawn again and the button goes down again.
    random.values = {1, 2, 3};
    box->Timer1Timer();
    EXPECT_EQ(box->lblProductName.Font.Color, RGBColor(1, 2, 3));
    EXPECT_EQ(box->btnOK.Top(), 11);
    EXPECT_EQ(random.asked.front(), 255);
}

TEST_F(AboutBoxTest, LabelStepsFlipBetweenDesignAndDesignPlusStep) {
    auto box = Open();
    Dance(*box);
    // lblVersion draws step 8 - 4 = +4 and hits; lblCopyright draws 0 - 4 = -4 and misses.
    random.values = {0, 0, 0, /*lblVersion*/ 8, 0, /*lblCopyright*/ 0, 1};
    box->Timer1Timer();
    // On a hit, the label moves by its step and the step is negated: 106 + 4 = 110, Tag -4. A miss
    // only stores the step, so lblCopyright stays at 8 with Tag -4.
    EXPECT_EQ(box->lblVersion.Left(), 110);
    EXPECT_EQ(box->lblVersion.Tag, -4);
    EXPECT_EQ(box->lblCopyright.Left(), 8);
    EXPECT_EQ(box->lblCopyright.Tag, -4);
    // Next tick: lblVersion hits and goes back; lblCopyright hits and moves by its step.
    random.values = {0, 0};
    box->Timer1Timer();
    // lblVersion moves 110 - 4 back to 106 and lblCopyright moves 8 - 4 to 4. Both Tags become 4.
    EXPECT_EQ(box->lblVersion.Left(), 106);
    EXPECT_EQ(box->lblVersion.Tag, 4);
    EXPECT_EQ(box->lblCopyright.Left(), 4);
    EXPECT_EQ(box->lblCopyright.Tag, 4);
}

TEST_F(AboutBoxTest, LabelDrawingZeroStaysAndDrawsAgainNextTick) {
    auto box = Open();
    Dance(*box);
    // lblVersion draws 4 - 4 = 0 and hits the one-in-five: it stays and keeps Tag 0.
    random.values = {0, 0, 0, 4, 0};
    box->Timer1Timer();
    EXPECT_EQ(box->lblVersion.Left(), 106);
    // Tag 0 means the label holds no step.
    EXPECT_EQ(box->lblVersion.Tag, 0);
    // Its next turn draws a step again before its one-in-five draw.
    random.asked.clear();
    // Tick 2 draws no colour, so lblVersion's step draw is the first one asked. Its value 2 gives
    // 2 - 4 = -2, and the hit moves it to 104 with Tag 2.
    random.values = {2, 0};
    box->Timer1Timer();
    ASSERT_GE(random.asked.size(), 2u);
    EXPECT_EQ(random.asked[0], 9);
    EXPECT_EQ(random.asked[1], 5);
    EXPECT_EQ(box->lblVersion.Left(), 104);
    EXPECT_EQ(box->lblVersion.Tag, 2);
}

TEST_F(AboutBoxTest, LongDanceKeepsEveryoneInTheirPlaces) {
    // A fixed seed makes any failure repeat.
    auto engine = std::make_shared<std::mt19937>(20240611u);
    TFrmAbout box(
        [engine](int n) { return std::uniform_int_distribution<int>(0, n - 1)(*engine); });
    box.FormCreate();
    box.FormShow();
    box.ProgramIconDblClick();
    ASSERT_TRUE(box.DropOn(box.btnOK, box.ProgramIcon));

    std::map<std::string, int> design;
    for (auto* c : box.Components) design[c->Name] = BoundsOf(c).left;
    const Rect panel = box.Panel1.Bounds(), icon = box.ProgramIcon.Bounds(),
               eggs = box.imgEggs.Bounds();
    std::map<std::string, int> firstStep;
    int moved = 0;
    for (int tick = 1; tick <= 600; ++tick) {
        box.Timer1Timer();
        // The button alternates between 11 on odd ticks and 9 on even ones, and never moves
        // sideways.
        ASSERT_EQ(box.btnOK.Top(), tick % 2 ? 11 : 9) << tick;
        EXPECT_EQ(box.btnOK.Left(), 243);
        const TColor c = box.lblProductName.Font.Color;
        // Each colour byte is drawn below 255, and nothing is set above the blue byte.
        ASSERT_LT(c & 0xFF, 255u);
        ASSERT_LT((c >> 8) & 0xFF, 255u);
        ASSERT_LT((c >> 16) & 0xFF, 255u);
        ASSERT_EQ(c >> 24, 0u);
        for (const char* name : kLabelsInOrder) {
            const auto& l = dynamic_cast<ui::TLabel&>(*box.FindComponent(name));
            ASSERT_GE(l.Tag, -4);
            ASSERT_LE(l.Tag, 4);
            const int d = design[name];
            // A label's step is learnt from the first nonzero Tag seen. At its design place the
            // Tag is the step it will take. Away from it, the label already moved by -Tag.
            if (l.Tag != 0 && !firstStep.count(name))
                firstStep[name] = l.Left() == d ? l.Tag : -l.Tag;
            // Each label is either at its design left holding its step, or at design plus step
            // holding the negated step. It never drifts further.
            if (l.Left() != d) {
                ++moved;
                ASSERT_EQ(l.Left(), d + firstStep[name]) << name << " at tick " << tick;
                ASSERT_EQ(l.Tag, -firstStep[name]);
            } else if (firstStep.count(name)) {
                ASSERT_EQ(l.Tag, firstStep[name]) << name << " keeps its step";
            }
        }
        // The panel, the icon and the picture never move, and the picture keeps its grown width.
        ASSERT_EQ(box.Panel1.Left(), panel.left);
        ASSERT_EQ(box.Panel1.Top(), panel.top);
        ASSERT_EQ(box.ProgramIcon.Left(), icon.left);
        ASSERT_EQ(box.ProgramIcon.Top(), icon.top);
        ASSERT_EQ(box.imgEggs.Left(), eggs.left);
        ASSERT_EQ(box.imgEggs.Top(), eggs.top);
        ASSERT_EQ(box.imgEggs.Width(), 86);
    }
    EXPECT_GT(moved, 0);
    // Over 600 ticks every one of the nine labels drew a nonzero step.
    EXPECT_EQ(firstStep.size(), std::size(kLabelsInOrder));
}

TEST_F(AboutBoxTest, SecondDropChangesNothing) {
    auto box = Open();
    Dance(*box);
    // Three ticks, an odd count, leave the button's Tag at -2.
    for (int i = 0; i < 3; ++i) box->Timer1Timer();
    const auto snapshot = Snapshot(*box);
    // Arming and dropping again succeeds, yet every bound, tag and colour stays as the snapshot
    // holds it.
    box->ProgramIconDblClick();
    EXPECT_TRUE(box->DropOn(box->btnOK, box->ProgramIcon));
    for (std::size_t i = 0; i < snapshot.size(); ++i) {
        SCOPED_TRACE(box->Components[i]->Name);
        const State now = StateOf(box->Components[i]);
        EXPECT_EQ(now.bounds.left, snapshot[i].bounds.left);
        EXPECT_EQ(now.bounds.top, snapshot[i].bounds.top);
        EXPECT_EQ(now.bounds.right - now.bounds.left,
                  snapshot[i].bounds.right - snapshot[i].bounds.left);
        EXPECT_EQ(now.bounds.bottom - now.bounds.top,
                  snapshot[i].bounds.bottom - snapshot[i].bounds.top);
        EXPECT_EQ(now.tag, snapshot[i].tag);
        EXPECT_EQ(now.color, snapshot[i].color);
    }
    EXPECT_EQ(box->Timer1.Interval(), 100);
    EXPECT_EQ(box->Timer1.Tag, -2) << "the button's bobbing phase is not restarted";
}

TEST_F(AboutBoxTest, EachBoxStartsStill) {
    {
        auto first = Open();
        Dance(*first);
        first->Timer1Timer();
    }
    auto second = Open();
    // Nothing of the first box's dance carries over. The second box has manual drag, no timer, Tag
    // 2, the button at 9 and the picture at 1 by 1.
    EXPECT_EQ(second->ProgramIcon.DragMode, TDragMode::Manual);
    EXPECT_FALSE(second->TimerActive());
    EXPECT_EQ(second->Timer1.Tag, 2);
    EXPECT_EQ(second->btnOK.Top(), 9);
    EXPECT_EQ(second->imgEggs.Width(), 1);
}

}  // namespace
}  // namespace oxm

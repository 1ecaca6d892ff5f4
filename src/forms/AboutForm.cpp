/*
 * Holds the About box's state and behaviour apart from any window. The constructor lays out every
 * component from design values and wires the handlers, FormCreate and FormShow fill in the texts,
 * and the window side feeds in pointer, key and timer events. These become hover colours, link
 * clicks, a drag of the program icon and closing. A double-click arms the icon for dragging, and
 * dropping it on OK starts a timer that jitters the labels and the button and recolours the
 * product name. Hit tests run in device pixels, scaling the 96-DPI design positions through Scale.
 */
#include "forms/AboutForm.h"

#include <chrono>
#include <functional>
#include <random>
#include <utility>

#include "platform/Platform.h"
#include "settings/AppTexts.h"

namespace oxm {

namespace {

TFrmAbout::RandomFn SeededRandom() {
    // The clock is seed enough for a colour dance; std::random_device would link the runtime's
    // narrow strings into the program for it.
    // A small engine, held in the function itself: a colour dance needs no better.
    std::minstd_rand engine(
        static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    // The engine is captured by value in a mutable lambda, so each call advances the returned
    // function's own copy; n must be at least 1 for the range 0 to n - 1.
    return [engine](int n) mutable { return std::uniform_int_distribution<int>(0, n - 1)(engine); };
}

// A pointer to member lets one table lay the labels out in the constructor and walk them again in
// Timer1Timer.
struct LabelDesign {
    ui::TLabel TFrmAbout::*label;
    std::int16_t left, top, width;
    const char16_t* caption;
};

// Every label, in the order of the component list. Labels holding a constant's text show their
// own name until the box is shown.
constexpr LabelDesign kLabels[] = {
    {&TFrmAbout::lblVersion, 106, 34, 53, u"lblVersion"},
    {&TFrmAbout::lblCopyright, 8, 70, 62, u"lblCopyright"},
    {&TFrmAbout::lblAppWebsiteC, 10, 102, 39, u"Website"},
    {&TFrmAbout::lblAppSupportC, 10, 131, 38, u"Support"},
    {&TFrmAbout::lblAppcustom, 65, 42, 66, u"lblAppcustom"},
    {&TFrmAbout::Label1, 61, 34, 35, u"Version"},
    {&TFrmAbout::lblProductName, 61, 12, 100, u"lblProductName"},
    {&TFrmAbout::lblAppWebsite, 61, 102, 70, u"lblAppWebsite"},
    {&TFrmAbout::lblAppSupport, 61, 131, 257, u"lblAppSupport"},
};

}  // namespace

// An empty random function is replaced by SeededRandom.
TFrmAbout::TFrmAbout(RandomFn random)
    : Components{&Panel1,         &ProgramIcon,  &lblVersion, &lblCopyright,   &lblAppWebsiteC,
                 &lblAppSupportC, &lblAppcustom, &Label1,     &lblProductName, &lblAppWebsite,
                 &lblAppSupport,  &imgEggs,      &btnOK,      &Timer1},
      random_(random ? std::move(random) : SeededRandom()) {
    Caption = u"About";

    Panel1.SetBounds(8, 10, 328, 165);
    ProgramIcon.SetBounds(10, 12, 32, 32);
    for (const LabelDesign& l : kLabels) {
        ui::TLabel& label = this->*l.label;
        // Every label gets height 13; only position and width come from the table.
        label.SetBounds(l.left, l.top, l.width, 13);
        label.SetCaption(l.caption);
    }
    // One pixel square until StartEggAnimation gives it its picture's size.
    imgEggs.SetBounds(229, 40, 1, 1);
    btnOK.SetBounds(243, 9, 75, 25);
    // Each component that is a control, other than Panel1 itself, gets Panel1 as parent, so its
    // position counts from Panel1's corner.
    for (ui::TComponent* c : Components)
        if (auto* control = ui::ComponentCast<ui::TControl>(c); control && control != &Panel1)
            control->Parent = &Panel1;

    ProgramIcon.AutoSize = true;
    ProgramIcon.Stretch = true;
    ProgramIcon.PictureWidth = 32;
    ProgramIcon.PictureHeight = 32;
    // The double-click only sets DragMode; a later MouseDown on the icon then starts the drag.
    ProgramIcon.OnDblClick = std::bind_front(&TFrmAbout::ProgramIconDblClick, this);

    lblAppWebsiteC.WordWrap = true;
    lblProductName.Font.Bold = true;
    lblProductName.Font.Height = -13;
    for (ui::TLabel* link : {&lblAppWebsite, &lblAppSupport}) {
        link->Cursor = ui::TCursor::HandPoint;
        link->WordWrap = true;
    }
    lblAppWebsite.OnClick = std::bind_front(&TFrmAbout::lblAppWebsiteClick, this);
    lblAppSupport.OnClick = std::bind_front(&TFrmAbout::lblAppSupportClick, this);
    // Not auto-size, so ScreenRect hit-tests this link over its design width of 257 rather than
    // its measured text.
    lblAppSupport.AutoSize = false;

    imgEggs.PictureWidth = kEggsPictureWidth;
    imgEggs.PictureHeight = kEggsPictureHeight;

    btnOK.SetCaption(u"OK");
    btnOK.Default = true;
    btnOK.Cancel = true;
    btnOK.ModalResult = mrOk;

    // Tag is the button's step: 2 moves it down two pixels, and the negated -2 on the next tick
    // moves it back. A positive Tag also marks the ticks that recolour, so that happens every
    // other tick. The interval of 0 waits for StartEggAnimation to set 100.
    Timer1.Tag = 2;
    Timer1.SetInterval(0);
    Timer1.SetEnabled(true);
    Timer1.OnTimer = std::bind_front(&TFrmAbout::Timer1Timer, this);
}

// Linear search by name; the first match wins.
ui::TComponent* TFrmAbout::FindComponent(std::string_view name) {
    for (ui::TComponent* c : Components)
        if (c->Name == name) return c;
    return nullptr;
}

void TFrmAbout::FormCreate() {
    // The links become blue, underlined and not bold when the form is created; hovering then
    // switches the colour between red and blue.
    for (ui::TLabel* link : {&lblAppWebsite, &lblAppSupport}) {
        link->Font.Color = clBlue;
        link->Font.Underline = true;
        link->Font.Bold = false;
    }
    // Replaces the plain "About" the constructor set.
    Caption = Text(u"About ") + AppName;
}

// Runs at each show and overwrites the placeholder captions with the AppTexts values.
void TFrmAbout::FormShow() {
    lblProductName.SetCaption(AppName);
    lblVersion.SetCaption(AppVersion);
    lblCopyright.SetCaption(AppCopyright);
    lblAppWebsite.SetCaption(AppWebsite);
    lblAppSupport.SetCaption(AppSupportMail);
    lblAppcustom.SetCaption(AppCustomText);
}

// The label shows the maker's site, but the click goes to the product's own page.
void TFrmAbout::lblAppWebsiteClick() {
    Sys().shell->Execute(Handle, u"Open", AppHelpPage, u"", u"", 1);
}

void TFrmAbout::lblAppSupportClick() {
    // The mail link is a mailto: address built from AppSupportMail, handed to the shell with the
    // application window as owner.
    Sys().shell->Execute(ApplicationHandle, u"Open", Text(u"mailto:") + AppSupportMail, u"", u"",
                         1);
}

void TFrmAbout::ProgramIconDblClick() { ProgramIcon.DragMode = TDragMode::Automatic; }

// Compares names rather than identity: any component named like ProgramIcon is accepted.
bool TFrmAbout::btnOKDragOver(const ui::TComponent& source) {
    return source.Name == ProgramIcon.Name;
}

void TFrmAbout::StartEggAnimation() {
    Timer1.SetInterval(100);
    imgEggs.AutoSize = true;
    // Moves it 6 pixels right of its design left of 229 and sizes it to 86 by 116.
    imgEggs.SetBounds(235, 40, imgEggs.PictureWidth, imgEggs.PictureHeight);
}

void TFrmAbout::Timer1Timer() {
    if (Timer1.Tag > 0) {
        // Each channel falls from 0 to 254.
        const int r = random_(255);
        const int g = random_(255);
        const int b = random_(255);
        lblProductName.Font.Color = RGBColor(r, g, b);
    }
    btnOK.SetTop(btnOK.Top() + Timer1.Tag);
    for (const LabelDesign& l : kLabels) {
        ui::TLabel& label = this->*l.label;
        // A label at rest draws a step from -4 to 4; a drawn 0 is drawn again on the next tick. On
        // about one tick in five it shifts by the step and the step flips sign. For example, a
        // step of 3 moves it right 3, and a later chosen tick moves it back 3.
        if (label.Tag == 0) label.Tag = random_(9) - 4;
        if (random_(5) == 0) {
            label.SetLeft(label.Left() + label.Tag);
            label.Tag = -label.Tag;
        }
    }
    Timer1.Tag = -Timer1.Tag;
    Repaint();
}

bool TFrmAbout::DragOver(const ui::TComponent& target, const ui::TComponent& source) {
    // Only the OK button answers drags; every other control refuses them.
    return &target == &btnOK && btnOKDragOver(source);
}

// A refused drop returns false without calling btnOKDragDrop.
bool TFrmAbout::DropOn(ui::TComponent& target, ui::TComponent& source) {
    if (!DragOver(target, source)) return false;
    btnOKDragDrop(source);
    return true;
}

// ---- the box on screen -----------------------------------------------------------------------

int TFrmAbout::Scale(int v) const {
    // Half a pixel rounds away from zero.
    const long long product = static_cast<long long>(v) * PixelsPerInch;
    // Adding 48 before dividing by 96 rounds to nearest. At 144 DPI, v = 1 gives 144, and (144 +
    // 48) / 96 = 2. v = -1 gives -((48 + 144) / 96) = -2, so negatives mirror positives.
    return static_cast<int>(product >= 0 ? (product + 48) / 96 : -((48 - product) / 96));
}

// Sums Left and Top up the parent chain in design pixels, then scales the corners. For example,
// lblVersion at 106,34 inside Panel1 at 8,10 lands at 114,44 before scaling.
Rect TFrmAbout::ScreenRect(const ui::TControl& c) const {
    int x = c.Left(), y = c.Top();
    for (const ui::TControl* p = c.Parent; p; p = p->Parent) {
        x += p->Left();
        y += p->Top();
    }
    Rect r{Scale(x), Scale(y), Scale(x + c.Width()), Scale(y + c.Height())};
    if (auto* label = ui::ComponentCast<ui::TLabel>(&c)) {
        // TextWidth and TextHeight are added unscaled, so they are taken as device pixels already.
        r.right = r.left + (label->AutoSize ? label->TextWidth : Scale(c.Width()));
        r.bottom = r.top + (label->AutoSize ? label->TextHeight : Scale(c.Height()));
    }
    return r;
}

namespace {
// Half-open: the right and bottom edges are outside.
bool Contains(const Rect& r, int x, int y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}
}  // namespace

ui::TControl* TFrmAbout::ControlAt(int x, int y) {
    // Walks the components from last to first, so the control drawn latest wins where several
    // overlap; Panel1, first in the list, is found only where no child covers the point.
    for (auto it = Components.rbegin(); it != Components.rend(); ++it) {
        auto* control = ui::ComponentCast<ui::TControl>(*it);
        if (control && Contains(ScreenRect(*control), x, y)) return control;
    }
    return nullptr;
}

ui::TLabel* TFrmAbout::LinkAt(int x, int y) {
    // Counts only labels given an OnClick, and ignores anything drawn over them.
    for (ui::TComponent* c : Components) {
        auto* label = ui::ComponentCast<ui::TLabel>(c);
        if (label && label->OnClick && Contains(ScreenRect(*label), x, y)) return label;
    }
    return nullptr;
}

void TFrmAbout::SetHot(ui::TLabel* link) {
    // Returns early when the link is unchanged, so moving within one link does not repaint.
    if (link == hot_) return;
    // Both links share the handlers.
    if (hot_) lblAppWebsiteMouseLeave(*hot_);
    hot_ = link;
    if (hot_) {
        lblAppWebsiteMouseEnter(*hot_);
        // Asks for a MouseLeave so the hot link is cleared when the pointer leaves the box.
        if (Peer) Peer->TrackMouseLeave();
    }
    Repaint();
}

void TFrmAbout::MouseMove(int x, int y) {
    if (dragged_) {
        // Hovering stays as it was while something is dragged.
        ui::TControl* target = ControlAt(x, y);
        // The Drag cursor shows only over a target that accepts: btnOK, with a source named like
        // ProgramIcon.
        const bool accepted = target && DragOver(*target, *dragged_);
        if (Peer) Peer->ShowCursor(accepted ? ui::TCursor::Drag : ui::TCursor::NoDrop);
        return;
    }
    SetHot(LinkAt(x, y));
}

void TFrmAbout::MouseDown(int x, int y) {
    ui::TControl* c = ControlAt(x, y);
    // A drag takes precedence over a link press; ProgramIcon qualifies only after its double-click
    // set DragMode.
    if (c && c->DragMode == TDragMode::Automatic) {
        dragged_ = c;
        if (Peer) {
            Peer->CaptureMouse(true);
            Peer->ShowCursor(ui::TCursor::NoDrop);
        }
    } else if (ui::TLabel* link = LinkAt(x, y)) {
        // A click is a press and a release on the same link.
        pressed_ = link;
        if (Peer) Peer->CaptureMouse(true);
    }
}

void TFrmAbout::MouseUp(int x, int y) {
    if (dragged_) {
        EndDrag(x, y, true);
    } else if (pressed_) {
        // The press is cleared before the click runs, and the click fires only if the release is
        // over the link the press began on.
        ui::TLabel* link = std::exchange(pressed_, nullptr);
        if (Peer) Peer->CaptureMouse(false);
        if (LinkAt(x, y) == link) link->OnClick();
    }
}

void TFrmAbout::DblClick(int x, int y) {
    // Only the topmost control under the point counts, and only as an image with an OnDblClick.
    if (auto* image = ui::ComponentCast<ui::TImage>(ControlAt(x, y)); image && image->OnDblClick)
        image->OnDblClick();
}

ui::TCursor TFrmAbout::CursorAt(int x, int y) {
    ui::TLabel* link = LinkAt(x, y);
    return link ? link->Cursor : ui::TCursor::Default;
}

void TFrmAbout::EndDrag(int x, int y, bool drop) {
    // dragged_ is cleared before DropOn runs; a cancelled drag returns without a repaint.
    ui::TControl* source = std::exchange(dragged_, nullptr);
    if (Peer) Peer->CaptureMouse(false);
    if (!drop) return;
    if (ui::TControl* target = ControlAt(x, y)) DropOn(*target, *source);
    Repaint();
}

// Esc (the cancel button) first ends a drag, and only closes the box when nothing is dragged.
void TFrmAbout::CancelCommand() {
    if (dragged_) {
        EndDrag(0, 0, false);
        return;
    }
    // Close keeps the first result, so a later Esc cannot change an OK already given.
    Close(btnOK.ModalResult);
}

}  // namespace oxm

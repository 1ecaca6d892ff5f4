#include "forms/AboutForm.h"

#include <chrono>
#include <random>

#include "platform/Platform.h"
#include "settings/AppTexts.h"

namespace oxm {

namespace {

TAboutComponent Label(const char16_t* name, int left, int top, int width, const char16_t* caption) {
    TAboutComponent c;
    c.Name = name;
    c.Kind = TAboutKind::Label;
    c.Left = left;
    c.Top = top;
    c.Width = width;
    c.Height = 13;
    c.Caption = caption;
    return c;
}

TAboutComponent Other(const char16_t* name, TAboutKind kind, int left, int top, int width, int height) {
    TAboutComponent c;
    c.Name = name;
    c.Kind = kind;
    c.Left = left;
    c.Top = top;
    c.Width = width;
    c.Height = height;
    c.AutoSize = false;
    return c;
}

TFrmAbout::RandomFn SeededRandom() {
    // The clock is seed enough for a colour dance; std::random_device would link the runtime's
    // narrow strings into the program for it.
    auto engine = std::make_shared<std::mt19937>(
        static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    return [engine](int n) { return std::uniform_int_distribution<int>(0, n - 1)(*engine); };
}

}  // namespace

TFrmAbout::TFrmAbout(RandomFn random)
    : Components{
          Other(u"Panel1", TAboutKind::Panel, 8, 10, 328, 165),
          Other(u"ProgramIcon", TAboutKind::Image, 10, 12, 32, 32),
          // Labels holding a constant's text show their own name until the box is shown.
          Label(u"lblVersion", 106, 34, 53, u"lblVersion"),
          Label(u"lblCopyright", 8, 70, 62, u"lblCopyright"),
          Label(u"lblAppWebsiteC", 10, 102, 39, u"Website"),
          Label(u"lblAppSupportC", 10, 131, 38, u"Support"),
          Label(u"lblAppcustom", 65, 42, 66, u"lblAppcustom"),
          Label(u"Label1", 61, 34, 35, u"Version"),
          Label(u"lblProductName", 61, 12, 100, u"lblProductName"),
          Label(u"lblAppWebsite", 61, 102, 70, u"lblAppWebsite"),
          Label(u"lblAppSupport", 61, 131, 257, u"lblAppSupport"),
          Other(u"imgEggs", TAboutKind::Image, 229, 40, 1, 1),
          Other(u"btnOK", TAboutKind::Button, 243, 9, 75, 25),
          Other(u"Timer1", TAboutKind::Timer, 0, 0, 0, 0),
      },
      Panel1(Components[0]),
      ProgramIcon(Components[1]),
      lblVersion(Components[2]),
      lblCopyright(Components[3]),
      lblAppWebsiteC(Components[4]),
      lblAppSupportC(Components[5]),
      lblAppcustom(Components[6]),
      Label1(Components[7]),
      lblProductName(Components[8]),
      lblAppWebsite(Components[9]),
      lblAppSupport(Components[10]),
      imgEggs(Components[11]),
      btnOK(Components[12]),
      Timer1(Components[13]),
      random_(random ? std::move(random) : SeededRandom()) {
    Caption = u"About";

    ProgramIcon.AutoSize = true;
    ProgramIcon.Stretch = true;
    ProgramIcon.PictureWidth = 32;
    ProgramIcon.PictureHeight = 32;

    lblAppWebsiteC.WordWrap = true;
    lblProductName.FontBold = true;
    lblProductName.FontHeight = -13;
    lblAppWebsite.HandCursor = true;
    lblAppWebsite.WordWrap = true;
    lblAppSupport.HandCursor = true;
    lblAppSupport.WordWrap = true;
    lblAppSupport.AutoSize = false;

    imgEggs.PictureWidth = kEggsPictureWidth;
    imgEggs.PictureHeight = kEggsPictureHeight;

    btnOK.Caption = u"OK";
    btnOK.Default = true;
    btnOK.Cancel = true;
    btnOK.ModalResult = mrOk;
    btnOK.TabStop = true;

    Timer1.Tag = 2;
    Timer1.Interval = 0;
    Timer1.Enabled = true;
}

TAboutComponent* TFrmAbout::FindComponent(const Text& name) {
    for (auto& c : Components)
        if (c.Name == name) return &c;
    return nullptr;
}

void TFrmAbout::FormCreate() {
    for (TAboutComponent* link : {&lblAppWebsite, &lblAppSupport}) {
        link->FontColor = clBlue;
        link->FontUnderline = true;
        link->FontBold = false;
    }
    Caption = Text(u"About ") + AppName;
}

void TFrmAbout::FormShow() {
    lblProductName.Caption = AppName;
    lblVersion.Caption = AppVersion;
    lblCopyright.Caption = AppCopyright;
    lblAppWebsite.Caption = AppWebsite;
    lblAppSupport.Caption = AppSupportMail;
    lblAppcustom.Caption = AppCustomText;
}

// The label shows the maker's site, but the click goes to the product's own page.
void TFrmAbout::lblAppWebsiteClick() {
    Sys().shell->Execute(Handle, u"Open", AppHelpPage, u"", u"", 1);
}

void TFrmAbout::lblAppSupportClick() {
    Sys().shell->Execute(ApplicationHandle, u"Open", Text(u"mailto:") + AppSupportMail, u"", u"", 1);
}

void TFrmAbout::lblAppWebsiteMouseEnter(TAboutComponent& sender) { sender.FontColor = clRed; }

void TFrmAbout::lblAppWebsiteMouseLeave(TAboutComponent& sender) { sender.FontColor = clBlue; }

void TFrmAbout::ProgramIconDblClick() { ProgramIcon.DragMode = TDragMode::Automatic; }

bool TFrmAbout::btnOKDragOver(const TAboutComponent& source) { return source.Name == ProgramIcon.Name; }

void TFrmAbout::btnOKDragDrop(const TAboutComponent&) { StartEggAnimation(); }

void TFrmAbout::StartEggAnimation() {
    Timer1.Interval = 100;
    imgEggs.AutoSize = true;
    imgEggs.Width = imgEggs.PictureWidth;
    imgEggs.Height = imgEggs.PictureHeight;
    imgEggs.Top = 40;
    imgEggs.Left = 235;
}

void TFrmAbout::Timer1Timer() {
    if (Timer1.Tag > 0) {
        const int r = random_(255);
        const int g = random_(255);
        const int b = random_(255);
        lblProductName.FontColor = RGBColor(r, g, b);
    }
    btnOK.Top += Timer1.Tag;
    for (auto& c : Components) {
        if (!c.IsLabel()) continue;
        if (c.Tag == 0) c.Tag = random_(9) - 4;
        if (random_(5) == 0) {
            c.Left += c.Tag;
            c.Tag = -c.Tag;
        }
    }
    Timer1.Tag = -Timer1.Tag;
}

bool TFrmAbout::DropOn(TAboutComponent& target, TAboutComponent& source) {
    // Only the OK button answers drags; every other control refuses them.
    if (&target != &btnOK || !btnOKDragOver(source)) return false;
    btnOKDragDrop(source);
    return true;
}

}  // namespace oxm

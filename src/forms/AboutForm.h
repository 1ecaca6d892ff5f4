#pragma once
// The About box: its components, their design values and every handler. The Win32 side
// (forms/win32/AboutBox) draws this state and reports what the user did; nothing here knows
// about windows.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/Types.h"

namespace oxm {

// Colours as 0x00BBGGRR: red + 256 * green + 65536 * blue.
using TColor = std::uint32_t;
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clWindowText = clBlack;
constexpr TColor RGBColor(int r, int g, int b) {
    return static_cast<TColor>(r) + 256u * static_cast<TColor>(g) + 65536u * static_cast<TColor>(b);
}

inline constexpr int mrNone = 0;
inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;

enum class TAboutKind { Panel, Image, Label, Button, Timer };
enum class TDragMode { Manual, Automatic };

// One component of the box. Only the fields that its kind uses mean anything; positions are
// design pixels (96 DPI) within the parent, which is Panel1 for all but Panel1 and Timer1.
struct TAboutComponent {
    Text Name;
    TAboutKind Kind = TAboutKind::Label;
    int Left = 0, Top = 0, Width = 0, Height = 0;
    int Tag = 0;
    Text Caption;
    // Labels.
    TColor FontColor = clWindowText;
    int FontHeight = -11;  // pixels at 96 DPI; negative: character height
    bool FontBold = false;
    bool FontUnderline = false;
    bool AutoSize = true;  // labels size themselves to their text; images to their picture
    bool WordWrap = false;
    bool HandCursor = false;
    // Images.
    TDragMode DragMode = TDragMode::Manual;
    bool Stretch = false;
    int PictureWidth = 0, PictureHeight = 0;
    // Button.
    bool Default = false, Cancel = false;
    int ModalResult = mrNone;
    bool TabStop = false;
    // Timer.
    int Interval = 0;
    bool Enabled = false;

    bool IsLabel() const { return Kind == TAboutKind::Label; }
};

class TFrmAbout {
public:
    // Uniform whole number from 0 to n - 1.
    using RandomFn = std::function<int(int n)>;

    // Without a random source the box seeds its own.
    explicit TFrmAbout(RandomFn random = {});
    TFrmAbout(const TFrmAbout&) = delete;
    TFrmAbout& operator=(const TFrmAbout&) = delete;

    // The form.
    Text Caption;
    int ClientWidth = 342, ClientHeight = 211;
    TColor Color = clWhite;
    Text FontName = u"Tahoma";
    int FontHeight = -11;
    // Set by the window side: the box's own window and the application window, the owners
    // handed to the shell for the two links.
    WinHandle Handle = 0;
    WinHandle ApplicationHandle = 0;

    // The components, in the order of the form's component list.
    static constexpr std::size_t kComponentCount = 14;
    std::array<TAboutComponent, kComponentCount> Components;
    TAboutComponent& Panel1;          // the frame holding the texts and pictures
    TAboutComponent& ProgramIcon;     // the program's icon; double-click arms the drag
    TAboutComponent& lblVersion;
    TAboutComponent& lblCopyright;
    TAboutComponent& lblAppWebsiteC;  // "Website"
    TAboutComponent& lblAppSupportC;  // "Support"
    TAboutComponent& lblAppcustom;    // AppCustomText
    TAboutComponent& Label1;          // "Version"
    TAboutComponent& lblProductName;
    TAboutComponent& lblAppWebsite;   // link to the product page
    TAboutComponent& lblAppSupport;   // link to the support mail
    TAboutComponent& imgEggs;         // hidden picture, shown by a drop on btnOK
    TAboutComponent& btnOK;           // "OK"
    TAboutComponent& Timer1;          // steps the dance once imgEggs shows

    // nullptr when no component has that name.
    TAboutComponent* FindComponent(const Text& name);

    // Handlers.
    void FormCreate();
    void FormShow();
    void lblAppWebsiteClick();
    void lblAppSupportClick();
    void lblAppWebsiteMouseEnter(TAboutComponent& sender);
    void lblAppWebsiteMouseLeave(TAboutComponent& sender);
    void ProgramIconDblClick();
    bool btnOKDragOver(const TAboutComponent& source);
    void btnOKDragDrop(const TAboutComponent& source);
    void StartEggAnimation();
    void Timer1Timer();

    // The drop as the platform's drag and drop runs it: the target asks first, and only an
    // accepted source is dropped. Answers whether the drop was accepted.
    bool DropOn(TAboutComponent& target, TAboutComponent& source);
    // The timer ticks once it is enabled with a non-zero interval.
    bool TimerActive() const { return Timer1.Enabled && Timer1.Interval > 0; }

private:
    RandomFn random_;
};

// Size of the hidden picture of imgEggs.
inline constexpr int kEggsPictureWidth = 86;
inline constexpr int kEggsPictureHeight = 116;

}  // namespace oxm

#pragma once
// The About box: its components, their design values, every handler, and what the pointer,
// the keys and the timer do in it. The Win32 side (forms/win32/AboutWindow) draws this state
// and reports what the user did; nothing here knows about windows.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/Types.h"
#include "ui/Components.h"

namespace oxm {

using ui::clBlack;
using ui::clBlue;
using ui::clRed;
using ui::clWhite;
using ui::clWindowText;
using ui::mrCancel;
using ui::mrNone;
using ui::mrOk;
using ui::RGBColor;
using ui::TColor;
using ui::TDragMode;

// What the window side does for the box besides drawing it.
class AboutPeer {
  public:
    virtual ~AboutPeer() = default;
    // While captured, every mouse message goes to the box, wherever the pointer is.
    virtual void CaptureMouse(bool capture) = 0;
    virtual void ShowCursor(ui::TCursor cursor) = 0;
    // Asks for one MouseLeave when the pointer next leaves the box.
    virtual void TrackMouseLeave() = 0;
    virtual void Repaint() = 0;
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
    // handed to the shell for the two links, and the pixels per inch of its screen.
    WinHandle Handle = 0;
    WinHandle ApplicationHandle = 0;
    int PixelsPerInch = 96;
    AboutPeer* Peer = nullptr;
    // Set when the box is to close; the first result stands.
    int ModalResult = mrNone;

    // The components. Positions are design pixels (96 DPI) within the parent, which is Panel1
    // for all but Panel1 and Timer1.
    ui::TPanel Panel1{"Panel1"};            // the frame holding the texts and pictures
    ui::TImage ProgramIcon{"ProgramIcon"};  // the program's icon; double-click arms the drag
    ui::TLabel lblVersion{"lblVersion"};
    ui::TLabel lblCopyright{"lblCopyright"};
    ui::TLabel lblAppWebsiteC{"lblAppWebsiteC"};  // "Website"
    ui::TLabel lblAppSupportC{"lblAppSupportC"};  // "Support"
    ui::TLabel lblAppcustom{"lblAppcustom"};      // AppCustomText
    ui::TLabel Label1{"Label1"};                  // "Version"
    ui::TLabel lblProductName{"lblProductName"};
    ui::TLabel lblAppWebsite{"lblAppWebsite"};  // link to the product page
    ui::TLabel lblAppSupport{"lblAppSupport"};  // link to the support mail
    ui::TImage imgEggs{"imgEggs"};              // hidden picture, shown by a drop on btnOK
    ui::TButton btnOK{"btnOK"};                 // "OK"
    ui::TTimer Timer1{"Timer1"};                // steps the dance once imgEggs shows

    // In the order of the form's component list, which is also the drawing order.
    static constexpr std::size_t kComponentCount = 14;
    const std::array<ui::TComponent*, kComponentCount> Components;

    // nullptr when no component has that name.
    ui::TComponent* FindComponent(std::string_view name);

    // Handlers.
    void FormCreate();
    void FormShow();
    void lblAppWebsiteClick();
    void lblAppSupportClick();
    void lblAppWebsiteMouseEnter(ui::TLabel& sender) { sender.Font.Color = clRed; }
    void lblAppWebsiteMouseLeave(ui::TLabel& sender) { sender.Font.Color = clBlue; }
    void ProgramIconDblClick();
    bool btnOKDragOver(const ui::TComponent& source);
    void btnOKDragDrop(const ui::TComponent&) { StartEggAnimation(); }
    void StartEggAnimation();
    void Timer1Timer();

    // Whether the target takes the source, as it is dragged over it.
    bool DragOver(const ui::TComponent& target, const ui::TComponent& source);
    // The drop as the platform's drag and drop runs it: the target asks first, and only an
    // accepted source is dropped. Answers whether the drop was accepted.
    bool DropOn(ui::TComponent& target, ui::TComponent& source);
    bool TimerActive() const { return Timer1.Active(); }

    // Design pixels to the screen's, rounded as the platform's MulDiv rounds.
    int Scale(int v) const;
    // A control's rectangle in the box's client area, in device pixels. An auto-size label
    // covers its measured text.
    Rect ScreenRect(const ui::TControl& c) const;
    // The topmost control under a client point, nullptr when none is.
    ui::TControl* ControlAt(int x, int y);
    // The clickable label under a client point, whatever is drawn over it.
    ui::TLabel* LinkAt(int x, int y);

    // What the user does, as the window side reports it: client points in device pixels.
    void MouseMove(int x, int y);
    void MouseLeave() { SetHot(nullptr); }
    void MouseDown(int x, int y);
    void MouseUp(int x, int y);
    void DblClick(int x, int y);
    // The capture went elsewhere: a press or a drag ends without effect.
    void CaptureLost() {
        dragged_ = nullptr;
        pressed_ = nullptr;
    }
    // The pointer shown over a client point when nothing is dragged.
    ui::TCursor CursorAt(int x, int y);
    // Enter or the button, Esc, and the title bar's close button. Esc first ends a drag, and
    // only closes the box when nothing is dragged.
    void OkCommand() { Close(btnOK.ModalResult); }
    void CancelCommand();
    void CloseCommand() { Close(mrCancel); }
    bool Dragging() const { return dragged_ != nullptr; }

  private:
    void SetHot(ui::TLabel* link);
    void EndDrag(int x, int y, bool drop);
    void Close(int result) {
        if (ModalResult == mrNone) ModalResult = result;
    }
    void Repaint() {
        if (Peer) Peer->Repaint();
    }

    RandomFn random_;
    ui::TLabel* hot_ = nullptr;      // the link under the pointer
    ui::TLabel* pressed_ = nullptr;  // the link the button went down on
    ui::TControl* dragged_ = nullptr;
};

// Size of the hidden picture of imgEggs.
inline constexpr int kEggsPictureWidth = 86;
inline constexpr int kEggsPictureHeight = 116;

}  // namespace oxm

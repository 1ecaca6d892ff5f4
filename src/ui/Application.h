#pragma once
// The application object: the loop, the hidden application window, the error box and the
// message boxes, behind a peer that the Win32 layer provides.
#include <cstdint>
#include <exception>

#include "platform/Types.h"

namespace oxm::ui {

inline constexpr std::uint32_t kMB_OK = 0x0;
inline constexpr std::uint32_t kMB_YESNO = 0x4;
inline constexpr std::uint32_t kMB_ICONERROR = 0x10;
inline constexpr std::uint32_t kMB_ICONWARNING = 0x30;
inline constexpr std::uint32_t kMB_DEFBUTTON2 = 0x100;
inline constexpr std::uint32_t kMB_TOPMOST = 0x40000;
// The program's warnings: one OK button, the warning icon, above every other window.
inline constexpr std::uint32_t kWarningBoxFlags = kMB_OK | kMB_ICONWARNING | kMB_TOPMOST;
inline constexpr int kIDOK = 1;
inline constexpr int kIDYES = 6;
inline constexpr int kIDNO = 7;

// The program's own window or control could not be made; "%s" becomes its window class.
inline constexpr char16_t MsgCreateWindowFailed[] = u"Failed to create window '%s'";

class ApplicationPeer {
  public:
    virtual ~ApplicationPeer() = default;
    virtual void PostQuit() = 0;
    // Shows the main form if asked, then dispatches messages until the quit message.
    virtual void RunLoop(bool showMainForm) = 0;
    // A standard message box owned by the program's active window.
    virtual int ShowMessageBox(const Text& text, const Text& caption, std::uint32_t flags) = 0;
    // The platform's warning dialog: caption "Warning", warning icon, one "OK" button.
    virtual void ShowWarningDialog(const Text& text) = 0;
    virtual WinHandle ApplicationWindow() = 0;
};

class TApplication {
  public:
    bool MainFormOnTaskBar = false;
    bool ShowMainForm = true;
    // The program file's name without its folder, cut at its first full stop, every
    // character after the first in lower case by the user's locale's rules (only A-Z when
    // no platform is in place).
    Text Title;
    ApplicationPeer* Peer = nullptr;

    void Run();
    void Terminate();
    bool Terminated() const { return terminated_; }
    WinHandle Handle() const;
    int MessageBox(const Text& text, const Text& caption, std::uint32_t flags);
    void MessageDlgWarning(const Text& text);
    // Shows what escaped a handler in the error box; the loop goes on.
    void HandleException(std::exception_ptr e);

    static Text TitleFromProgramPath(const Text& path);
    // The error box's text: the message with a full stop added when its last character's
    // code is above that of the full stop.
    static Text ErrorBoxText(const Text& message);
    // What an error says: an AppError's message, another exception's what(), or
    // "Unknown error".
    static Text ExceptionMessage(std::exception_ptr e);
    // What the box says when the program has to end at once (an exception that nothing
    // caught, e is then that exception, or none).
    static Text FatalErrorText(std::exception_ptr e);

  private:
    bool terminated_ = false;
};

// The one application object.
TApplication& Application();

// Runs a handler body, handing anything it raises to the application object; used at every
// boundary where the platform calls back into the program.
template <typename F>
void Guarded(F&& f) noexcept {
    try {
        f();
    } catch (...) {
        try {
            Application().HandleException(std::current_exception());
        } catch (...) {
        }
    }
}

}  // namespace oxm::ui

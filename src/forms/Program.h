#pragma once
// The program's run, from the single-instance check to the end of the message loop, inside
// the one boundary that reports whatever stops it.
#include <memory>

#include "forms/MainForm.h"
#include "platform/Types.h"
#include "ui/Application.h"

namespace oxm {

// One instance per logon session: no namespace prefix, so the name lives in the session's
// local namespace. A command process finds the running instance by it too.
inline constexpr char16_t kSingleInstanceMutex[] = u"{6F1D2C84-93B7-4E0A-B5C2-7A4E19D3F0B6}";

// The exit code of a run that could not make its windows or ended on an error; 0 otherwise.
inline constexpr int kExitCodeFailed = 1;

// The real windows: the Win32 layer makes them in the program, the tests make fakes.
class ProgramWindows {
  public:
    virtual ~ProgramWindows() = default;
    // The hidden application window; raises the program's window-creation error (AppError)
    // when it cannot be made.
    virtual std::unique_ptr<ui::ApplicationPeer> MakeApplicationWindow() = 0;
    // The main form's window, made after the application window and destroyed before it.
    virtual std::unique_ptr<FormPeer> MakeMainWindow(TFrmOxmereMain& form) = 0;
    // The error box with no owner: shown when no window of the program is left.
    virtual void ShowErrorBox(const Text& text, const Text& caption) = 0;
};

// Runs the program once and returns its exit code. A second instance ends at once with 0.
// An error that escapes the construction of the windows or the loop ends the run: its error
// box is shown with no owner, and the exit code is kExitCodeFailed.
int RunProgram(ProgramWindows& windows, const Text& programPath, const Text& commandLine);

}  // namespace oxm

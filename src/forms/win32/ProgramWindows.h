#pragma once
// The program's real windows for RunProgram: the hidden application window and the main
// window, and the error box with no owner.
#include <windows.h>

#include "forms/Program.h"
#include "ui/win32/ApplicationWindow.h"

namespace oxm::win32 {

class Win32ProgramWindows : public ProgramWindows {
  public:
    explicit Win32ProgramWindows(HINSTANCE instance) : instance_(instance) {}

    std::unique_ptr<ui::ApplicationPeer> MakeApplicationWindow() override;
    std::unique_ptr<FormPeer> MakeMainWindow(TFrmOxmereMain& form) override;
    void ShowErrorBox(const Text& text, const Text& caption) override;

  private:
    HINSTANCE instance_;
    // The one made by MakeApplicationWindow, which outlives the main window.
    ui::win32::Win32Application* app_ = nullptr;
};

}  // namespace oxm::win32

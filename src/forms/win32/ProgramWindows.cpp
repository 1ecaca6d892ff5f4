/*
 * Makes the Win32 application window and keeps a pointer to it, so MakeApplicationWindow must run
 * before MakeMainWindow, which hands that application to the main window; error boxes have no
 * owner.
 */
#include "forms/win32/ProgramWindows.h"

#include "forms/win32/MainWindow.h"

namespace oxm::win32 {

std::unique_ptr<ui::ApplicationPeer> Win32ProgramWindows::MakeApplicationWindow() {
    auto app = std::make_unique<ui::win32::Win32Application>(instance_);
    app_ = app.get();
    return app;
}

std::unique_ptr<FormPeer> Win32ProgramWindows::MakeMainWindow(TFrmOxmereMain& form) {
    return std::make_unique<MainWindow>(form, *app_);
}

void Win32ProgramWindows::ShowErrorBox(const Text& text, const Text& caption) {
    ui::win32::ShowOwnerlessErrorBox(text, caption);
}

}  // namespace oxm::win32

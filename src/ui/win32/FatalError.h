#pragma once
// What the program does when it cannot go on: an exception that nothing caught, or one thrown
// where none may pass.
namespace oxm::ui::win32 {

// Makes the terminate handler say what happened in a message box, then end the process at
// once through the system's fail-fast path, so that Windows Error Reporting keeps a dump of
// the state it ended in.
void InstallFatalErrorHandler();

}  // namespace oxm::ui::win32

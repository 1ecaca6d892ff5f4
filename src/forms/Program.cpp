#include "forms/Program.h"

#include "engine/WindowCatalogue.h"
#include "engine/WindowMarks.h"
#include "platform/Platform.h"
#include "settings/AppTexts.h"
#include "settings/AutoStart.h"
#include "ui/CommandLine.h"

namespace oxm {

namespace {
// The application object never points at a window that is gone, however the run ends.
class PeerInstalled {
  public:
    PeerInstalled(ui::TApplication& app, ui::ApplicationPeer& peer) : app_(app) {
        app_.Peer = &peer;
    }
    ~PeerInstalled() { app_.Peer = nullptr; }
    PeerInstalled(const PeerInstalled&) = delete;
    PeerInstalled& operator=(const PeerInstalled&) = delete;

  private:
    ui::TApplication& app_;
};
}  // namespace

int RunProgram(ProgramWindows& windows, const Text& programPath, const Text& commandLine) {
    ui::TApplication& app = ui::Application();
    int exitCode = 0;
    try {
        SetProgramPath(programPath);
        app.Title = ui::TApplication::TitleFromProgramPath(programPath);
        if (Sys().singleInstance->CreateMutexAlreadyExists(kSingleInstanceMutex)) return 0;

        std::unique_ptr<ui::ApplicationPeer> appWindow = windows.MakeApplicationWindow();
        PeerInstalled installed(app, *appWindow);
        SetApplicationWindow(appWindow->ApplicationWindow());
        app.MainFormOnTaskBar = true;
        {
            TFrmOxmereMain form;
            std::unique_ptr<FormPeer> mainWindow = windows.MakeMainWindow(form);
            // Known before the creation steps: what they have to say goes to the status bar
            // of a window about to be shown, or to a box.
            app.ShowMainForm = ui::ParamStr(commandLine, 1) != StartMinimizedSwitch;
            ui::Guarded([&] { form.FormCreate(); });
            // Windows left hidden by an instance that crashed or was killed: ours from now on.
            // Taken back once the tray icon and the hotkeys are live, so that they come up as
            // soon as the floor's would; nothing reads the hidden list before the loop runs.
            ui::Guarded([] { AdoptOrphanedHiddenWindows(); });

            app.Run();
            app.Peer = nullptr;
        }
    } catch (...) {
        // Every window of the program is gone by now: the box has no owner.
        try {
            windows.ShowErrorBox(ui::TApplication::ErrorBoxText(
                                     ui::TApplication::ExceptionMessage(std::current_exception())),
                                 app.Title);
        } catch (...) {
        }
        exitCode = kExitCodeFailed;
    }
    FreeProgramIcons();
    return exitCode;
}

}  // namespace oxm

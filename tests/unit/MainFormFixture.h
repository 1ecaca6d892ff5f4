#pragma once
// The main form on the fake platform: recording peers for the application object, the form's
// window and the tray menu, and the program's globals put back to their start state around
// every test.
#include <gtest/gtest.h>

#include <deque>
#include <ostream>
#include <string>
#include <memory>
#include <vector>

#include "engine/HidingEngine.h"
#include "engine/WindowCatalogue.h"
#include "engine/WindowMarks.h"
#include "engine/WindowTrayIcons.h"
#include "fakes/FakePlatform.h"
#include "forms/MainForm.h"
#include "settings/AppTexts.h"
#include "settings/AutoStart.h"
#include "settings/HotKeyTable.h"
#include "ui/Application.h"
#include "support/ProgramGlobals.h"
#include "support/TestText.h"

namespace oxm::fake {
inline void PrintTo(const FakeRegistry::Change& c, std::ostream* os) {
    *os << c.op << ' ' << std::string(c.key.begin(), c.key.end()) << " : "
        << std::string(c.name.begin(), c.name.end());
}
}  // namespace oxm::fake

namespace oxm::test {

class FakeApplicationPeer : public ui::ApplicationPeer {
  public:
    struct Box {
        Text text, caption;
        std::uint32_t flags;
    };
    std::vector<Box> boxes;
    std::deque<int> answers;  // scripted answers, IDOK once they run out
    std::vector<Text> warnings;
    int quits = 0;
    WinHandle appWindow = 0x3330;

    void PostQuit() override { ++quits; }
    void RunLoop(bool) override {}
    int ShowMessageBox(const Text& text, const Text& caption, std::uint32_t flags) override {
        boxes.push_back({text, caption, flags});
        if (answers.empty()) return ui::kIDOK;
        int a = answers.front();
        answers.pop_front();
        return a;
    }
    void ShowWarningDialog(const Text& text) override { warnings.push_back(text); }
    WinHandle ApplicationWindow() override { return appWindow; }
};

class FakeFormPeer : public FormPeer {
  public:
    WinHandle handle = 0x4440;
    bool visible = false;
    int shows = 0, hides = 0;
    Text caption;

    WinHandle Handle() override { return handle; }
    bool IsVisible() override { return visible; }
    void ShowForm() override {
        ++shows;
        visible = true;
    }
    void HideForm() override {
        ++hides;
        visible = false;
    }
    void SetCaption(const Text& c) override { caption = c; }
    ui::TControl* focused = nullptr;
    ui::TControl* FocusedControl() override { return focused; }
};

// Records where the menu was opened and what it held then; answers a chosen position. The
// menu is drawn top to bottom as it opens, every item on screen, and then sits idle (the
// images drawn from an earlier opening are checked then).
class FakeMenuPeer : public ui::MenuPeer {
  public:
    std::vector<Point> points;
    std::vector<std::vector<Text>> shown;  // top-level captions at each opening
    int choose = -1;
    // What happens while the menu is on screen (it may set `choose`).
    std::function<void()> whileOpen;
    bool draws = true;

    int Track(ui::TPopupMenu& menu, int x, int y) override {
        points.push_back({x, y});
        std::vector<Text> captions;
        for (int i = 0; i < menu.Items.Count(); ++i) {
            captions.push_back(menu.Items.Items(i).Caption);
            if (draws) menu.ImageOf(menu.Items.Items(i));
        }
        shown.push_back(captions);
        while (draws && menu.ImagesToCheck()) menu.RefreshImage();
        if (whileOpen) whileOpen();
        return choose;
    }
};

class MainFormTest : public ::testing::Test {
  protected:
    static constexpr char16_t kProgram[] = u"C:\\Tools\\Oxmere\\Oxmere.exe";
    const Text kKey = AppRegistryKey;
    const Text kRun = RunRegistryKey;

    MainFormTest() {
        ResetProgramGlobals();
        SetProgramPath(kProgram);
        ui::Application().Peer = &app;
        ui::Application().Title = u"Oxmere";
        SetApplicationWindow(app.appWindow);
        fp.registry.CreateKey(kRun);
        form = std::make_unique<TFrmOxmereMain>();
        form->Peer = &formPeer;
        form->pmnuTray.Peer = &menu;
    }
    ~MainFormTest() override {
        form.reset();
        ResetProgramGlobals();
    }

    std::optional<std::uint32_t> Option(const Text& name) const {
        return fp.registry.Dword(kKey, name);
    }
    std::optional<Text> Stored(const Text& name) const { return fp.registry.String(kKey, name); }
    std::optional<Text> RunEntry() const { return fp.registry.String(kRun, AppName); }
    int ChangesOf(char op, const Text& key, const Text& name) const {
        int n = 0;
        for (auto& c : fp.registry.changes)
            if (c.op == op && c.key == fake::FakeRegistry::Normalise(key) && c.name == name) ++n;
        return n;
    }

    ui::TMenuItem& Tray(int i) { return form->pmnuTray.Items.Items(i); }
    int IndexOf(const ui::TMenuItem* item) { return form->pmnuTray.Items.IndexOf(item); }
    // The window items directly under a header, top to bottom.
    std::vector<ui::TMenuItem*> Section(const ui::TMenuItem* header) {
        std::vector<ui::TMenuItem*> out;
        auto& items = form->pmnuTray.Items;
        for (int i = items.IndexOf(header) + 1; i < items.Count() && items.Items(i).Tag == -1; ++i)
            out.push_back(&items.Items(i));
        return out;
    }
    std::vector<Text> Captions(const std::vector<ui::TMenuItem*>& items) {
        std::vector<Text> out;
        for (auto* i : items) out.push_back(i->Caption);
        return out;
    }
    static std::int64_t HotKeyLParam(std::uint32_t mods, std::uint32_t vk) {
        return static_cast<std::int64_t>(mods) | static_cast<std::int64_t>(vk) << 16;
    }

    fake::FakePlatform fp;
    fake::FakeDesktop& desk = fp.desktop;
    FakeApplicationPeer app;
    FakeFormPeer formPeer;
    FakeMenuPeer menu;
    std::unique_ptr<TFrmOxmereMain> form;
};

}  // namespace oxm::test

#pragma once
// The main form's real window: class TFrmOxmereMain, its controls at the layout's geometry
// scaled to the window's DPI, and the messages that reach the program from outside.
#include <windows.h>

#include <memory>
#include <vector>

#include "forms/MainForm.h"
#include "forms/win32/KeyPressWatch.h"
#include "platform/win32/Handles.h"
#include "ui/win32/ApplicationWindow.h"
#include "ui/win32/ImageList.h"

namespace oxm::win32 {

class FinderWindow;

class MainWindow : public ui::win32::BaseWindow, public FormPeer {
  public:
    MainWindow(TFrmOxmereMain& form, ui::win32::Win32Application& app);
    ~MainWindow() override;

    // FormPeer
    WinHandle Handle() override;
    bool IsVisible() override;
    void ShowForm() override;
    void HideForm() override;
    void SetCaption(const Text& caption) override;
    ui::TControl* FocusedControl() override;

    // The control showing a component; the controls are made on first need.
    HWND ControlWindow(const ui::TControl& c);
    bool PreTranslateMessage(MSG& msg) override;

  protected:
    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;

  private:
    void MenuCommand(UINT id);
    class ControlPeer;
    class Container;
    void EnsureControls();
    // Closed, the window keeps none of its controls: they go, with their font, menu and
    // tooltips, and the next show builds them again from the components.
    void ReleaseControls();
    void SizeWindow();
    void CreateControls();
    void ArrangeTabOrder();
    // What HandleMessage hands on, one message each.
    void OnControlCommand(HWND from, UINT code);
    void OnNotify(const NMHDR& hdr);
    bool OnActivate(bool active);
    void OnHotKey(LPARAM lp);
    void ActOnHotKey(LPARAM lp);
    void OnPendingPressTimer();
    void OnDpiChanged(UINT dpi, const RECT& suggested);
    void Layout();
    int CheckBoxWidth(const ui::TControl& box, int width) const;
    // Fits a list's columns in it, and gives each cell cut short a tip with its whole text.
    void FitList(HWND list);
    // Room for a rule's longest title, and more.
    static constexpr int kTipTextLength = 1040;
    // The list's tools are numbered 1 to this.
    UINT_PTR cellTips_ = 0;
    void SelectPage(int index);
    bool EditorKey(MSG& msg);
    int Scale(int v) const { return MulDiv(v, static_cast<int>(dpi_), 96); }

    TFrmOxmereMain& form_;
    ui::win32::Win32Application& app_;
    UINT dpi_ = 96;
    bool shownOnce_ = false;
    bool controlsBuilt_ = false;
    UniqueHmenu menu_;
    UniqueHfont font_;
    HWND tooltip_ = nullptr;
    HWND lastFocus_ = nullptr;
    ui::TControl* lastFocusControl_ = nullptr;  // lastFocus_'s, while the controls are gone
    KeyPressWatch presses_;                     // where hotkeys repeat
    // Each key as the watch's messages have told it so far.
    enum class KeyState : unsigned char { Up, Pressed, Taken };
    KeyState keys_[256]{};
    bool NewPress(UINT vk);
    LPARAM pendingPress_ = 0;  // a hotkey pressed while the menu was open
    // The hotkey editor that last had a key, the modifier presses held back from it and the
    // modifiers (bits: Shift, Ctrl, Alt) it was given.
    HWND modsEditor_ = nullptr;
    MSG heldMods_[3]{};
    int heldCount_ = 0;
    unsigned givenMods_ = 0;
    // Each control and its window; a few dozen, so a list serves both ways.
    std::vector<std::pair<ui::TControl*, HWND>> controls_;
    HWND WindowOf(const ui::TControl* c) const {
        for (const auto& [control, window] : controls_)
            if (control == c) return window;
        return nullptr;
    }
    ui::TControl* ControlOf(HWND w) const {
        for (const auto& [control, window] : controls_)
            if (window == w) return control;
        return nullptr;
    }
    std::vector<std::unique_ptr<ControlPeer>> peers_;
    std::vector<std::unique_ptr<Container>> containers_;
    std::unique_ptr<ui::win32::Win32ImageList> images_;
    std::unique_ptr<FinderWindow> finder_;
};

}  // namespace oxm::win32

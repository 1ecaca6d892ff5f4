#pragma once
// The window finder's real window, class "TFrmFinder": a pop-up with an edit box over a
// virtual list view. It is made each time the finder opens and destroyed when it closes; what
// it lists and what the keys do is TFinderForm's (forms/FinderForm.h).
#include <windows.h>

#include <memory>
#include <utility>
#include <vector>

#include "forms/FinderForm.h"
#include "platform/win32/Handles.h"
#include "ui/win32/ApplicationWindow.h"
#include "ui/win32/ImageList.h"

namespace oxm::win32 {

inline constexpr wchar_t kFinderClassName[] = L"TFrmFinder";

class FinderWindow : public ui::win32::BaseWindow, public FinderPeer {
  public:
    // Owned by `owner` (the main window), so it is never listed nor given a taskbar button.
    FinderWindow(TFinderForm& form, ui::win32::Win32Application& app, HWND owner);
    ~FinderWindow() override;
    FinderWindow(const FinderWindow&) = delete;
    FinderWindow& operator=(const FinderWindow&) = delete;

    void ShowFinder() override;
    void CloseFinder() override;
    void RowsChanged() override;
    void RowsOnScreen(int& first, int& count) override;
    bool PreTranslateMessage(MSG& msg) override;

  protected:
    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;

  private:
    void Make();
    void Layout();
    void FillItem(NMLVDISPINFOW& info);
    int ImageOf(int row);
    void SetCount(int count);
    void LookUpIcons();

    TFinderForm& form_;
    ui::win32::Win32Application& app_;
    HWND owner_;
    HWND edit_ = nullptr, list_ = nullptr;
    UINT dpi_ = 96;
    UniqueHfont font_;
    std::unique_ptr<ui::win32::Win32ImageList> images_;
    std::vector<std::pair<IconHandle, int>> imageOf_;  // icons already in images_
    // The rows on screen as last drawn, from `drawnTop_` on: a keystroke draws again only those
    // that changed, since under Wine each drawing of the list costs more than a frame.
    struct DrawnRow {
        WinHandle handle;
        bool hidden;
        IconHandle icon;
        Text title;
        bool operator==(const DrawnRow&) const = default;
    };
    std::vector<DrawnRow> drawn_;
    int drawnTop_ = -1;
};

}  // namespace oxm::win32

#pragma once
// The image list behind a component image list: the tray menu's window icons.
#include <windows.h>

#include <commctrl.h>

#include <vector>

#include "platform/win32/Handles.h"
#include "ui/win32/CommonControls.h"
#include "ui/Components.h"

namespace oxm::ui::win32 {

// 16 x 16 at 96 DPI, scaled; icons are copied in, so a window that goes away later does not
// take its menu image with it.
class Win32ImageList : public ImageListPeer {
  public:
    explicit Win32ImageList(int size);
    ~Win32ImageList() override;
    void Clear() override;
    int AddIcon(IconHandle icon) override;
    bool ReplaceIcon(int index, IconHandle icon) override;
    HIMAGELIST Handle() const { return list_.get(); }
    int Size() const { return size_; }
    // The image as an icon to draw, taken out of the list once and kept with it.
    HICON DrawnIcon(int index);

  private:
    UniqueHimagelist list_;
    std::vector<oxm::win32::UniqueHicon> drawn_;
    int size_;
};

}  // namespace oxm::ui::win32

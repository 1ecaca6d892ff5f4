/*
 * Wraps an image list that is made only when the first icon is added, plus a cache of icons taken
 * out of it for drawing, kept under the same indexes. Clear empties both. ReplaceIcon drops the
 * cached icon at its index, so DrawnIcon takes it out of the list again.
 */
#include "ui/win32/ImageList.h"

#include "platform/win32/Convert.h"

using oxm::win32::ToHicon;

namespace oxm::ui::win32 {

// The list itself is made with its first icon: until the tray menu first opens there is none.
Win32ImageList::Win32ImageList(int size) : size_(size) {}

Win32ImageList::~Win32ImageList() = default;

void Win32ImageList::Clear() {
    ImageListRemoveAll(list_.get());
    drawn_.clear();
}

int Win32ImageList::AddIcon(IconHandle icon) {
    // A null icon returns -1 and makes no list.
    if (icon == 0) return -1;
    if (!list_) list_.reset(ImageListCreate(size_, size_, ILC_COLOR32 | ILC_MASK, 16, 16));
    if (!list_) return -1;
    // Index -1 appends, so the result is the new image's index, or -1.
    return ImageListReplaceIcon(list_.get(), -1, ToHicon(icon));
}

bool Win32ImageList::ReplaceIcon(int index, IconHandle icon) {
    // A negative index turns huge as size_t, so it touches no cache entry.
    if (static_cast<std::size_t>(index) < drawn_.size())
        drawn_[static_cast<std::size_t>(index)].reset();
    return list_ && icon != 0 && ImageListReplaceIcon(list_.get(), index, ToHicon(icon)) == index;
}

HICON Win32ImageList::DrawnIcon(int index) {
    if (!list_ || index < 0) return nullptr;
    const auto i = static_cast<std::size_t>(index);
    // For example, index 3 with an empty cache grows it to 4 empty entries.
    if (i >= drawn_.size()) drawn_.resize(i + 1);
    if (!drawn_[i]) drawn_[i].reset(ImageListGetIcon(list_.get(), index, ILD_NORMAL));
    return drawn_[i].get();
}

}  // namespace oxm::ui::win32

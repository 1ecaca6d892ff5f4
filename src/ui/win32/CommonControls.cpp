#include "ui/win32/CommonControls.h"

namespace oxm::ui::win32 {

namespace {
struct Library {
    bool tried = false;
    decltype(&::ImageList_Create) create = nullptr;
    decltype(&::ImageList_Destroy) destroy = nullptr;
    decltype(&::ImageList_Remove) remove = nullptr;
    decltype(&::ImageList_ReplaceIcon) replaceIcon = nullptr;
    decltype(&::ImageList_GetIcon) getIcon = nullptr;
};

Library& Lib() {
    static Library lib;
    return lib;
}

template <typename F>
void Bind(HMODULE module, const char* name, F& f) {
    f = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}
}  // namespace

bool EnsureCommonControls() {
    Library& lib = Lib();
    if (lib.tried) return lib.create != nullptr;
    lib.tried = true;
    // Left active for good: controls made later (a tooltip a control makes for itself, a
    // message box's buttons) must find the same version. Without the manifest (a test program
    // built without the resources) the system's default version is loaded.
    ACTCTXW ctx{};
    ctx.cbSize = sizeof(ctx);
    ctx.dwFlags = ACTCTX_FLAG_HMODULE_VALID | ACTCTX_FLAG_RESOURCE_NAME_VALID;
    ctx.hModule = GetModuleHandleW(nullptr);
    ctx.lpResourceName = MAKEINTRESOURCEW(kCommonControlsManifest);
    oxm::win32::UniqueActCtx context(CreateActCtxW(&ctx));
    if (ULONG_PTR cookie = 0; context && ActivateActCtx(context.get(), &cookie)) context.release();
    HMODULE module = LoadLibraryW(L"comctl32.dll");
    if (!module) return false;
    auto init = reinterpret_cast<decltype(&::InitCommonControlsEx)>(
        reinterpret_cast<void*>(GetProcAddress(module, "InitCommonControlsEx")));
    if (init) {
        INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_WIN95_CLASSES | ICC_TAB_CLASSES |
                                                  ICC_BAR_CLASSES | ICC_HOTKEY_CLASS |
                                                  ICC_STANDARD_CLASSES};
        init(&icc);
    }
    Bind(module, "ImageList_Destroy", lib.destroy);
    Bind(module, "ImageList_Remove", lib.remove);
    Bind(module, "ImageList_ReplaceIcon", lib.replaceIcon);
    Bind(module, "ImageList_GetIcon", lib.getIcon);
    if (lib.destroy && lib.remove && lib.replaceIcon && lib.getIcon)
        Bind(module, "ImageList_Create", lib.create);
    return lib.create != nullptr;
}

HIMAGELIST ImageListCreate(int cx, int cy, UINT flags, int initial, int grow) {
    return EnsureCommonControls() ? Lib().create(cx, cy, flags, initial, grow) : nullptr;
}

void ImageListDestroy(HIMAGELIST list) {
    if (list && Lib().destroy) Lib().destroy(list);
}

void ImageListRemoveAll(HIMAGELIST list) {
    if (list && Lib().remove) Lib().remove(list, -1);
}

int ImageListReplaceIcon(HIMAGELIST list, int index, HICON icon) {
    return list && Lib().replaceIcon ? Lib().replaceIcon(list, index, icon) : -1;
}

HICON ImageListGetIcon(HIMAGELIST list, int index, UINT flags) {
    return list && Lib().getIcon ? Lib().getIcon(list, index, flags) : nullptr;
}

}  // namespace oxm::ui::win32

#include "ui/win32/CommonControls.h"

namespace oxm::ui::win32 {

namespace {
struct Library {
    bool activated = false;  // the manifest's context, once for the thread's life
    bool tried = false;
    HMODULE module = nullptr;
    int lists = 0;  // image lists not yet destroyed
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
    if (!lib.activated) {
        lib.activated = true;
        // Left active for good: controls made later (a tooltip a control makes for itself, a
        // message box's buttons) must find the same version. Without the manifest (a test program
        // built without the resources) the system's default version is loaded.
        ACTCTXW ctx{};
        ctx.cbSize = sizeof(ctx);
        ctx.dwFlags = ACTCTX_FLAG_HMODULE_VALID | ACTCTX_FLAG_RESOURCE_NAME_VALID;
        ctx.hModule = GetModuleHandleW(nullptr);
        ctx.lpResourceName = MAKEINTRESOURCEW(kCommonControlsManifest);
        oxm::win32::UniqueActCtx context(CreateActCtxW(&ctx));
        if (ULONG_PTR cookie = 0; context && ActivateActCtx(context.get(), &cookie))
            context.release();
    }
    HMODULE module = LoadLibraryW(L"comctl32.dll");
    if (!module) return false;
    lib.module = module;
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

namespace {
bool InLibrary(LONG_PTR address) {
    HMODULE m = nullptr;
    return GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                  GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                              reinterpret_cast<LPCWSTR>(address), &m) &&
           m == Lib().module;
}

// A window of one of the library's classes, or one it subclassed. Its classes are registered
// under the program's instance, so the procedures say whose they are.
BOOL CALLBACK FindUserIn(HWND w, LPARAM found) {
    auto& yes = *reinterpret_cast<bool*>(found);
    yes = yes || InLibrary(static_cast<LONG_PTR>(GetClassLongPtrW(w, GCLP_WNDPROC))) ||
          InLibrary(GetWindowLongPtrW(w, GWLP_WNDPROC));
    return !yes;
}

BOOL CALLBACK FindUser(HWND w, LPARAM found) {
    if (FindUserIn(w, found)) EnumChildWindows(w, FindUserIn, found);
    return !*reinterpret_cast<bool*>(found);
}
}  // namespace

void ReleaseCommonControls() {
    Library& lib = Lib();
    if (!lib.module || lib.lists > 0) return;
    bool used = false;
    EnumThreadWindows(GetCurrentThreadId(), FindUser, reinterpret_cast<LPARAM>(&used));
    if (used) return;
    FreeLibrary(lib.module);
    lib = Library{.activated = true};
}

HIMAGELIST ImageListCreate(int cx, int cy, UINT flags, int initial, int grow) {
    HIMAGELIST list = EnsureCommonControls() ? Lib().create(cx, cy, flags, initial, grow) : nullptr;
    if (list) ++Lib().lists;
    return list;
}

void ImageListDestroy(HIMAGELIST list) {
    if (list && Lib().destroy) {
        Lib().destroy(list);
        --Lib().lists;
    }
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

#include "platform/win32/Win32WindowTags.h"

#include <windows.h>

#include "platform/win32/Convert.h"
#include "platform/win32/Handles.h"

namespace oxm::win32 {

namespace {
// Two properties: a property holds one pointer-sized value, and the pair needs 96 bits. The
// process id is never 0, so its property's presence is the mark's. A third holds the order.
constexpr wchar_t kProcessProp[] = L"Oxmere.HiddenBy.Process";
constexpr wchar_t kStartedProp[] = L"Oxmere.HiddenBy.Started";
constexpr wchar_t kOrderProp[] = L"Oxmere.HiddenBy.Order";
static_assert(sizeof(HANDLE) == sizeof(std::uint64_t), "the start time needs a 64-bit property");

std::uint64_t Ticks(const FILETIME& t) {
    return (static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

std::uint64_t CreationTime(HANDLE process) {
    FILETIME created{}, exited{}, kernel{}, user{};
    if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return 0;
    return Ticks(created);
}
}  // namespace

InstanceId Win32WindowTags::Self() {
    if (!self_) self_ = InstanceId{GetCurrentProcessId(), CreationTime(GetCurrentProcess())};
    return *self_;
}

bool Win32WindowTags::IsRunning(const InstanceId& id) {
    UniqueHandleK process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id.processId));
    if (!process) {
        // A process we may not look at is there all the same; only "no such process" says gone.
        return GetLastError() == ERROR_ACCESS_DENIED;
    }
    // An ended process can still be opened while anyone holds a handle to it.
    DWORD code = 0;
    if (GetExitCodeProcess(process.get(), &code) && code != STILL_ACTIVE) return false;
    // The id may have gone to another program since.
    const std::uint64_t started = CreationTime(process.get());
    return started == 0 || started == id.startTime;
}

bool Win32WindowTags::SetTag(WinHandle w, const InstanceId& id) {
    const HWND hwnd = ToHwnd(w);
    // The start time first: the process id alone must never make a mark.
    if (!SetPropW(hwnd, kStartedProp,
                  reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(id.startTime))))
        return false;
    if (!SetPropW(hwnd, kProcessProp,
                  reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(id.processId)))) {
        RemovePropW(hwnd, kStartedProp);
        return false;
    }
    return true;
}

std::optional<InstanceId> Win32WindowTags::GetTag(WinHandle w) {
    const HWND hwnd = ToHwnd(w);
    const auto pid = reinterpret_cast<UINT_PTR>(GetPropW(hwnd, kProcessProp));
    if (pid == 0) return std::nullopt;
    return InstanceId{
        static_cast<std::uint32_t>(pid),
        static_cast<std::uint64_t>(reinterpret_cast<UINT_PTR>(GetPropW(hwnd, kStartedProp)))};
}

void Win32WindowTags::RemoveTag(WinHandle w) {
    const HWND hwnd = ToHwnd(w);
    RemovePropW(hwnd, kProcessProp);
    RemovePropW(hwnd, kStartedProp);
    RemovePropW(hwnd, kOrderProp);
}

bool Win32WindowTags::SetHideOrder(WinHandle w, std::uint32_t order) {
    return SetPropW(ToHwnd(w), kOrderProp, reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(order)));
}

std::uint32_t Win32WindowTags::HideOrder(WinHandle w) {
    return static_cast<std::uint32_t>(reinterpret_cast<UINT_PTR>(GetPropW(ToHwnd(w), kOrderProp)));
}

}  // namespace oxm::win32

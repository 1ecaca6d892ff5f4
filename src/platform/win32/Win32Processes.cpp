#include "platform/win32/Win32Processes.h"

#include <windows.h>
#include <tlhelp32.h>

#include "platform/win32/Convert.h"
#include "platform/win32/Handles.h"

namespace oxm::win32 {

std::uint32_t Win32Processes::ProcessIdOf(WinHandle w) {
    DWORD pid = 0;
    if (!GetWindowThreadProcessId(ToHwnd(w), &pid)) return 0;
    return pid;
}

std::uint32_t Win32Processes::ParentProcessId(std::uint32_t processId) {
    HANDLE raw = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (raw == INVALID_HANDLE_VALUE) return 0;
    UniqueHandleK snapshot(raw);
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more;
         more = Process32NextW(snapshot.get(), &entry))
        if (entry.th32ProcessID == processId) return entry.th32ParentProcessID;
    return 0;
}

bool Win32Processes::Start(const Text& path) {
    // As a user's double click would, minus the shell: no elevation is asked for, and nothing
    // is inherited.
    const Text folder = path.substr(0, path.find_last_of(u'\\') + 1);
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    Text commandLine = u"\"" + path + u"\"";  // its name first, as programs expect
    if (!CreateProcessW(W(path), reinterpret_cast<wchar_t*>(commandLine.data()), nullptr, nullptr,
                        FALSE, 0, nullptr, folder.empty() ? nullptr : W(folder), &si, &pi))
        return false;
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return true;
}

}  // namespace oxm::win32

#include "platform/win32/Win32Processes.h"

#include <windows.h>
#include <tlhelp32.h>

#include "platform/win32/Convert.h"
#include "platform/win32/Handles.h"

namespace oxm::win32 {

namespace {
class JobGroup : public IProcessGroup {
  public:
    JobGroup(std::uint32_t id, UniqueHandleK process, UniqueHandleK job)
        : id_(id), process_(std::move(process)), job_(std::move(job)) {}

    // The started process's id names it for as long as its handle is held.
    bool Contains(std::uint32_t processId) override {
        if (processId == id_) return true;
        if (!job_) return false;
        const UniqueHandleK p(OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, processId));
        BOOL in = FALSE;
        return p && IsProcessInJob(p.get(), job_.get(), &in) && in;
    }
    bool Running() override {
        JOBOBJECT_BASIC_ACCOUNTING_INFORMATION info{};
        if (job_ && QueryInformationJobObject(job_.get(), JobObjectBasicAccountingInformation,
                                              &info, sizeof(info), nullptr))
            return info.ActiveProcesses > 0;
        return WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT;
    }

  private:
    std::uint32_t id_;
    UniqueHandleK process_, job_;
};

std::uint32_t ParentOf(std::uint32_t processId) {
    UniqueFileHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return 0;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more;
         more = Process32NextW(snapshot.get(), &entry))
        if (entry.th32ProcessID == processId) return entry.th32ParentProcessID;
    return 0;
}

ULONGLONG CreationTime(HANDLE process) {
    FILETIME created{}, unused{};
    if (!GetProcessTimes(process, &created, &unused, &unused, &unused)) return ~0ULL;
    return ULARGE_INTEGER{{created.dwLowDateTime, created.dwHighDateTime}}.QuadPart;
}
}  // namespace

std::uint32_t Win32Processes::ProcessIdOf(WinHandle w) {
    DWORD pid = 0;
    if (!GetWindowThreadProcessId(ToHwnd(w), &pid)) return 0;
    return pid;
}

std::unique_ptr<IProcessGroup> Win32Processes::HoldStarted(std::uint32_t processId,
                                                           WinHandle starter) {
    // Held first: from here on its id is not given to another process.
    UniqueHandleK process(OpenProcess(
        PROCESS_SET_QUOTA | PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE,
        FALSE, processId));
    const std::uint32_t starterId = ProcessIdOf(starter);
    if (!process || starterId == 0 || ParentOf(processId) != starterId) return nullptr;
    // A parent id outlives its process: the starter must have been there first.
    const UniqueHandleK starterProcess(
        OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, starterId));
    if (!starterProcess || CreationTime(starterProcess.get()) > CreationTime(process.get()))
        return nullptr;
    UniqueHandleK job(CreateJobObjectW(nullptr, nullptr));
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_BREAKAWAY_OK;
    // Without the job (a process already in one that allows no other) only the process
    // itself is known as the program's.
    if (job && !(SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits,
                                         sizeof(limits)) &&
                 AssignProcessToJobObject(job.get(), process.get())))
        job.reset();
    return std::make_unique<JobGroup>(processId, std::move(process), std::move(job));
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
    // Nothing here waits for it: both handles go at once.
    const UniqueProcessInformation started(pi);
    return true;
}

}  // namespace oxm::win32

// What a user gets: the program's version resource, and the program as unpacked from the release
// archive (scripts/check_release.py unpacks it and runs the second test with its path).
#include "e2e/E2ETest.h"
#include "support/TestText.h"

#include <winver.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "Version.h"

namespace e2e {
namespace {

using oxm::test::Narrow;

std::optional<std::vector<BYTE>> VersionBlock(const std::wstring& exe) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(exe.c_str(), &ignored);
    if (size == 0) return std::nullopt;
    std::vector<BYTE> block(size);
    if (!GetFileVersionInfoW(exe.c_str(), 0, size, block.data())) return std::nullopt;
    return block;
}

std::optional<std::wstring> VersionString(std::vector<BYTE>& block, const std::wstring& name) {
    const std::wstring path = L"\\StringFileInfo\\040904B0\\" + name;
    void* value = nullptr;
    UINT chars = 0;
    if (!VerQueryValueW(block.data(), path.c_str(), &value, &chars) || !value) return std::nullopt;
    std::wstring s(static_cast<const wchar_t*>(value), chars);
    if (const auto nul = s.find(L'\0'); nul != std::wstring::npos) s.resize(nul);
    return s;
}

// The fixed part and the texts Explorer's Details page shows, all from cmake/Version.h.in and
// project(VERSION).
void ExpectVersionResource(const std::wstring& exe) {
    auto block = VersionBlock(exe);
    ASSERT_TRUE(block.has_value())
        << Narrow(exe) << " has no version resource (" << GetLastError() << ")";

    void* fixed = nullptr;
    UINT size = 0;
    ASSERT_TRUE(VerQueryValueW(block->data(), L"\\", &fixed, &size));
    ASSERT_GE(size, sizeof(VS_FIXEDFILEINFO));
    const auto* info = static_cast<const VS_FIXEDFILEINFO*>(fixed);
    EXPECT_EQ(info->dwSignature, 0xFEEF04BDu);
    const DWORD ms = MAKELONG(OXMERE_VERSION_MINOR, OXMERE_VERSION_MAJOR);
    const DWORD ls = MAKELONG(0, OXMERE_VERSION_PATCH);
    EXPECT_EQ(info->dwFileVersionMS, ms);
    EXPECT_EQ(info->dwFileVersionLS, ls);
    EXPECT_EQ(info->dwProductVersionMS, ms);
    EXPECT_EQ(info->dwProductVersionLS, ls);

    const std::pair<const wchar_t*, std::wstring> texts[] = {
        {L"FileVersion", L"" OXMERE_FILE_VERSION_TEXT},
        {L"ProductVersion", L"" OXMERE_FILE_VERSION_TEXT},
        {L"ProductName", L"" OXMERE_PRODUCT_NAME},
        {L"CompanyName", L"" OXMERE_COMPANY_NAME},
        {L"LegalCopyright", L"" OXMERE_COPYRIGHT_TEXT},
        {L"OriginalFilename", L"Oxmere.exe"},
    };
    for (const auto& [name, want] : texts) {
        EXPECT_EQ(VersionString(*block, name), want) << Narrow(std::wstring(name));
    }
}

TEST(VersionResource, ProgramCarriesTheVersionTheMakerAndTheNotice) {
    ExpectVersionResource(OxmerePath());
}

// Run only by scripts/check_release.py, which unpacks the archive first (ctest leaves it out).
class ReleaseArchive : public E2E {};

TEST_F(ReleaseArchive, UnpackedProgramRunsFromItsFolderAndExitsFromItsTrayMenu) {
    const wchar_t* unpacked = _wgetenv(L"OXM_UNPACKED_PROGRAM");
    if (!unpacked || !*unpacked)
        GTEST_SKIP() << "run by scripts/check_release.py with OXM_UNPACKED_PROGRAM";
    ASSERT_NE(GetFileAttributesW(unpacked), INVALID_FILE_ATTRIBUTES)
        << Narrow(std::wstring(unpacked));
    ExpectVersionResource(unpacked);

    Oxmere released(unpacked);
    ASSERT_TRUE(released.Start(L"", Oxmere::Until::TrayIcon))
        << "the unpacked program did not show its tray icon";
    // Started from there: its start-with-Windows entry names the unpacked file.
    EXPECT_EQ(ReadString(kRunKey, kRunValue), L"\"" + std::wstring(unpacked) + L"\" /startMin");

    // A right-click on the icon, as the shell reports it.
    PostMessageW(released.AppWindow(), kTrayCallback, kTrayIconId, WM_RBUTTONUP);
    HWND menu = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (menu = FindPopupMenu(released.Pid())) != nullptr; }))
        << "the tray menu did not open";
    if (auto items = ReadMenuItems(menu)) {
        ASSERT_FALSE(items->empty());
        EXPECT_EQ(items->back(), L"Exit Program");
    }
    // "Exit Program" is the last item: Up from no selection lands on it.
    PressKey(VK_UP);
    PressKey(VK_RETURN);
    EXPECT_EQ(released.WaitExit(), std::optional<DWORD>(0))
        << "\"Exit Program\" did not end the program";
}

}  // namespace
}  // namespace e2e

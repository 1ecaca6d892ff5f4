// Oxmere.exe is one self-contained file: every DLL it imports is part of the system.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::wstring ProgramNextToThisTest() {
    wchar_t path[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring dir(path, n);
    // Everything after the last backslash or slash is cut off, so the directory keeps its trailing
    // separator. "Oxmere.exe" is then appended to it.
    dir.resize(dir.find_last_of(L"\\/") + 1);
    return dir + L"Oxmere.exe";
}

// The names in the import directory, read from the file as it lies on disk.
std::vector<std::string> ImportedDlls(const std::wstring& file) {
    // The whole file is read into memory. Every structure is fetched through at(), which throws
    // "truncated image" when its bytes would run past the end of the file.
    std::ifstream in(std::filesystem::path(file), std::ios::binary);
    std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
    auto at = [&](std::size_t offset, std::size_t size) {
        if (offset + size > bytes.size()) throw std::runtime_error("truncated image");
        return bytes.data() + offset;
    };
    auto dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(at(0, sizeof(IMAGE_DOS_HEADER)));
    // The headers are read as 64-bit NT headers, so this parse expects a PE32+ image.
    auto nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(
        at(static_cast<std::size_t>(dos->e_lfanew), sizeof(IMAGE_NT_HEADERS64)));
    // The section table starts right after the optional header. Its size comes from
    // SizeOfOptionalHeader, not from the struct.
    const auto sections = reinterpret_cast<const IMAGE_SECTION_HEADER*>(
        at(static_cast<std::size_t>(dos->e_lfanew) + offsetof(IMAGE_NT_HEADERS64, OptionalHeader) +
               nt->FileHeader.SizeOfOptionalHeader,
           sizeof(IMAGE_SECTION_HEADER) * nt->FileHeader.NumberOfSections));
    // An RVA maps to the section that contains it, using the larger of the virtual size and the
    // raw size as its extent. For example, RVA 0x3010 in a section at 0x3000 with raw data at
    // 0x1400 lands at file offset 0x1410.
    auto fileOffset = [&](DWORD rva) -> std::size_t {
        for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i) {
            const auto& s = sections[i];
            if (rva >= s.VirtualAddress &&
                rva < s.VirtualAddress + std::max(s.Misc.VirtualSize, s.SizeOfRawData))
                return rva - s.VirtualAddress + s.PointerToRawData;
        }
        throw std::runtime_error("address outside every section");
    };
    std::vector<std::string> names;
    const auto& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    // With no import directory the list is empty, and the test then fails on its empty check.
    if (dir.VirtualAddress == 0) return names;
    for (std::size_t off = fileOffset(dir.VirtualAddress);;
         off += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
        auto d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(
            at(off, sizeof(IMAGE_IMPORT_DESCRIPTOR)));
        // The descriptor array ends with an all-zero entry, which shows up here as a Name of zero.
        if (d->Name == 0) break;
        // The name is read as a NUL-terminated string from its offset. at() only checks that its
        // first byte lies inside the file.
        names.emplace_back(at(fileOffset(d->Name), 1));
    }
    return names;
}

TEST(ImportTable, ProgramImportsOnlySystemDlls) {
    const std::wstring exe = ProgramNextToThisTest();
    ASSERT_NE(GetFileAttributesW(exe.c_str()), INVALID_FILE_ATTRIBUTES) << "Oxmere.exe not built";
    const auto dlls = ImportedDlls(exe);
    ASSERT_FALSE(dlls.empty());
    wchar_t system[MAX_PATH];
    GetSystemDirectoryW(system, MAX_PATH);
    for (const std::string& dll : dlls) {
        // Each name must exist in the system directory. It is widened byte by byte, which keeps
        // ASCII names intact.
        std::wstring path = std::wstring(system) + L"\\" + std::wstring(dll.begin(), dll.end());
        EXPECT_NE(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES)
            << dll << " is not a DLL of the system";
        std::string lower = dll;
        std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
        // The names must also not match the GCC runtime libraries, even if a copy of one of them
        // lies in the system directory.
        EXPECT_EQ(lower.find("libstdc++"), std::string::npos) << dll;
        EXPECT_EQ(lower.find("libgcc"), std::string::npos) << dll;
        EXPECT_EQ(lower.find("winpthread"), std::string::npos) << dll;
    }
}

}  // namespace

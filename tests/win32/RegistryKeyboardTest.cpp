// The registry and keyboard layout services against the real thing, and the shortcut texts
// and settings store on top of them.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "hotkeys/ShortCut.h"
#include "platform/Error.h"
#include "platform/Platform.h"
#include "platform/win32/Convert.h"
#include "platform/win32/ModulePath.h"
#include "platform/win32/Win32Keyboard.h"
#include "platform/win32/Win32Registry.h"
#include "settings/AppTexts.h"
#include "settings/RegistryStore.h"
#include "support/TestText.h"

namespace oxm::win32 {
namespace {

using oxm::test::Narrow;

// Scratch area. Each test process works under a subkey named by its process id, so parallel runs
// keep apart.
const Text kScratchRoot = u"Software\\OxmereTest";

class Win32RegistryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Removes whatever an earlier process with the same id left behind before the test starts.
        path_ = kScratchRoot + u"\\" + FromW(std::to_wstring(GetCurrentProcessId()));
        RegDeleteTreeW(HKEY_CURRENT_USER, W(path_));
    }
    void TearDown() override {
        RegDeleteTreeW(HKEY_CURRENT_USER, W(path_));
        // RegDeleteKeyW refuses a key that still has subkeys, so the root goes only once no
        // process's subkey remains.
        RegDeleteKeyW(HKEY_CURRENT_USER, W(kScratchRoot));  // only when nobody else uses it
    }
    bool KeyExists(const Text& path) {
        HKEY k = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, W(path), 0, KEY_READ, &k) != ERROR_SUCCESS)
            return false;
        RegCloseKey(k);
        return true;
    }
    Text path_;
    Win32Registry reg_;
};

TEST_F(Win32RegistryTest, OpensOnlyWhatExistsUnlessAskedToCreate) {
    EXPECT_EQ(reg_.OpenCurrentUser(path_, false), nullptr);
    EXPECT_FALSE(KeyExists(path_));
    // Creating with a trailing backslash must still make path_ itself, as KeyExists then confirms.
    EXPECT_NE(reg_.OpenCurrentUser(path_ + u"\\", true), nullptr);  // trailing backslash
    EXPECT_TRUE(KeyExists(path_));
    EXPECT_NE(reg_.OpenCurrentUser(path_, false), nullptr);
}

// A key with an empty DACL: it cannot be opened, yet it is there, which tells it from a key
// that is not. Nor can it be deleted, or any key that holds it.
TEST_F(Win32RegistryTest, AKeyThatRefusesEveryoneStillExists) {
    const Text locked = path_ + u"\\Rules";
    ASSERT_NE(reg_.OpenCurrentUser(locked, true), nullptr);
    // Opens the key with WRITE_DAC only and replaces its DACL. It returns false if the key cannot
    // be opened for that.
    auto setDacl = [&](PACL dacl) {
        HKEY k = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, W(locked), 0, WRITE_DAC, &k) != ERROR_SUCCESS)
            return false;
        SECURITY_DESCRIPTOR sd;
        InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION);
        SetSecurityDescriptorDacl(&sd, TRUE, dacl, FALSE);
        const bool ok = RegSetKeySecurity(k, DACL_SECURITY_INFORMATION, &sd) == ERROR_SUCCESS;
        RegCloseKey(k);
        return ok;
    };
    // An ACL with no entries needs only its header. InitializeAcl wants the buffer DWORD-aligned,
    // hence alignas.
    alignas(DWORD) BYTE empty[sizeof(ACL)];
    ASSERT_TRUE(InitializeAcl(reinterpret_cast<PACL>(empty), sizeof(empty), ACL_REVISION));
    ASSERT_TRUE(setDacl(reinterpret_cast<PACL>(empty)));
    // Both plain opening and opening with create must fail on the locked key.
    EXPECT_EQ(reg_.OpenCurrentUser(locked, false), nullptr);
    EXPECT_EQ(reg_.OpenCurrentUser(locked, true), nullptr);
    // Existence is still reported for the locked key and its parent, but not for a name that is
    // absent.
    EXPECT_TRUE(reg_.KeyExists(locked));
    EXPECT_TRUE(reg_.KeyExists(path_ + u"\\"));
    EXPECT_FALSE(reg_.KeyExists(path_ + u"\\Missing"));
    auto parent = reg_.OpenCurrentUser(path_, false);
    ASSERT_NE(parent, nullptr);
    // Deleting the locked key through its parent fails, and the key stays.
    EXPECT_FALSE(parent->DeleteSubKey(u"Rules"));
    EXPECT_TRUE(reg_.KeyExists(locked));
    auto root = reg_.OpenCurrentUser(kScratchRoot, false);
    ASSERT_NE(root, nullptr);
    // substr skips the root and its backslash, leaving the process-id subkey. Deleting that one
    // fails as well, since it holds the locked key.
    EXPECT_FALSE(root->DeleteSubKey(path_.substr(kScratchRoot.size() + 1)));
    EXPECT_TRUE(reg_.KeyExists(locked));
    // A null DACL, unlike the empty one, grants everyone access, so TearDown can delete the tree.
    setDacl(nullptr);  // everyone again, so the key can be cleaned away
}

TEST_F(Win32RegistryTest, ValuesKeepTheirTypeAndRawBytes) {
    auto key = reg_.OpenCurrentUser(path_, true);
    ASSERT_NE(key, nullptr);
    EXPECT_FALSE(key->Query(u"missing"));

    // Each value is stored and read back, and its type and every byte must match. The string entry
    // keeps its inner null and the 'j' after it, so data is handled as raw bytes, not as text.
    const RegValue values[] = {
        {kREG_DWORD, {2, 0, 0, 0}},
        {kREG_DWORD, {1, 0, 0, 0, 0, 0, 0, 0}},  // longer than a DWORD: stored as given
        {kREG_BINARY, {1, 0, 0, 0}},
        {kREG_BINARY, {}},
        {kREG_EXPAND_SZ, {'%', 0, 'X', 0, '%', 0, 0, 0}},
        {kREG_SZ, {'F', 0, '3', 0, 0, 0, 'j', 0, 0, 0}},
        {kREG_BINARY, std::vector<std::uint8_t>(5000, 0xAB)},  // beyond any first guess
    };
    int i = 0;
    for (const auto& v : values) {
        Text name(u"v0");
        // The single digit names the values v0 to v6. This holds only while there are at most ten
        // values.
        name[1] = char16_t(u'0' + i++);
        ASSERT_TRUE(key->Set(name, v)) << Narrow(name);
        auto got = key->Query(name);
        ASSERT_TRUE(got) << Narrow(name);
        EXPECT_EQ(got->type, v.type) << Narrow(name);
        EXPECT_EQ(got->data, v.data) << Narrow(name);
    }
    // Deleting an existing value succeeds once; deleting the same name again fails.
    EXPECT_TRUE(key->Delete(u"v0"));
    EXPECT_FALSE(key->Query(u"v0"));
    EXPECT_FALSE(key->Delete(u"v0"));
}

// A value written through a separate raw handle, after key was opened, must be visible through
// key.
TEST_F(Win32RegistryTest, SeesChangesMadeOutsideThroughAnOpenKey) {
    auto key = reg_.OpenCurrentUser(path_, true);
    ASSERT_NE(key, nullptr);
    HKEY raw = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, W(path_), 0, KEY_ALL_ACCESS, &raw), ERROR_SUCCESS);
    DWORD one = 1;
    RegSetValueExW(raw, L"outside", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4);
    RegCloseKey(raw);
    auto got = key->Query(u"outside");
    ASSERT_TRUE(got);
    EXPECT_EQ(got->data, (std::vector<std::uint8_t>{1, 0, 0, 0}));
}

// The settings store on the real registry. It uses the program's own key, so it runs only
// where that key does not exist yet, and removes it afterwards.
class Win32SettingsStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        HKEY k = nullptr;
        // key_ is AppRegistryKey without its last character, the form the raw registry calls here
        // are given.
        Text key = Text(AppRegistryKey);
        key.pop_back();
        key_ = key;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, W(key_), 0, KEY_READ, &k) == ERROR_SUCCESS) {
            RegCloseKey(k);
            // Skipping leaves owned_ false, so TearDown deletes nothing that was there before the
            // test.
            GTEST_SKIP() << "the program's settings key exists already";
        }
        Platform p;
        p.registry = &reg_;
        p.keyboard = &keyboard_;
        SetPlatform(p);
        owned_ = true;
    }
    void TearDown() override {
        SetPlatform(Platform{});
        if (owned_) {
            RegDeleteTreeW(HKEY_CURRENT_USER, W(key_));
            // RegDeleteKeyW removes this parent key only if no subkey of it is left.
            RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Qualdrex");
        }
    }
    void PutRaw(const wchar_t* name, DWORD type, const void* data, DWORD size) {
        HKEY k = nullptr;
        ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, W(key_), 0, KEY_ALL_ACCESS, &k), ERROR_SUCCESS);
        RegSetValueExW(k, name, 0, type, static_cast<const BYTE*>(data), size);
        RegCloseKey(k);
    }
    // Runs f and returns its AppError message in narrow form, or "(no error)" when f returns
    // normally. Other exceptions pass through.
    static std::string ErrorOf(void (*f)()) {
        try {
            f();
        } catch (const AppError& e) {
            return Narrow(e.Message());
        }
        return "(no error)";
    }
    Text key_;
    bool owned_ = false;
    Win32Registry reg_;
    Win32Keyboard keyboard_;
};

TEST_F(Win32SettingsStoreTest, TypeRulesHoldOnTheRealRegistry) {
    EXPECT_TRUE(ReadBoolSetting(u"SystemTray", true));  // creates the key
    DWORD two = 2;
    PutRaw(L"SystemTray", REG_DWORD, &two, 4);
    // A stored DWORD 2 reads as true, overriding the false default, so any nonzero DWORD counts as
    // true.
    EXPECT_TRUE(ReadBoolSetting(u"SystemTray", false));
    ASSERT_TRUE(WriteBoolSetting(u"SystemTray", true));
    DWORD stored = 0, size = 4, type = 0;
    ASSERT_EQ(
        RegGetValueW(HKEY_CURRENT_USER, W(key_), L"SystemTray", RRF_RT_ANY, &type, &stored, &size),
        ERROR_SUCCESS);
    // Writing true stores a REG_DWORD of exactly 1.
    EXPECT_EQ(type, DWORD(REG_DWORD));
    EXPECT_EQ(stored, 1u);

    // The same four bytes as REG_BINARY are refused for their type. An eight-byte REG_DWORD below
    // fails with a different message.
    PutRaw(L"SystemTray", REG_BINARY, &two, 4);
    EXPECT_EQ(ErrorOf([] { ReadBoolSetting(u"SystemTray", true); }),
              "Invalid data type for 'SystemTray'");
    unsigned long long eight = 1;
    PutRaw(L"AutoStart", REG_DWORD, &eight, 8);
    EXPECT_EQ(ErrorOf([] { ReadBoolSetting(u"AutoStart", true); }),
              "Failed to get data for 'AutoStart'");

    // 26 bytes are the 12 characters and the terminating null, two bytes each. The text comes back
    // unexpanded.
    PutRaw(L"keyAppMenu", REG_EXPAND_SZ, L"%SystemRoot%", 26);
    EXPECT_EQ(ReadShortCutText(u"keyAppMenu"), u"%SystemRoot%");
    // 0x6073 is Shift+Ctrl (0x6000) with VK_F4 (0x73).
    ASSERT_TRUE(WriteShortCutText(0x6073, u"keyHideWindow"));
    EXPECT_EQ(ReadShortCutText(u"keyHideWindow"), u"Shift+Ctrl+F4");
}

class Win32KeyboardTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Platform p;
        p.keyboard = &kb_;
        SetPlatform(p);
    }
    void TearDown() override { SetPlatform(Platform{}); }
    Win32Keyboard kb_;
};

TEST_F(Win32KeyboardTest, NamesComeFromTheLayout) {
    // Windows says "Caps Lock", Wine on X11 the keysym's "Caps_Lock".
    Text caps = kb_.KeyName(VK_CAPITAL);
    EXPECT_EQ(Narrow(caps.substr(0, 4)), "Caps");
    EXPECT_EQ(Narrow(kb_.KeyName(VK_OEM_1)), ";");
    // Key code 0 has no scan code, so its name is empty.
    EXPECT_EQ(kb_.KeyName(0), u"");  // no scan code
    EXPECT_EQ(Narrow(ShortCutToText(TShortCut(scCtrl | VK_OEM_1))), "Ctrl+;");
    EXPECT_EQ(Narrow(ShortCutToText(TShortCut(scAlt | VK_CAPITAL))), "Alt+" + Narrow(caps));
    // Lowercases only the ASCII letters, to show that TextToShortCut ignores case when parsing.
    for (auto& c : caps)
        if (c >= u'A' && c <= u'Z') c = char16_t(c + 32);
    EXPECT_EQ(TextToShortCut(u"ctrl+" + caps), TShortCut(scCtrl | VK_CAPITAL));
}

TEST_F(Win32KeyboardTest, ComparisonIgnoresCaseOnly) {
    EXPECT_TRUE(kb_.EqualIgnoreCase(u"ctrl+", u"CTRL+"));
    // Case folding reaches beyond ASCII, while a trailing space or a different character makes
    // strings unequal.
    EXPECT_TRUE(kb_.EqualIgnoreCase(u"\u00e4", u"\u00c4"));
    EXPECT_FALSE(kb_.EqualIgnoreCase(u"F4", u"F4 "));
    EXPECT_FALSE(kb_.EqualIgnoreCase(u"F4", u"F5"));
    EXPECT_TRUE(kb_.EqualIgnoreCase(u"", u""));
}

TEST_F(Win32KeyboardTest, LowerCaseFollowsTheLocaleBeyondAToZ) {
    EXPECT_EQ(kb_.LowerCase(u"XM\u00C9RE"), u"xm\u00E9re");
    EXPECT_EQ(kb_.LowerCase(u"\u0394\u0416"), u"\u03B4\u0436");  // Greek and Cyrillic
    EXPECT_EQ(kb_.LowerCase(u"already 1.2"), u"already 1.2");
    EXPECT_EQ(kb_.LowerCase(u""), u"");
}

TEST_F(Win32KeyboardTest, TextsOfTheRealLayoutParseBack) {
    // Every key code from 8 to 255 is tried with no modifier, each single modifier bit,
    // Shift+Ctrl, and all three. Numpad digits are skipped.
    for (unsigned k = 8; k <= 255; ++k) {
        if (k >= VK_NUMPAD0 && k <= VK_NUMPAD9) continue;
        for (TShortCut mods : {0x0000, 0x2000, 0x4000, 0x8000, 0x6000, 0xE000}) {
            TShortCut code = TShortCut(k | mods);
            Text text = ShortCutToText(code);
            if (text.empty()) continue;  // nameless keys have no text to store
            TShortCut back = TextToShortCut(text);
            // Keys that share a name with a lower one (left/right variants of a modifier,
            // keypad keys without Num Lock) come back as the lowest.
            EXPECT_EQ(back & 0xE000, mods) << Narrow(text);
            // The parsed key code, in the low byte, may be lower than k but never higher.
            EXPECT_LE(back & 0xFF, k) << Narrow(text);
            // Both texts must match apart from case, so the lower key code stands for the same
            // name.
            EXPECT_TRUE(kb_.EqualIgnoreCase(ShortCutToText(back), text)) << Narrow(text);
        }
    }
    // Keys with names of their own come back exactly.
    for (unsigned k : {unsigned(VK_F4), unsigned('Q'), unsigned(VK_OEM_1), unsigned(VK_CAPITAL),
                       unsigned(VK_SCROLL), unsigned(VK_OEM_PERIOD)}) {
        // With both Shift and Alt set, these keys must return the identical code.
        TShortCut code = TShortCut(scShift | scAlt | k);
        EXPECT_EQ(TextToShortCut(ShortCutToText(code)), code) << k;
    }
}

TEST(Win32ModulePathTest, IsTheFullPathOfThisProgram) {
    // Must be a path that contains a backslash, ends in ".exe" and names a file that exists.
    Text path = ModuleFileName();
    ASSERT_GT(path.size(), 4u);
    EXPECT_EQ(Narrow(path.substr(path.size() - 4)), ".exe");
    EXPECT_NE(path.find(u'\\'), Text::npos);
    DWORD attrs = GetFileAttributesW(W(path));
    EXPECT_NE(attrs, INVALID_FILE_ATTRIBUTES);
}

}  // namespace
}  // namespace oxm::win32

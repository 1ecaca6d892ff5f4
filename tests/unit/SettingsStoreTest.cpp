/*
 * Tests the settings store that keeps boolean options and shortcut texts under the program's
 * registry key and its auto-start entry under the Run key. SetUp installs a fake registry and
 * keyboard as the platform along with a fixed program path, and TearDown checks that no handle is
 * left open before resetting both. Tests seed values through the fake, call the AppSettings
 * accessors, ReadBoolSetting, WriteBoolSetting, ReadShortCutText and WriteShortCutText, and
 * compare stored bytes, types and the AppError messages captured by ErrorOf.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "fakes/FakeServices.h"
#include "platform/Error.h"
#include "platform/Platform.h"
#include "settings/AppSettings.h"
#include "settings/AppTexts.h"
#include "settings/AutoStart.h"
#include "settings/HotKeyTable.h"
#include "settings/RegistryStore.h"
#include "support/TestText.h"

namespace oxm {
namespace {

using oxm::test::Narrow;

const Text kKey = AppRegistryKey;
const Text kRun = RunRegistryKey;

class SettingsStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Platform p;
        p.registry = &reg;
        p.keyboard = &keyboard;
        SetPlatform(p);
        // The auto-start entry quotes this path, so the Run key checks compare against it.
        SetProgramPath(u"C:\\Program Files\\Oxmere\\Oxmere.exe");
    }
    void TearDown() override {
        // No handle may outlive the operation that opened it.
        EXPECT_EQ(reg.openKeys, 0);
        // An empty Platform leaves no later test pointing at this fixture's fakes, which are
        // destroyed with it.
        SetPlatform(Platform{});
        SetProgramPath({});
    }
    // The message of the AppError that f throws, or "(no error)".
    static std::string ErrorOf(const std::function<void()>& f) {
        try {
            f();
        } catch (const AppError& e) {
            // Narrowed so that the message compares against plain string literals.
            return Narrow(e.Message());
        }
        return "(no error)";
    }
    fake::FakeRegistry reg;
    fake::FakeKeyboard keyboard;
};

TEST_F(SettingsStoreTest, ProgramTexts) {
    EXPECT_EQ(Text(AppName), u"Qualdrex Pallion");
    EXPECT_EQ(Text(AppRegistryKey), u"Software\\Qualdrex\\oxmere\\");
    EXPECT_EQ(Text(MsgConfirmNoRestore),
              u"Are you sure uncheck it?\r\nIt will cause the hidden windows can not be restore. ");
    EXPECT_EQ(Text(AppWebsite), OXMERE_WEBSITE);
    EXPECT_EQ(Text(AppCustomText), u"");
    // Value names and default texts in the order of the HotKeys table.
    const char16_t* rows[3][2] = {
        {u"keyHideWindow", u"F4"}, {u"keyPutToTray", u"F3"}, {u"keyAppMenu", u"F2"}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(HotKeys[i].ValueName, rows[i][0]);
        EXPECT_EQ(HotKeys[i].DefaultText, rows[i][1]);
    }
}

TEST_F(SettingsStoreTest, MissingOptionsReadTrueAndCreateTheKey) {
    // Reading a missing option creates the settings key but, as the checks below show, writes no
    // value into it.
    EXPECT_TRUE(AppSettings().SystemTray());
    EXPECT_TRUE(AppSettings().AutoStart());
    EXPECT_TRUE(AppSettings().ExitRestoreWindow());
    EXPECT_FALSE(AppSettings().MinimizeButtonToTray()) << "the one option that starts off";
    EXPECT_TRUE(reg.HasKey(kKey));
    EXPECT_TRUE(reg.keys[fake::FakeRegistry::Normalise(kKey)].empty());
    // A missing value reads as the default passed in.
    EXPECT_FALSE(ReadBoolSetting(u"Other", false));
}

TEST_F(SettingsStoreTest, BooleansAreFourByteDwords) {
    // A stored 2 reads as true, and writing it back stores 1.
    reg.PutDword(kKey, u"SystemTray", 2);
    EXPECT_TRUE(AppSettings().SystemTray());
    AppSettings().SetSystemTray(AppSettings().SystemTray());
    auto v = reg.Get(kKey, u"SystemTray");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->type, kREG_DWORD);
    EXPECT_EQ(v->data, (std::vector<std::uint8_t>{1, 0, 0, 0}));

    AppSettings().SetExitRestoreWindow(false);
    EXPECT_EQ(reg.Get(kKey, u"ExitRestoreWindow")->data, (std::vector<std::uint8_t>{0, 0, 0, 0}));
    EXPECT_FALSE(AppSettings().ExitRestoreWindow());

    // Any non-zero bit counts, the high byte included.
    reg.PutDword(kKey, u"ExitRestoreWindow", 0x01000000);
    EXPECT_TRUE(AppSettings().ExitRestoreWindow());
    // Short data: the bytes present are the low end of the number.
    reg.Put(kKey, u"X", {kREG_DWORD, {0, 1}});
    EXPECT_TRUE(ReadBoolSetting(u"X", false));
    // No bytes at all read as zero, false even with a default of true.
    reg.Put(kKey, u"X", {kREG_DWORD, {}});
    EXPECT_FALSE(ReadBoolSetting(u"X", true));
}

TEST_F(SettingsStoreTest, BooleanOfWrongTypeOrSizeIsAnError) {
    // A wrong type is reported as "Invalid data type"; over-long DWORD data is reported as "Failed
    // to get data" instead.
    reg.Put(kKey, u"SystemTray", {kREG_BINARY, {1, 0, 0, 0}});
    EXPECT_EQ(ErrorOf([] { AppSettings().SystemTray(); }), "Invalid data type for 'SystemTray'");
    reg.PutString(kKey, u"AutoStart", u"1");  // 4 bytes with its null
    EXPECT_EQ(ErrorOf([] { AppSettings().AutoStart(); }), "Invalid data type for 'AutoStart'");
    reg.Put(kKey, u"ExitRestoreWindow", {kREG_DWORD, {1, 0, 0, 0, 0, 0, 0, 0}});
    EXPECT_EQ(ErrorOf([] { AppSettings().ExitRestoreWindow(); }),
              "Failed to get data for 'ExitRestoreWindow'");
    reg.Put(kKey, u"MinimizeButtonToTray", {kREG_SZ, {u'1', 0}});
    EXPECT_EQ(ErrorOf([] { AppSettings().MinimizeButtonToTray(); }),
              "Invalid data type for 'MinimizeButtonToTray'");
    // A QWORD is reported like over-long DWORD data rather than as a wrong type.
    reg.Put(kKey, u"Q", {kREG_QWORD, {1, 0, 0, 0, 0, 0, 0, 0}});
    EXPECT_EQ(ErrorOf([] { ReadBoolSetting(u"Q", true); }), "Failed to get data for 'Q'");
}

TEST_F(SettingsStoreTest, AutoStartWritesTheRunEntryThenTheOption) {
    // The Run key must already exist for the entry to be written: the quoted path followed by
    // /startMin.
    reg.CreateKey(kRun);
    AppSettings().SetAutoStart(true);
    EXPECT_EQ(reg.Get(kRun, AppName)->type, kREG_SZ);
    EXPECT_EQ(Narrow(*reg.String(kRun, AppName)),
              "\"C:\\Program Files\\Oxmere\\Oxmere.exe\" /startMin");
    EXPECT_EQ(reg.Dword(kKey, u"AutoStart"), 1u);

    // A moved program file gets a new entry on the next write.
    SetProgramPath(u"D:\\elsewhere\\Oxmere.exe");
    // Writing back the current value is enough to rewrite the entry with the new path.
    AppSettings().SetAutoStart(AppSettings().AutoStart());
    EXPECT_EQ(Narrow(*reg.String(kRun, AppName)), "\"D:\\elsewhere\\Oxmere.exe\" /startMin");

    // Turning auto-start off deletes the Run value and stores 0 for the option.
    AppSettings().SetAutoStart(false);
    EXPECT_FALSE(reg.Get(kRun, AppName));
    EXPECT_EQ(reg.Dword(kKey, u"AutoStart"), 0u);
    // Deleting an entry that is not there is no error.
    AppSettings().SetAutoStart(false);
    EXPECT_EQ(reg.Dword(kKey, u"AutoStart"), 0u);
}

TEST_F(SettingsStoreTest, MissingRunKeyIsNeverCreated) {
    // With no Run key, only the option is written, and the settings key holds that single value.
    for (bool on : {true, false}) {
        AppSettings().SetAutoStart(on);
        EXPECT_FALSE(reg.HasKey(kRun));
        EXPECT_EQ(reg.Dword(kKey, u"AutoStart"), on ? 1u : 0u);
        EXPECT_EQ(reg.keys.size(), 1u);
        EXPECT_EQ(reg.keys[fake::FakeRegistry::Normalise(kKey)].size(), 1u);
    }
}

TEST_F(SettingsStoreTest, ShortCutTexts) {
    // A missing shortcut reads as empty text.
    EXPECT_EQ(ReadShortCutText(u"keyHideWindow"), u"");
    // 0x4000 is Ctrl and 0x73 is F4, as the shortcut tests show; the code is stored as its text.
    EXPECT_TRUE(WriteShortCutText(0x4073, u"keyHideWindow"));
    auto v = reg.Get(kKey, u"keyHideWindow");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->type, kREG_SZ);
    EXPECT_EQ(v->data.size(), 16u);  // "Ctrl+F4" and its null
    EXPECT_EQ(ReadShortCutText(u"keyHideWindow"), u"Ctrl+F4");

    // REG_EXPAND_SZ data is accepted and returned unexpanded.
    reg.PutString(kKey, u"keyAppMenu", u"%SystemRoot%", kREG_EXPAND_SZ);
    EXPECT_EQ(ReadShortCutText(u"keyAppMenu"), u"%SystemRoot%");
    // The text ends at its first null.
    reg.PutString(kKey, u"keyPutToTray", Text(u"F3\0junk", 7));
    EXPECT_EQ(ReadShortCutText(u"keyPutToTray"), u"F3");
    // Data with no terminating null is still read whole.
    reg.Put(kKey, u"NoNull", {kREG_SZ, {'F', 0, '2', 0}});
    EXPECT_EQ(ReadShortCutText(u"NoNull"), u"F2");
    // Empty data reads as the empty text whatever its type.
    reg.Put(kKey, u"Empty", {kREG_BINARY, {}});
    EXPECT_EQ(ReadShortCutText(u"Empty"), u"");

    // A DWORD is the wrong type for a shortcut text.
    reg.PutDword(kKey, u"keyAppMenu", 113);
    EXPECT_EQ(ErrorOf([] { ReadShortCutText(u"keyAppMenu"); }),
              "Invalid data type for 'keyAppMenu'");
}

TEST_F(SettingsStoreTest, RefusedWritesAreErrors) {
    reg.CreateKey(kRun);
    reg.refuseWrites = true;
    // Each failed write names the value it tried to set.
    EXPECT_EQ(ErrorOf([] { WriteBoolSetting(u"SystemTray", true); }),
              "Failed to set data for 'SystemTray'");
    EXPECT_EQ(ErrorOf([] { WriteShortCutText(0x73, u"keyHideWindow"); }),
              "Failed to set data for 'keyHideWindow'");
    EXPECT_EQ(ErrorOf([] { AppSettings().SetMinimizeButtonToTray(true); }),
              "Failed to set data for 'MinimizeButtonToTray'");
    // The Run entry fails first, so the option is left alone.
    reg.refuseWrites = false;
    // The option is seeded while writes are still allowed.
    reg.PutDword(kKey, u"AutoStart", 0);
    reg.refuseWrites = true;
    // The error names the Run value, AppName, rather than the option.
    EXPECT_EQ(ErrorOf([] { AppSettings().SetAutoStart(true); }),
              "Failed to set data for 'Qualdrex Pallion'");
    EXPECT_EQ(reg.Dword(kKey, u"AutoStart"), 0u);
}

TEST_F(SettingsStoreTest, UnopenableKeyIsSilent) {
    reg.PutDword(kKey, u"SystemTray", 0);
    // With the key unopenable, reads return the default and writes return false, all without an
    // error.
    reg.refuseOpen = true;
    EXPECT_TRUE(ReadBoolSetting(u"SystemTray", true));
    EXPECT_FALSE(ReadBoolSetting(u"SystemTray", false));
    EXPECT_FALSE(WriteBoolSetting(u"SystemTray", true));
    EXPECT_EQ(ReadShortCutText(u"keyHideWindow"), u"");
    EXPECT_FALSE(WriteShortCutText(0x73, u"keyHideWindow"));
    // SetAutoStart is silent in the same way.
    EXPECT_EQ(ErrorOf([] { AppSettings().SetAutoStart(true); }), "(no error)");
    reg.refuseOpen = false;
    // The stored 0 is unchanged, so the refused write never took place.
    EXPECT_EQ(reg.Dword(kKey, u"SystemTray"), 0u);
}

TEST_F(SettingsStoreTest, EveryOperationOpensItsOwnKey) {
    reg.CreateKey(kRun);
    // Opens are counted from this point.
    int before = reg.opens;
    AppSettings().SystemTray();
    AppSettings().SystemTray();
    EXPECT_EQ(reg.opens, before + 2);  // no cache, no handle kept
    AppSettings().SetAutoStart(true);  // the Run key, then the settings key
    EXPECT_EQ(reg.opens, before + 4);
    EXPECT_EQ(reg.openKeys, 0);
    // A value changed behind the store's back is seen at the next read.
    reg.PutDword(kKey, u"SystemTray", 0);
    // The read goes to the registry again rather than to a kept copy.
    EXPECT_FALSE(AppSettings().SystemTray());
}

}  // namespace
}  // namespace oxm

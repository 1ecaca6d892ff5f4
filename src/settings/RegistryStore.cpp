/*
 * Every operation opens the key afresh through the platform registry, and the returned handle is
 * released when the call ends. Reads fall back to the caller's default or an empty text when the
 * key or value is missing. Size and type checks, and writes the registry refuses, go through Fail,
 * which throws AppError naming the value.
 */
#include "settings/RegistryStore.h"

#include <algorithm>

#include "platform/ByteCodec.h"
#include "platform/Error.h"
#include "platform/Platform.h"
#include "settings/AppTexts.h"

namespace oxm {
namespace {

std::unique_ptr<IRegKey> OpenSettingsKey() {
    // Because create is true, a missing settings key is made on first use, so a null handle means
    // the open itself was refused.
    return Sys().registry->OpenCurrentUser(AppRegistryKey, /*create=*/true);
}

// Being noreturn, Fail can end a branch in a function that returns a value without a return
// statement after it.
[[noreturn]] void Fail(const char16_t* pattern, const Text& name) {
    throw AppError(FormatMessageText(pattern, name));
}

void SetOrFail(IRegKey& key, const Text& name, const RegValue& value) {
    if (!key.Set(name, value)) Fail(MsgRegSetDataFailed, name);
}

}  // namespace

bool ReadBoolSetting(const Text& name, bool defaultValue) {
    auto key = OpenSettingsKey();
    if (!key) return defaultValue;
    auto v = key->Query(name);
    if (!v) return defaultValue;
    if (v->data.size() > 4) Fail(MsgRegGetDataFailed, name);
    if (v->type != kREG_DWORD) Fail(MsgInvalidRegType, name);
    // Short data is the low end of the number: any byte set makes it non-zero.
    return std::any_of(v->data.begin(), v->data.end(), [](std::uint8_t b) { return b != 0; });
}

bool WriteBoolSetting(const Text& name, bool value) {
    auto key = OpenSettingsKey();
    if (!key) return false;
    SetOrFail(*key, name, RegDword(value ? 1 : 0));
    return true;
}

Text ReadShortCutText(const Text& name) {
    auto key = OpenSettingsKey();
    if (!key) return {};
    auto v = key->Query(name);
    if (!v || v->data.empty()) return {};
    if (v->type != kREG_SZ && v->type != kREG_EXPAND_SZ) Fail(MsgInvalidRegType, name);
    return GetUtf16Le(v->data);
}

bool WriteShortCutText(TShortCut shortcut, const Text& name) {
    auto key = OpenSettingsKey();
    if (!key) return false;
    SetOrFail(*key, name, RegString(ShortCutToText(shortcut)));
    return true;
}

// Opening with create also makes the key, so true here means later writes have a key to go to.
bool SettingsKeyOpens() { return OpenSettingsKey() != nullptr; }

void SetRunAtStartup(bool enable, const Text& data) {
    auto key = Sys().registry->OpenCurrentUser(RunRegistryKey, /*create=*/false);
    // Returning without a throw lets SetAutoStart go on to store the option even though the Run
    // entry was left untouched.
    if (!key) return;
    if (enable)
        SetOrFail(*key, AppName, RegString(data));
    else
        key->Delete(AppName);
}

}  // namespace oxm

#include "settings/RegistryStore.h"

#include "platform/Error.h"
#include "platform/Platform.h"
#include "settings/AppTexts.h"

namespace oxm {
namespace {

std::unique_ptr<IRegKey> OpenSettingsKey() {
    return Sys().registry->OpenCurrentUser(AppRegistryKey, /*create=*/true);
}

[[noreturn]] void Fail(const char16_t* pattern, const Text& name) {
    throw AppError(FormatMessageText(pattern, name));
}

RegValue StringValue(const Text& s) {
    RegValue v{kREG_SZ, {}};
    v.data.reserve((s.size() + 1) * 2);
    for (char16_t c : s) {
        v.data.push_back(std::uint8_t(c));
        v.data.push_back(std::uint8_t(c >> 8));
    }
    v.data.push_back(0);
    v.data.push_back(0);
    return v;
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
    std::uint32_t n = 0;
    for (std::size_t i = 0; i < v->data.size(); ++i) n |= std::uint32_t(v->data[i]) << (8 * i);
    return n != 0;
}

bool WriteBoolSetting(const Text& name, bool value) {
    auto key = OpenSettingsKey();
    if (!key) return false;
    SetOrFail(*key, name, RegValue{kREG_DWORD, {std::uint8_t(value ? 1 : 0), 0, 0, 0}});
    return true;
}

Text ReadShortCutText(const Text& name) {
    auto key = OpenSettingsKey();
    if (!key) return {};
    auto v = key->Query(name);
    if (!v || v->data.empty()) return {};
    if (v->type != kREG_SZ && v->type != kREG_EXPAND_SZ) Fail(MsgInvalidRegType, name);
    Text text;
    for (std::size_t i = 0; i + 1 < v->data.size(); i += 2) {
        char16_t c = char16_t(v->data[i] | v->data[i + 1] << 8);
        if (c == 0) break;
        text.push_back(c);
    }
    return text;
}

bool WriteShortCutText(TShortCut shortcut, const Text& name) {
    auto key = OpenSettingsKey();
    if (!key) return false;
    SetOrFail(*key, name, StringValue(ShortCutToText(shortcut)));
    return true;
}

bool SettingsKeyOpens() { return OpenSettingsKey() != nullptr; }

void SetRunAtStartup(bool enable, const Text& data) {
    auto key = Sys().registry->OpenCurrentUser(RunRegistryKey, /*create=*/false);
    if (!key) return;
    if (enable)
        SetOrFail(*key, AppName, StringValue(data));
    else
        key->Delete(AppName);
}

}  // namespace oxm

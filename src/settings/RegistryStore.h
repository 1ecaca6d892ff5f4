#pragma once
// The settings store's registry operations. Each opens its key under HKEY_CURRENT_USER with
// full access, does its work and closes the key again: nothing stays open between calls.
//
// A key that cannot be opened is silent (defaults, empty text, false, nothing done). A value
// of the wrong type, or a write the registry refuses, throws AppError with the value name in
// the message.
//
// Booleans: REG_DWORD, written as 4 bytes of 1 or 0; any non-zero number reads as true.
// Stored data longer than 4 bytes fails with "Failed to get data" whatever its type (the
// size is what the read trips over first); a value of 4 bytes or less that is not a
// REG_DWORD fails with "Invalid data type". A REG_DWORD shorter than 4 bytes reads its bytes
// as the low end of the number, the missing high bytes as zero.
//
// Shortcut texts: REG_SZ, written with the terminating null; REG_EXPAND_SZ is read too,
// without expansion. The text ends at the first null (or at the end of the data); an odd
// last byte is ignored. A value of size 0 reads as the empty text whatever its type.
#include "hotkeys/ShortCut.h"
#include "platform/Types.h"

namespace oxm {

bool ReadBoolSetting(const Text& name, bool defaultValue);
// true when the key could be opened and the value written.
bool WriteBoolSetting(const Text& name, bool value);
// Empty when nothing could be read.
Text ReadShortCutText(const Text& name);
// Stores ShortCutToText(shortcut); true when the key could be opened and the text written.
bool WriteShortCutText(TShortCut shortcut, const Text& name);
// Whether the settings key can be opened (it is made when missing): without it every read
// gives the default and nothing is stored.
bool SettingsKeyOpens();
// Writes (enable) or deletes the value AppName in the Run key, which is never created:
// without it nothing happens. A missing value is no error when deleting.
void SetRunAtStartup(bool enable, const Text& data);

}  // namespace oxm

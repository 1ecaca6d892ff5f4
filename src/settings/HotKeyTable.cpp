/*
 * Defines the hotkey rows with their value names and default texts; every numeric field starts at
 * 0.
 */
#include "settings/HotKeyTable.h"

namespace oxm {

aHotKey HotKeys[kHotKeyRows] = {
    {0, 0, 0, u"keyHideWindow", u"F4"}, {0, 0, 0, u"keyPutToTray", u"F3"},
    {0, 0, 0, u"keyAppMenu", u"F2"},    {0, 0, 0, u"keyShowLast", u""},
    {0, 0, 0, u"keyFind", u""},
};

}  // namespace oxm

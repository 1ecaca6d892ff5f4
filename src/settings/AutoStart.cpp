/*
 * Keeps the program path in a function-local static and builds the Run value from it. That value
 * is the path in quotes, a space, then the start-minimised switch.
 */
#include "settings/AutoStart.h"

#include "settings/AppTexts.h"

namespace oxm {

namespace {
Text& ProgramPathStore() {
    static Text path;
    return path;
}
}  // namespace

void SetProgramPath(Text path) { ProgramPathStore() = std::move(path); }
const Text& ProgramPath() { return ProgramPathStore(); }

Text RunAtStartupData() {
    Text data;
    data += u'"';
    data += ProgramPath();
    data += u"\" ";
    data += StartMinimizedSwitch;
    return data;
}

}  // namespace oxm

#pragma once
// The start-with-Windows entry: the program's own path and the data of its Run value
// (written by SetRunAtStartup, settings/RegistryStore.h).
#include "platform/Types.h"

namespace oxm {

// Full path of the running program file, for the start-with-Windows entry. The portable
// code cannot ask the system for it, so the entry sets it once at start, before the options
// are loaded (from GetModuleFileNameW; see platform/win32/ModulePath.h). Empty until then.
void SetProgramPath(Text path);
const Text& ProgramPath();
// Data of the start-with-Windows entry: "<ProgramPath()>" /startMin
Text RunAtStartupData();

}  // namespace oxm

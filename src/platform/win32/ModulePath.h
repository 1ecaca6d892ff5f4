#pragma once
// The full path of the running program file, for the start-with-Windows entry
// (oxm::SetProgramPath at start).
#include "platform/Types.h"

namespace oxm::win32 {

Text ModuleFileName();

}  // namespace oxm::win32

#pragma once
// The command process: carries a command of the command line to the running instance (started
// first when none runs), writes what comes back, and answers the exit code.
#include "remote/RemoteCommand.h"

namespace oxm::remote::win32 {

int RunCommand(const ParsedCommandLine& parsed, const Text& programPath, const Text& mutexName);

}  // namespace oxm::remote::win32

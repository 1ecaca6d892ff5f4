#pragma once
// The program's command line, split the way the program has always read it.
#include <cstddef>
#include <vector>

#include "platform/Types.h"

namespace oxm::ui {

// Argument n of a whole command line (0 is the program itself): arguments are separated by
// characters with codes 1 to 32, and double quotes group characters and are removed.
Text ParamStr(const Text& commandLine, int n);

struct Param {
    Text text;              // as ParamStr gives it
    std::size_t start = 0;  // where it begins in the command line, quotes included
};
// Every argument, program included, split as ParamStr splits them.
std::vector<Param> SplitParams(const Text& commandLine);

}  // namespace oxm::ui

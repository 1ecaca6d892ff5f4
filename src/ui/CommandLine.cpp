/*
 * Splits a command line into arguments with one shared scanner, NextParam, which ParamStr calls
 * n+1 times and SplitParams calls until the text ends or a character 0 is reached.
 */
#include "ui/CommandLine.h"

namespace oxm::ui {

namespace {
bool IsBlank(char16_t c) { return c >= 1 && c <= 32; }

// Reads the argument starting at pos (after blanks) and moves pos past it.
Text NextParam(const Text& s, std::size_t& pos) {
    while (pos < s.size() && IsBlank(s[pos])) ++pos;
    Text out;
    // A quote opens a group that runs to the next quote or to the end, and the group joins the
    // characters around it: a"b c"d reads as the one argument ab cd.
    while (pos < s.size() && s[pos] != 0 && !IsBlank(s[pos])) {
        if (s[pos] == u'"') {
            ++pos;
            while (pos < s.size() && s[pos] != 0 && s[pos] != u'"') out.push_back(s[pos++]);
            if (pos < s.size() && s[pos] == u'"') ++pos;
        } else {
            out.push_back(s[pos++]);
        }
    }
    return out;
}
}  // namespace

Text ParamStr(const Text& commandLine, int n) {
    std::size_t pos = 0;
    Text arg;
    for (int i = 0; i <= n; ++i) {
        arg = NextParam(commandLine, pos);
        // An empty read at the very end means there are fewer than n+1 arguments, so the answer is
        // empty; a negative n skips the loop and also gives empty.
        if (arg.empty() && pos >= commandLine.size()) return i == n ? arg : Text{};
    }
    return arg;
}

std::vector<Param> SplitParams(const Text& commandLine) {
    std::vector<Param> params;
    std::size_t pos = 0;
    for (;;) {
        while (pos < commandLine.size() && IsBlank(commandLine[pos])) ++pos;
        if (pos >= commandLine.size() || commandLine[pos] == 0) return params;
        const std::size_t start = pos;
        params.push_back(Param{NextParam(commandLine, pos), start});
    }
}

}  // namespace oxm::ui

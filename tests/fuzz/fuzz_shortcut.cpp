// Fuzzes the shortcut text parser and the code-to-text conversion against a fixed layout.
//
// Quick run (the test script):   build/native/fuzz_shortcut -runs=200000 -max_len=64 <corpus>
// Long run:                      build/native/fuzz_shortcut -runs=10000000 -max_len=64 <corpus>
// Build with -DOXMERE_FUZZ=ON (clang, libclang-rt-*-dev).
//
// The input is read as UTF-16LE text. Invariants, any violation aborts:
//  - a parse never gives a key code 1-7, nor bits 8-12, nor modifier bits without a key;
//  - the text of a parsed code names it again, unless its key shares its name with a lower
//    code (keypad digits, Num Lock) or has no name;
//  - a code's text is empty exactly when its key has no name, and otherwise parses back to
//    the code (keypad digits to their main digit key, Num Lock to Pause, whose name the
//    layout gives it).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fakes/FakeServices.h"
#include "hotkeys/ShortCut.h"
#include "platform/Platform.h"

namespace {

oxm::fake::FakeKeyboard& Keyboard() {
    static oxm::fake::FakeKeyboard* kb = [] {
        auto* k = new oxm::fake::FakeKeyboard();
        // A name that collides with a fixed one, to exercise the lowest-code rule.
        k->names[0xE2] = u"A";
        oxm::Platform p;
        p.keyboard = k;
        oxm::SetPlatform(p);
        return k;
    }();
    return *kb;
}

void Check(bool ok, const char* what, unsigned value) {
    if (ok) return;
    std::fprintf(stderr, "shortcut invariant broken: %s (0x%04X)\n", what, value);
    std::abort();
}

bool IsKeypadDigit(unsigned k) { return k >= 96 && k <= 105; }

// The code a round trip of `code` must give.
oxm::TShortCut Expected(oxm::TShortCut code) {
    unsigned k = code & 0xFF;
    unsigned mods = code & 0xE000;
    if (IsKeypadDigit(k)) k -= 48;
    if (k == 0xE2) k = 'A';
    if (k == 0x90) k = 0x13;
    return oxm::TShortCut(k | mods);
}

void CheckCode(oxm::TShortCut code) {
    oxm::Text text = oxm::ShortCutToText(code);
    oxm::Text bare = oxm::ShortCutToText(oxm::TShortCut(code & 0xFF));
    Check(text.empty() == bare.empty(), "modifiers changed whether a key has a name", code);
    if (text.empty()) return;
    unsigned k = code & 0xFF;
    oxm::TShortCut back = oxm::TextToShortCut(text);
    if (k < 8) {
        // Keys below the searched range are named by the layout only; they never parse to
        // themselves.
        Check((back & 0xFF) >= 8 || back == 0, "parse gave a key below 8", back);
        return;
    }
    Check(back == Expected(oxm::TShortCut(code & 0xE0FF)), "code did not survive text and back",
          code);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Keyboard();
    oxm::Text text;
    text.reserve(size / 2);
    for (std::size_t i = 0; i + 1 < size; i += 2)
        text.push_back(char16_t(data[i] | data[i + 1] << 8));

    oxm::TShortCut code = oxm::TextToShortCut(text);
    unsigned k = code & 0xFF;
    Check((code & 0x1F00) == 0, "parse set bits 8-12", code);
    Check(code == 0 || k >= 8, "parse gave a key code 0-7", code);
    if (code != 0) {
        oxm::Text again = oxm::ShortCutToText(code);
        Check(!again.empty(), "parsed code has no text", code);
        Check(oxm::TextToShortCut(again) == Expected(code),
              "parsed code's text reparses differently", code);
    }

    // The same bytes as a code, and the low 16 bits of the input's length as another.
    if (size >= 2) CheckCode(oxm::TShortCut(data[0] | data[1] << 8));
    CheckCode(oxm::TShortCut(size * 0x9E37u));
    return 0;
}

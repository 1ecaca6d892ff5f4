// Fuzzes the decoder of the command record that any process may send to the running instance,
// the decoder of the text sent back, and the command-line parser.
//
// Quick run (the test script):   build/native/fuzz_command_record -runs=200000 -max_len=256
// <corpus> Build with -DOXMERE_FUZZ=ON (clang, libclang-rt-*-dev).
//
// Invariants, any violation aborts:
//  - a record the decoder takes is canonical: encoding what it gave yields the same bytes, and
//    its texts are within the limits;
//  - the same holds for the reply record;
//  - every command the parser accepts (the input read as UTF-16LE text) encodes to a record
//    the decoder takes back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "remote/RemoteCommand.h"

namespace {

void Check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "command record invariant broken: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace oxm::remote;
    if (const auto command = DecodeCommand(data, size)) {
        Check(command->program.size() <= kMaxMatchText && command->title.size() <= kMaxMatchText,
              "decoded text over the limit");
        Check(EncodeCommand(*command) == std::vector<std::uint8_t>(data, data + size),
              "decoded record not canonical");
    }
    if (const auto text = DecodeReply(data, size))
        Check(EncodeReply(*text) == std::vector<std::uint8_t>(data, data + size),
              "decoded reply not canonical");

    oxm::Text line = u"Oxmere.exe ";
    for (std::size_t i = 0; i + 1 < size; i += 2)
        line.push_back(char16_t(data[i] | data[i + 1] << 8));
    const ParsedCommandLine parsed = ParseCommandLine(line);
    if (parsed.kind == ParsedCommandLine::Kind::Command && parsed.command.verb != Verb::Help) {
        Command c = parsed.command;
        // What the command process adds before it sends.
        if (c.verb == Verb::Run) c.processId = 0x1234;
        if (c.verb == Verb::Run || c.verb == Verb::List) c.reply = 0x10010;
        const auto record = EncodeCommand(c);
        const auto back = DecodeCommand(record.data(), record.size());
        Check(back && *back == c, "an accepted command does not survive its record");
        Check(c.verb != Verb::Run || !parsed.runCommandLine.empty(), "/run without a program");
    }
    Check(parsed.kind != ParsedCommandLine::Kind::Bad || !parsed.error.empty(),
          "bad line without a reason");
    return 0;
}

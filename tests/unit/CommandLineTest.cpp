// The command line's commands and the record that carries one to the running instance.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

#include "remote/RemoteCommand.h"
#include "support/TestText.h"

namespace oxm::test {
namespace {

using remote::Command;
using remote::ParsedCommandLine;
using remote::Verb;
using Kind = ParsedCommandLine::Kind;

// The first argument decides. A known switch, matched without regard to case, makes a command,
// while /startMin in exactly that case, a plain word or an empty quoted text leaves the program to
// start as usual. Quotes may wrap a whole switch or an option value, and a value keeps its inner
// blanks.
TEST(CommandLineParse, CommandsOptionsQuotingAndCase) {
    // run is the text that follows /run and its own switches, with trailing blanks removed. toTray
    // is set only by a /tray given between /run and the program.
    struct Case {
        const char16_t* line;
        Kind kind;
        Verb verb;
        Text program, title;
        bool toTray;
        Text run;
    } cases[] = {
        {u"Oxmere.exe", Kind::NotACommand, Verb::None, u"", u"", false, u""},
        {u"Oxmere.exe /startMin", Kind::NotACommand, Verb::None, u"", u"", false, u""},
        // Nothing that looks like a switch: the program starts as it always has.
        {u"Oxmere.exe hide /program:a.exe", Kind::NotACommand, Verb::None, u"", u"", false, u""},
        {u"Oxmere.exe C:\\notes.txt /lsit", Kind::NotACommand, Verb::None, u"", u"", false, u""},
        {u"Oxmere.exe \"\" /hide", Kind::NotACommand, Verb::None, u"", u"", false, u""},
        // Only the first argument can be a command.
        {u"Oxmere.exe /startMin /hide /program:a.exe", Kind::NotACommand, Verb::None, u"", u"",
         false, u""},
        {u"\"C:\\Program Files\\Oxmere\\Oxmere.exe\" /HIDE /Program:notepad.exe", Kind::Command,
         Verb::Hide, u"notepad.exe", u"", false, u""},
        {u"Oxmere.exe /hide /title:\"Untitled - Notepad\"", Kind::Command, Verb::Hide, u"",
         u"Untitled - Notepad", false, u""},
        {u"Oxmere.exe\t\"/Tray\"  \"/TITLE:a  b\" /program:x.exe ", Kind::Command, Verb::Tray,
         u"x.exe", u"a  b", false, u""},
        {u"Oxmere.exe /show /program:C:\\Apps\\app.exe /title:x", Kind::Command, Verb::Show,
         u"C:\\Apps\\app.exe", u"x", false, u""},
        // Options may come before the command word.
        {u"Oxmere.exe /program:notepad.exe /hide", Kind::Command, Verb::Hide, u"notepad.exe", u"",
         false, u""},
        {u"Oxmere.exe /title:x /TRAY /Program:a.exe", Kind::Command, Verb::Tray, u"a.exe", u"x",
         false, u""},
        {u"Oxmere.exe /HideAll", Kind::Command, Verb::HideAll, u"", u"", false, u""},
        {u"Oxmere.exe /showALL", Kind::Command, Verb::ShowAll, u"", u"", false, u""},
        {u"Oxmere.exe /list", Kind::Command, Verb::List, u"", u"", false, u""},
        {u"Oxmere.exe /Exit", Kind::Command, Verb::Exit, u"", u"", false, u""},
        {u"Oxmere.exe /?", Kind::Command, Verb::Help, u"", u"", false, u""},
        {u"Oxmere.exe /run notepad.exe", Kind::Command, Verb::Run, u"", u"", false, u"notepad.exe"},
        // The program and its arguments go to the program exactly as typed, quotes included.
        {u"Oxmere.exe /RUN /Tray \"C:\\Program Files\\App\\app.exe\" -x \"a  b\"  ", Kind::Command,
         Verb::Run, u"", u"", true, u"\"C:\\Program Files\\App\\app.exe\" -x \"a  b\""},
        // After the program, everything is the program's.
        {u"Oxmere.exe /run app.exe /tray /title:x", Kind::Command, Verb::Run, u"", u"", false,
         u"app.exe /tray /title:x"},
    };
    for (const Case& c : cases) {
        const ParsedCommandLine p = remote::ParseCommandLine(c.line);
        // The parser's own error text joins the trace, so a failing case shows why the line was
        // judged as it was.
        SCOPED_TRACE(Narrow(Text(c.line)) + " -> " + Narrow(p.error));
        EXPECT_EQ(p.kind, c.kind);
        EXPECT_EQ(p.command.verb, c.verb);
        EXPECT_EQ(p.command.program, c.program);
        EXPECT_EQ(p.command.title, c.title);
        EXPECT_EQ(p.command.toTray, c.toTray);
        EXPECT_EQ(p.runCommandLine, c.run);
    }
    // runProgram is the program alone with its quotes removed, while runCommandLine keeps them.
    EXPECT_EQ(remote::ParseCommandLine(u"x /run /tray \"C:\\A B\\app.exe\" 1").runProgram,
              u"C:\\A B\\app.exe");
}

// Every line here must come out Bad with an error naming the fault or the offending argument. The
// faults are a /hide or /show without /program, an empty value, an unknown option or stray word,
// an option repeated in any letter case, an over-long value, options on a verb that takes none, or
// an unknown switch in first place. A value of exactly kMaxMatchText units is still accepted.
TEST(CommandLineParse, BadLinesNameWhatIsWrong) {
    struct Case {
        Text line;
        const char16_t* mentions;
    } cases[] = {
        {u"x /hide", u"/program:NAME"},
        {u"x /show", u"/program:NAME"},
        {u"x /tray /program:", u"needs a value"},
        {u"x /hide /title:\"\"", u"needs a value"},
        {u"x /hide /programme:a.exe", u"/programme:a.exe"},
        {u"x /hide notepad.exe", u"notepad.exe"},
        {u"x /hide /program:a.exe /PROGRAM:b.exe", u"twice"},
        {u"x /hide /title:a /title:a", u"twice"},
        {u"x /hide /title:" + Text(remote::kMaxMatchText + 1, u'a'), u"too long"},
        {u"x /list /program:a.exe", u"no options"},
        {u"x /hideall now", u"no options"},
        {u"x /exit 1", u"no options"},
        {u"x /? /?", u"no options"},
        {u"x /run", u"program"},
        {u"x /run /tray", u"program"},
        {u"x /run /tray /tray app.exe", u"twice"},
        {u"x /run /hide app.exe", u"/hide"},
        {u"x /run \"\" app.exe", u"program"},
        // A mistyped command, whatever else follows, is never taken for a start of the program.
        {u"x /lsit", u"Unknown command \"/lsit\"."},
        {u"x /hide:notepad.exe", u"\"/hide:notepad.exe\""},
        {u"x -hide /program:notepad.exe", u"\"-hide\""},
        {u"x /STARTMIN", u"\"/STARTMIN\""},
        {u"x /startmin /hide /program:a.exe", u"\"/startmin\""},
        {u"x -", u"Unknown command \"-\"."},
        {u"x /program:notepad.exe", u"Unknown command \"/program:notepad.exe\"."},
        {u"x /program:a.exe /list", u"/list takes no options"},
        {u"x /title:a /run app.exe", u"\"/title:a\""},
        {u"x /title:a /hide /title:b", u"twice"},
    };
    for (const Case& c : cases) {
        const ParsedCommandLine p = remote::ParseCommandLine(c.line);
        SCOPED_TRACE(Narrow(c.line));
        EXPECT_EQ(p.kind, Kind::Bad);
        EXPECT_NE(p.error.find(c.mentions), Text::npos) << Narrow(p.error);
    }
    // The longest value that fits a record is taken.
    EXPECT_EQ(remote::ParseCommandLine(u"x /hide /title:" + Text(remote::kMaxMatchText, u'a')).kind,
              Kind::Command);
}

// One command for each verb a record may carry, in field order verb, program, title, tray flag,
// then the values written at bytes 16 and 12. The verbs that take a reply carry a nonzero value at
// byte 12, /run also carries one at byte 16, and /exit and Ping carry neither.
std::vector<Command> ValidCommands() {
    return {
        {Verb::Hide, u"notepad.exe", u"", false, 0, 0x20},
        {Verb::Tray, u"", u"Untitled \u00e9t\u00e9 \U0001F600", false, 0, 0x20},
        {Verb::Show, u"a.exe", u"b", false, 0, 0x20},
        {Verb::Show, Text(remote::kMaxMatchText, u'p'), Text(remote::kMaxMatchText, u't'), false, 0,
         0x20},
        {Verb::HideAll, u"", u"", false, 0, 0x20},
        {Verb::ShowAll, u"", u"", false, 0, 0x20},
        {Verb::List, u"", u"", false, 0, 0x80001234},
        {Verb::Run, u"", u"", true, 4242, 0x5678},
        {Verb::Run, u"", u"", false, 1, 0xFFFFFFFF},
        {Verb::Exit, u"", u"", false, 0, 0},
        {Verb::Ping, u"", u"", false, 0, 0},
    };
}

// Adapts a vector to the pointer-and-size form that DecodeCommand takes.
std::optional<Command> Decode(const std::vector<std::uint8_t>& b) {
    return remote::DecodeCommand(b.data(), b.size());
}

// Writes v low byte first at byte at, overwriting the four bytes there. The vector must already
// reach at + 4.
void Set32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

TEST(CommandRecord, EveryVerbRoundTrips) {
    for (const Command& c : ValidCommands()) {
        const auto bytes = remote::EncodeCommand(c);
        // No terminators are stored: the size is the header plus two bytes for each unit of
        // program and title.
        EXPECT_EQ(bytes.size(),
                  remote::kCommandHeaderSize + 2 * (c.program.size() + c.title.size()));
        EXPECT_EQ(Decode(bytes), c) << static_cast<int>(c.verb);
    }
    // The layout is the one written in the header, little-endian whatever the machine.
    const auto bytes = remote::EncodeCommand({Verb::Hide, u"A", u"", false, 0, 0});
    // Bytes 0, 4, 8, 12, 16, 20 and 24 hold, in turn, version 1, verb 1 for /hide, the flags, the
    // value at 12, the value at 16, the program's length in units and the title's length. That
    // makes a 28-byte header, followed by 'A' as one unit.
    const std::vector<std::uint8_t> expected = {1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0,   0,
                                                0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 'A', 0};
    EXPECT_EQ(bytes, expected);
}

// Each case takes a record that decodes, changes one thing and requires the decode to fail. The
// cases cover size mismatches, version, verb, flags, length limits and overflow, and embedded
// nulls. They also cover each verb's rules on which of program, title, the byte-12 value and the
// byte-16 value it must or must not carry.
TEST(CommandRecord, EveryMalformedFormIsRejected) {
    const auto hide = remote::EncodeCommand({Verb::Hide, u"np.exe", u"ti", false, 0, 0x10});
    const auto showAll = remote::EncodeCommand({Verb::ShowAll, u"", u"", false, 0, 0x10});
    const auto list = remote::EncodeCommand({Verb::List, u"", u"", false, 0, 0x10});
    const auto run = remote::EncodeCommand({Verb::Run, u"", u"", false, 7, 0x10});
    const auto exit = remote::EncodeCommand({Verb::Exit, u"", u"", false, 0, 0});
    using Edit = std::function<void(std::vector<std::uint8_t>&)>;
    struct Case {
        const char* what;
        std::vector<std::uint8_t> base;
        Edit edit;
    } cases[] = {
        {"empty", hide, [](auto& b) { b.clear(); }},
        {"shorter than the header", hide,
         [](auto& b) { b.resize(remote::kCommandHeaderSize - 1); }},
        {"one byte short", hide, [](auto& b) { b.pop_back(); }},
        {"one byte over", hide, [](auto& b) { b.push_back(0); }},
        {"one unit over", hide,
         [](auto& b) {
             // Bytes beyond what the lengths claim are refused as well as bytes missing: the sizes
             // must agree exactly.
             b.insert(b.end(), {'x', 0});
         }},
        {"version 0", hide, [](auto& b) { Set32(b, 0, 0); }},
        {"version 2", hide, [](auto& b) { Set32(b, 0, 2); }},
        {"verb 0", exit, [](auto& b) { Set32(b, 4, 0); }},
        {"verb /? (never sent)", exit,
         [](auto& b) { Set32(b, 4, static_cast<std::uint32_t>(Verb::Help)); }},
        {"verb unknown", exit, [](auto& b) { Set32(b, 4, 0x80000008); }},
        {"unknown flag", run, [](auto& b) { Set32(b, 8, 2); }},
        {"tray flag on /hide", hide, [](auto& b) { Set32(b, 8, remote::kFlagToTray); }},
        {"program length over the limit", hide,
         [](auto& b) {
             // The bytes for one unit over the limit plus the two-unit title are really there, so
             // only the length limit can refuse it.
             Set32(b, 20, remote::kMaxMatchText + 1);
             b.resize(remote::kCommandHeaderSize + 2 * (remote::kMaxMatchText + 1 + 2), 'a');
         }},
        {"lengths that wrap around", hide,
         [](auto& b) {
             // The two lengths add up to more than 32 bits can hold.
             Set32(b, 20, 0xFFFFFFFF);
             Set32(b, 24, 0x80000001);
         }},
        {"lengths swapped past the size", hide, [](auto& b) { Set32(b, 24, 3); }},
        {"a null in the title", hide, [](auto& b) { b[b.size() - 2] = 0; }},
        {"a null in the program", hide, [](auto& b) { b[remote::kCommandHeaderSize] = 0; }},
        {"/hide naming nothing", remote::EncodeCommand({Verb::Hide, u"a", u"", false, 0, 0x10}),
         [](auto& b) {
             // The program length goes to zero and the body is cut to the header, so the record is
             // well formed except that /hide names nothing.
             Set32(b, 20, 0);
             b.resize(remote::kCommandHeaderSize);
         }},
        {"/hide with a process", hide, [](auto& b) { Set32(b, 16, 7); }},
        {"/hide without a reply", hide, [](auto& b) { Set32(b, 12, 0); }},
        {"/showall without a reply", showAll, [](auto& b) { Set32(b, 12, 0); }},
        {"/list without a reply", list, [](auto& b) { Set32(b, 12, 0); }},
        {"/list with a process", list, [](auto& b) { Set32(b, 16, 7); }},
        {"/list with a title", list,
         [](auto& b) {
             // A title length of 1 with its unit added keeps the sizes consistent, so only the
             // rule against a title on /list refuses it.
             Set32(b, 24, 1);
             b.insert(b.end(), {'x', 0});
         }},
        {"/run without a process", run, [](auto& b) { Set32(b, 16, 0); }},
        {"/run without a reply window", run, [](auto& b) { Set32(b, 12, 0); }},
        {"/run with a program name", run,
         [](auto& b) {
             // Likewise, a consistent program name is refused on /run alone.
             Set32(b, 20, 1);
             b.insert(b.end(), {'x', 0});
         }},
        {"/exit with a reply", exit, [](auto& b) { Set32(b, 12, 0x10); }},
        {"/exit with a process", exit, [](auto& b) { Set32(b, 16, 7); }},
    };
    for (Case& c : cases) {
        // Checked first so that each failure below comes from the edit alone.
        ASSERT_TRUE(Decode(c.base).has_value()) << c.what;
        c.edit(c.base);
        EXPECT_FALSE(Decode(c.base).has_value()) << c.what;
    }
    // A null pointer with a nonzero size decodes to nothing.
    EXPECT_FALSE(remote::DecodeCommand(nullptr, 64).has_value());
}

TEST(CommandRecord, OneLongerThanTheCommandLineMakesIsRefusedUnread) {
    Command longest{
        Verb::Hide, Text(remote::kMaxMatchText, u'p'), Text(remote::kMaxMatchText, u't'), false, 0,
        0x1234};
    const auto bytes = remote::EncodeCommand(longest);
    // Both texts at kMaxMatchText units fill the record to kMaxCommandRecord, which is the header
    // plus four bytes per kMaxMatchText unit.
    EXPECT_EQ(bytes.size(), remote::kMaxCommandRecord);
    EXPECT_EQ(Decode(bytes), longest);
    // The size a sender claims is all that is looked at: these few bytes are never read
    // (the sanitizer would stop a read past them).
    const auto few = std::make_unique<std::uint8_t[]>(2);
    // One byte over that size, and 2 MiB, are refused from the size alone.
    for (std::size_t size : {remote::kMaxCommandRecord + 1, std::size_t{2} << 20})
        EXPECT_FALSE(remote::DecodeCommand(few.get(), size).has_value()) << size;
}

TEST(ReplyRecord, RoundTripsAndRejectsMalformedForms) {
    const Text text = u"V\t0001002A\tnotepad.exe\tUntitled - Notepad\r\n";
    // A reply record is a header, with a version at byte 0 and a unit count at byte 4, followed by
    // the UTF-16 text. An empty text round trips too.
    const auto bytes = remote::EncodeReply(text);
    EXPECT_EQ(remote::DecodeReply(bytes.data(), bytes.size()), text);
    const auto empty = remote::EncodeReply(u"");
    EXPECT_EQ(remote::DecodeReply(empty.data(), empty.size()), Text{});

    auto bad = [](std::vector<std::uint8_t> b) {
        return !remote::DecodeReply(b.data(), b.size()).has_value();
    };
    auto edited = [&](std::function<void(std::vector<std::uint8_t>&)> edit) {
        auto b = bytes;
        edit(b);
        return b;
    };
    // A cut header, a missing byte, an extra unit, version 3 and a count beyond the bytes are each
    // refused.
    EXPECT_TRUE(bad(edited([](auto& b) { b.resize(remote::kReplyHeaderSize - 1); })));
    EXPECT_TRUE(bad(edited([](auto& b) { b.pop_back(); })));
    EXPECT_TRUE(bad(edited([](auto& b) { b.insert(b.end(), {'x', 0}); })));
    EXPECT_TRUE(bad(edited([](auto& b) { Set32(b, 0, 3); })));
    EXPECT_TRUE(bad(edited([](auto& b) { Set32(b, 4, 0xFFFFFFFF); })));
    // A null unit inside the text is refused as well.
    EXPECT_TRUE(bad(edited(
        [](auto& b) { b[remote::kReplyHeaderSize] = 0, b[remote::kReplyHeaderSize + 1] = 0; })));
    // Built by hand as version 1 with every byte present, so only the count one over kMaxReplyText
    // refuses it.
    std::vector<std::uint8_t> tooLong(remote::kReplyHeaderSize + 2 * (remote::kMaxReplyText + 1),
                                      'a');
    Set32(tooLong, 0, 1);
    Set32(tooLong, 4, static_cast<std::uint32_t>(remote::kMaxReplyText + 1));
    EXPECT_TRUE(bad(tooLong));
}

// The wait left is the idle bound counted from the last word heard (the send time when none has
// come), cut at the cap counted from sending, and never below zero. With a word at idle - 1 and
// now at idle + 5, 2 idle - 1 - (idle + 5) leaves idle - 6. A word at cap - 1 would allow idle
// more, but the cap leaves 1.
TEST(CommandAnswer, WaitedForWhileTheInstanceWorksButNeverPastTheCap) {
    constexpr std::uint64_t idle = remote::kAnswerIdleMs, cap = remote::kAnswerCapMs;
    static_assert(idle < cap);
    struct Case {
        const char* what;
        std::uint64_t heard, now, left;
    } cases[] = {
        {"just sent", 0, 0, idle},
        {"no word yet", 0, idle - 1, 1},
        {"no word within the idle bound", 0, idle, 0},
        {"a word extends the wait", idle - 1, idle + 5, idle - 6},
        {"a word keeps it going past the idle bound", 3 * idle, 4 * idle - 1, 1},
        {"words from an instance that never answers", cap - 1, cap - 1, 1},
        {"at the cap, however recent the word", cap, cap, 0},
        {"past the cap", cap + idle, cap + 1, 0},
    };
    // Times are offset from an arbitrary base so no result depends on the clock starting at zero.
    constexpr std::uint64_t sent = 1'000'000;  // any clock
    for (const Case& c : cases)
        EXPECT_EQ(remote::AnswerWaitLeft(sent, sent + c.heard, sent + c.now), c.left) << c.what;
}

TEST(CommandAnswer, OnlyTheInstancesTaggedCodesCount) {
    // Only values that Answer made for codes 0 to 3 give an exit code. Answer(4), small plain
    // numbers, the tag with a bit above the low 32 set, and the last value give none.
    for (int code = 0; code <= 3; ++code)
        EXPECT_EQ(remote::ExitCodeOfAnswer(remote::Answer(code)), code);
    // What a window that dropped the record, or a stranger, answers.
    for (std::uint64_t stranger :
         {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{remote::Answer(4)},
          std::uint64_t{remote::kAnswerTag} | (std::uint64_t{1} << 32), std::uint64_t{0x4F590000}})
        EXPECT_FALSE(remote::ExitCodeOfAnswer(stranger).has_value()) << stranger;
}

}  // namespace
}  // namespace oxm::test

/*
 * Turns a command line into a Command or a one-line error, and moves commands and replies as exact
 * little-endian byte records. EncodeCommand writes the seven u32 header fields in the order that
 * DecodeCommand's Field indices 0 to 6 read them back, followed by the program text and then the
 * title text. DecodeCommand drops any record whose size, version, verb or per-verb fields do not
 * agree. The remaining helpers build the reply object names and turn the waiting times and the
 * answer value into a wait length and an exit code.
 */
#include "remote/RemoteCommand.h"

#include <algorithm>

#include "platform/ByteCodec.h"
#include "platform/StartSwitch.h"
#include "ui/CommandLine.h"

namespace oxm::remote {

namespace {
// Command words and option names are ASCII; other letters never match them.
char16_t AsciiLower(char16_t c) {
    // A to Z and a to z are 32 apart in ASCII, so "/HIDE" becomes "/hide"; every other unit passes
    // through unchanged.
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
}

// The word must be written in lower case, and only a whole match counts: "/hideall" against
// "/hide" stops with i == 5 while a.size() is 8, so it is false.
bool SameWord(const Text& a, const char16_t* word) {
    std::size_t i = 0;
    for (; word[i] != 0; ++i)
        if (i >= a.size() || AsciiLower(a[i]) != word[i]) return false;
    return i == a.size();
}

// "/name:value" with the name ignoring case: the value, or nothing.
std::optional<Text> OptionValue(const Text& arg, const char16_t* prefix) {
    // For "/TITLE:Notepad" with the prefix "/title:", n is 7, so the value is "Notepad"; a bare
    // "/title:" yields an empty value, which the parser then reports as needing a value.
    const std::size_t n = std::char_traits<char16_t>::length(prefix);
    if (arg.size() < n) return std::nullopt;
    if (!SameWord(arg.substr(0, n), prefix)) return std::nullopt;
    return arg.substr(n);
}

struct VerbWord {
    const char16_t* word;
    Verb verb;
};
// None and Ping have no word here, so no command line can produce them.
constexpr VerbWord kVerbs[] = {
    {u"/hide", Verb::Hide},       {u"/tray", Verb::Tray},       {u"/show", Verb::Show},
    {u"/hideall", Verb::HideAll}, {u"/showall", Verb::ShowAll}, {u"/list", Verb::List},
    {u"/run", Verb::Run},         {u"/exit", Verb::Exit},       {u"/?", Verb::Help},
};

// The header's i-th number; the record's size is checked before any is read.
std::uint32_t Field(ByteView record, std::size_t i) { return GetU32Le(record, 4 * i).value_or(0); }

// A text of n units at `at`; nothing when it holds a null, which no title or file name has.
std::optional<Text> GetText(ByteView record, std::size_t at, std::size_t n) {
    std::optional<Text> t = GetUtf16Le(record, at, n);
    if (t && t->size() != n) return std::nullopt;
    return t;
}
}  // namespace

// Each "%s" is replaced and ++p skips its 's'; a lone '%' is copied as it stands, and a trailing
// '%' only peeks at the terminator.
Text FillIn(const char16_t* pattern, const Text& value) {
    Text out;
    for (const char16_t* p = pattern; *p; ++p) {
        if (p[0] == u'%' && p[1] == u's') {
            out += value;
            ++p;
        } else {
            out.push_back(*p);
        }
    }
    return out;
}

ParsedCommandLine ParseCommandLine(const Text& commandLine) {
    const std::vector<ui::Param> args = ui::SplitParams(commandLine);
    ParsedCommandLine parsed;
    // The comparison with the switch is exact, so case matters here, unlike with the command
    // words.
    if (args.size() < 2 || args[1].text == StartMinimizedSwitch) return parsed;
    // Anything else that looks like a switch is a command, or a mistyped one: starting the
    // program (or ending quietly as a second instance) would leave a script waiting or fooled.
    const Text& first = args[1].text;
    // "notes.txt" is not a command; "-x" goes on, finds no verb, and becomes Bad.
    if (first.empty() || (first[0] != u'/' && first[0] != u'-')) return parsed;
    parsed.kind = ParsedCommandLine::Kind::Command;
    Command& c = parsed.command;
    // The command word may come after its options; for /run they stand before the program.
    std::size_t verbAt = 0;
    // Index 0 is the program itself, so verbAt == 0 means no verb was found. The first argument
    // that matches becomes the verb, so in "/program:x /hide" verbAt is 2.
    for (std::size_t i = 1; i < args.size() && !verbAt; ++i)
        for (const VerbWord& v : kVerbs)
            if (SameWord(args[i].text, v.word)) c.verb = v.verb, verbAt = i;
    if (!verbAt) {
        parsed.kind = ParsedCommandLine::Kind::Bad;
        parsed.error = FillIn(u"Unknown command \"%s\".", first);
        return parsed;
    }

    const bool matches = c.verb == Verb::Hide || c.verb == Verb::Tray || c.verb == Verb::Show;
    const bool run = c.verb == Verb::Run;
    const char16_t* error = nullptr;  // "%s" is `subject`
    Text subject = first;
    std::size_t program = 0;  // /run: where the program stands
    for (std::size_t i = 1; i < args.size() && !error; ++i) {
        if (i == verbAt) continue;
        const Text& a = args[i].text;
        // After /run, the first argument not starting with '/' is the program, and everything from
        // it on belongs to the program. An empty argument stops here too and is then reported as a
        // missing program.
        if (run && i > verbAt && (a.empty() || a[0] != u'/')) {
            program = i;
            break;
        }
        subject = a;
        std::optional<Text> value;
        Text* into = nullptr;
        if (run && SameWord(a, u"/tray")) {
            if (c.toTray) error = u"\"%s\" is given twice.";
            c.toTray = true;
            continue;
        }
        // Verbs without options name the verb in their error, not the argument.
        if (!matches && !run) {
            error = u"%s takes no options.";
            subject = args[verbAt].text;
        } else if (matches && (value = OptionValue(a, u"/program:")))
            into = &c.program;
        else if (matches && (value = OptionValue(a, u"/title:")))
            into = &c.title;
        else
            error = u"Unknown option \"%s\".";
        // Whenever error is still null here, one of the branches set `into`, so the dereference
        // below has a target.
        if (error) break;
        // Empty values are refused before they are stored, so a non-empty field can only mean the
        // option was given before.
        if (!into->empty())  // values are never empty
            error = u"\"%s\" is given twice.";
        else if (value->empty())
            error = u"\"%s\" needs a value.";
        else if (value->size() > kMaxMatchText) {
            error = u"The value of %s is too long.";
            // Only the option's name is quoted, e.g. "The value of /title is too long."
            subject = a.substr(0, a.find(u':'));
        } else
            *into = std::move(*value);
    }
    if (!error) {
        // Errors about the command as a whole name the verb, e.g. "/hide needs /program:NAME,
        // /title:TEXT or both."
        subject = args[verbAt].text;
        if (matches && c.program.empty() && c.title.empty()) {
            error = u"%s needs /program:NAME, /title:TEXT or both.";
        } else if (run && (!program || args[program].text.empty())) {
            error = u"%s needs the program to start.";
        } else if (run) {
            // The program part is cut from the raw line at the program's start, so quoting and
            // spacing stay as typed. Only trailing spaces and control units are dropped.
            Text rest = commandLine.substr(args[program].start);
            while (!rest.empty() && rest.back() <= 32) rest.pop_back();
            parsed.runCommandLine = std::move(rest);
            parsed.runProgram = args[program].text;
        }
    }
    // Any error makes the whole line Bad, even though `command` may already be partly filled.
    if (error) {
        parsed.kind = ParsedCommandLine::Kind::Bad;
        parsed.error = FillIn(error, subject);
    }
    return parsed;
}

// Plain ASCII, widened when asked for: half the size in the program file.
constexpr char kUsage[] =
    "Usage: Oxmere.exe [/startMin | command]\r\n"
    "  /hide [/program:NAME] [/title:TEXT]  hide every matching window\r\n"
    "  /tray [/program:NAME] [/title:TEXT]  hide each to a tray icon of its own\r\n"
    "  /show [/program:NAME] [/title:TEXT]  show the matching windows Oxmere hid\r\n"
    "  /hideall                             hide all windows\r\n"
    "  /showall                             show all windows Oxmere hid\r\n"
    "  /list                                list windows: V or H, handle, program, title\r\n"
    "  /run [/tray] PROGRAM [ARGUMENTS...]  start PROGRAM and hide its first window\r\n"
    "  /exit                                end the running Oxmere\r\n"
    "  /?                                   show this text\r\n"
    "NAME: a program file (notepad.exe). TEXT: found anywhere in the title. Case is\r\n"
    "ignored; given both, both must match.\r\n"
    "Exit codes: 0 done, 1 nothing matched or no window appeared, 2 bad command line,\r\n"
    "3 Oxmere not reached.\r\n";

// end - 1 leaves out the array's terminating null; each ASCII char widens unchanged.
Text UsageText() { return Text(std::begin(kUsage), std::end(kUsage) - 1); }

std::vector<std::uint8_t> EncodeCommand(const Command& c) {
    std::vector<std::uint8_t> out;
    out.reserve(kCommandHeaderSize + 2 * (c.program.size() + c.title.size()));
    PutU32Le(out, kRecordVersion);
    PutU32Le(out, static_cast<std::uint32_t>(c.verb));
    PutU32Le(out, c.toTray ? kFlagToTray : 0);
    PutU32Le(out, c.reply);
    PutU32Le(out, c.processId);
    PutU32Le(out, static_cast<std::uint32_t>(c.program.size()));
    PutU32Le(out, static_cast<std::uint32_t>(c.title.size()));
    PutUtf16Le(out, c.program);
    PutUtf16Le(out, c.title);
    return out;
}

std::optional<Command> DecodeCommand(const std::uint8_t* data, std::size_t size) {
    // The size is checked before any field is read, which keeps every Field read inside the
    // record; the maximum is 28 + 4 * 1024 = 4124 bytes.
    if (!data || size < kCommandHeaderSize || size > kMaxCommandRecord) return std::nullopt;
    const ByteView record(data, size);
    if (Field(record, 0) != kRecordVersion) return std::nullopt;
    const std::uint32_t verb = Field(record, 1);
    const std::uint32_t flags = Field(record, 2);
    const std::uint32_t reply = Field(record, 3);
    const std::uint32_t pid = Field(record, 4);
    const std::uint32_t programLength = Field(record, 5);
    const std::uint32_t titleLength = Field(record, 6);
    // Each length is bounded before they are added, so nothing here can overflow.
    if (programLength > kMaxMatchText || titleLength > kMaxMatchText) return std::nullopt;
    // For program "notepad.exe" (11 units) and no title, the size must be exactly 28 + 22 = 50.
    if (size != kCommandHeaderSize + 2 * (std::size_t{programLength} + titleLength))
        return std::nullopt;
    // The range refuses None and also Help, which a command process never sends.
    if (verb < static_cast<std::uint32_t>(Verb::Hide) ||
        verb > static_cast<std::uint32_t>(Verb::Ping))
        return std::nullopt;

    Command c;
    c.verb = static_cast<Verb>(verb);
    const bool matches = c.verb == Verb::Hide || c.verb == Verb::Tray || c.verb == Verb::Show;
    const bool run = c.verb == Verb::Run;
    // Every field belongs to some verbs only; one set where it does not belong is malformed.
    if (flags & ~kFlagToTray) return std::nullopt;
    if (flags != 0 && !run) return std::nullopt;
    if ((programLength != 0 || titleLength != 0) != matches) return std::nullopt;
    if ((pid != 0) != run) return std::nullopt;
    if ((reply != 0) != (c.verb != Verb::Exit && c.verb != Verb::Ping)) return std::nullopt;

    auto program = GetText(record, kCommandHeaderSize, programLength);
    // The title starts right after the program's units, at 28 + 2 * programLength.
    auto title = GetText(record, kCommandHeaderSize + 2 * std::size_t{programLength}, titleLength);
    if (!program || !title) return std::nullopt;
    c.program = std::move(*program);
    c.title = std::move(*title);
    c.toTray = (flags & kFlagToTray) != 0;
    c.processId = pid;
    c.reply = reply;
    return c;
}

std::vector<std::uint8_t> EncodeReply(const Text& text) {
    std::vector<std::uint8_t> out;
    out.reserve(kReplyHeaderSize + 2 * text.size());
    PutU32Le(out, kRecordVersion);
    PutU32Le(out, static_cast<std::uint32_t>(text.size()));
    PutUtf16Le(out, text);
    return out;
}

std::optional<Text> DecodeReply(const std::uint8_t* data, std::size_t size) {
    // The upper bound comes before any field is read. The stated length must then account for
    // every byte, so a record with trailing bytes is refused.
    if (!data || size < kReplyHeaderSize || size > kReplyHeaderSize + 2 * kMaxReplyText)
        return std::nullopt;
    const ByteView record(data, size);
    if (Field(record, 0) != kRecordVersion) return std::nullopt;
    const std::uint32_t length = Field(record, 1);
    if (length > kMaxReplyText || size != kReplyHeaderSize + 2 * std::size_t{length})
        return std::nullopt;
    return GetText(record, kReplyHeaderSize, length);
}

namespace {
Text Named(const char16_t* prefix, std::uint32_t n) {
    Text digits;
    // Digits are produced lowest first and inserted at the front; the do-while makes 0 come out as
    // "0".
    do digits.insert(digits.begin(), static_cast<char16_t>(u'0' + n % 10));
    while (n /= 10);
    return prefix + digits;
}
}  // namespace

Text ReplyEventName(std::uint32_t processId) { return Named(u"Local\\Oxmere.Command.", processId); }
Text ReplyTextName(std::uint32_t processId) {
    return Named(u"Local\\Oxmere.CommandText.", processId);
}

std::uint64_t AnswerWaitLeft(std::uint64_t sent, std::uint64_t heard, std::uint64_t now) {
    // With sent = 1000, the deadline is 31000. A word heard at 25000 moves it to 55000, and a word
    // at 590000 would give 620000, but the cap holds it at 601000.
    const std::uint64_t until =
        std::min(std::max(sent, heard) + kAnswerIdleMs, sent + kAnswerCapMs);
    return now < until ? until - now : 0;
}

std::optional<int> ExitCodeOfAnswer(std::uint64_t answer) {
    // All bits above the low 16 must equal the tag, so 0x4F580002 gives 2, while 0 from a window
    // that dropped the record gives nothing.
    if ((answer & ~std::uint64_t{0xFFFF}) != kAnswerTag) return std::nullopt;
    const auto code = static_cast<int>(answer & 0xFFFF);
    // Codes above kExitNoInstance are refused, so the result is always one of the known exit
    // codes.
    if (code > kExitNoInstance) return std::nullopt;
    return code;
}

}  // namespace oxm::remote

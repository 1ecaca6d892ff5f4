#pragma once
// Commands typed on the program's command line, and the record that carries one to the
// running instance.
//
// A command process (Oxmere.exe /hide ..., started by a user or a script) does not become an
// instance: it hands the command to the running one by WM_COPYDATA to its main window and
// ends with the answer as its exit code. The record is plain bytes, little-endian:
//
//   u32 version (1), u32 verb, u32 flags, u32 reply, u32 process id,
//   u32 program length, u32 title length   (lengths in UTF-16 code units)
//   program text, title text               (UTF-16, no terminating nulls)
//
// The reply says where the instance answers besides the record's answer: for /run the command
// process's reply window; for every other verb but /exit and ping the command process's own
// id, whose reply event and text section (ReplyEventName, ReplyTextName) it made before
// sending. A command process then makes no window at all: its first window is most of what it
// costs to start (the display driver loads with it).
//
// The receiver trusts nothing in it: any process can send one. A record whose size is not
// exactly what its lengths say, whose version, verb or flags are unknown, or whose fields do
// not fit its verb is dropped and answered with 0, as any window answers a WM_COPYDATA it
// does not know.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/Types.h"

namespace oxm::remote {

// COPYDATASTRUCT::dwData of a command.
inline constexpr std::uint32_t kCommandRecordTag = 0x434D584F;  // "OXMC"
inline constexpr std::uint32_t kRecordVersion = 1;
inline constexpr std::size_t kCommandHeaderSize = 7 * 4;
inline constexpr std::size_t kReplyHeaderSize = 2 * 4;
// Longest program name and title text a command may carry; titles are read into 255 units.
inline constexpr std::size_t kMaxMatchText = 1024;
// The longest record the command line can make; a longer one is refused unread.
inline constexpr std::size_t kMaxCommandRecord = kCommandHeaderSize + 4 * kMaxMatchText;
// Longest text sent back: a few thousand windows' lines, in a record well under the 2 MiB
// that Wine cannot carry.
inline constexpr std::size_t kMaxReplyText = 1u << 19;

// The window class of /run's command process's hidden window, which hears that the program's
// window was hidden.
inline constexpr char16_t kReplyWindowClass[] = u"OxmereCommandReply";
// Posted to the reply window when /run's window has been hidden, lParam its handle; or with
// lParam 0 when the program and all it started ended without a window.
inline constexpr std::uint32_t kRunDoneMessage = 0x8000 + 0x4F;  // WM_APP + 0x4F
// How long /run waits for the program's first window.
inline constexpr std::uint32_t kRunWaitMs = 30000;
// The command process's reply event, set about once a second while the instance works on its
// command (hiding hundreds of windows, each bounded, can take longer than any one fixed wait),
// and the section /list's text is written to, as a reply record; both in the session's
// namespace, named after the command process.
Text ReplyEventName(std::uint32_t processId);
Text ReplyTextName(std::uint32_t processId);
inline constexpr std::size_t kReplyTextSize = kReplyHeaderSize + 2 * kMaxReplyText;
// A command process waits for its answer while the instance says it works on it, up to
// kAnswerIdleMs without a word, and never longer than kAnswerCapMs in all.
inline constexpr std::uint32_t kAnswerIdleMs = 30000;
inline constexpr std::uint32_t kAnswerCapMs = 600000;

// The instance's answer to a command it took: this tag with the exit code in the low bits.
// Anything else (0 from a window that dropped the record) means no instance was reached.
inline constexpr std::uint32_t kAnswerTag = 0x4F580000;

enum ExitCode : int {
    kExitDone = 0,     // at least one window acted on; /list, /exit, /?
    kExitNothing = 1,  // nothing matched, or /run's program showed no window
    kExitBadCommandLine = 2,
    kExitNoInstance = 3,
};

enum class Verb : std::uint32_t {
    None = 0,
    Hide = 1,
    Tray = 2,
    Show = 3,
    HideAll = 4,
    ShowAll = 5,
    List = 6,
    Run = 7,
    Exit = 8,
    Ping = 9,   // does the instance answer yet: sent while a started instance comes up
    Help = 10,  // /?: answered by the command process itself, never sent
};

inline constexpr std::uint32_t kFlagToTray = 1;  // /run /tray

struct Command {
    Verb verb = Verb::None;
    Text program;                 // /program: a program file's name
    Text title;                   // /title: text the title contains
    bool toTray = false;          // /run /tray
    std::uint32_t processId = 0;  // /run: the process the command process started
    std::uint32_t reply = 0;      // /run: the reply window; else the command process's id
    friend bool operator==(const Command&, const Command&) = default;
};

struct ParsedCommandLine {
    enum class Kind {
        NotACommand,  // the program starts (or ends as a second instance) as it always has
        Command,
        Bad,  // a mistyped command, or options that make no sense: usage, exit code 2
    };
    Kind kind = Kind::NotACommand;
    Command command;
    // /run: the program and its arguments exactly as typed, for CreateProcess, and the
    // program's argument alone.
    Text runCommandLine;
    Text runProgram;
    // Bad: what is wrong, one line.
    Text error;
};

// Reads a whole command line (argument 0 is the program itself). Arguments are split as the
// program has always split them (ui/CommandLine.h). "/startMin" keeps its meaning, and a first
// argument that starts with neither "/" nor "-" is not a command; any other first argument
// makes a command, or a bad command line. Command words are compared ignoring case.
ParsedCommandLine ParseCommandLine(const Text& commandLine);

// The usage text, lines ended by CR LF.
Text UsageText();
// The pattern with its "%s" replaced by the value.
Text FillIn(const char16_t* pattern, const Text& value);

std::vector<std::uint8_t> EncodeCommand(const Command& command);
std::optional<Command> DecodeCommand(const std::uint8_t* data, std::size_t size);
std::vector<std::uint8_t> EncodeReply(const Text& text);
std::optional<Text> DecodeReply(const std::uint8_t* data, std::size_t size);

// How many milliseconds a command sent at `sent`, last told at `heard` that the instance works
// on it, is still waited for at `now`; 0 when it is time to give up.
std::uint64_t AnswerWaitLeft(std::uint64_t sent, std::uint64_t heard, std::uint64_t now);

inline std::uint32_t Answer(int exitCode) {
    return kAnswerTag | static_cast<std::uint32_t>(exitCode);
}
// The exit code an answer carries, or nothing when it is not an instance's answer.
std::optional<int> ExitCodeOfAnswer(std::uint64_t answer);

}  // namespace oxm::remote

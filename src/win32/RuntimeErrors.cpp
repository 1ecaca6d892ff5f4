// Linked into every Windows program of the project, the tests included, so that they all run
// the C++ runtime that Oxmere.exe ships with. It replaces two parts of libstdc++ that would
// otherwise make up a large part of the program's file (what each saves is measured in
// docs/benchmarks.md, "The C++ runtime's share").
#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <typeinfo>

#if defined(__GLIBCXX__)

// The library's default handler for an exception nobody caught prints the exception's
// demangled type, which links the whole demangler. This one prints what() instead and ends
// the same way. Oxmere.exe installs its own handler at start (ui/win32/FatalError.h); the
// test programs keep this one.
namespace __gnu_cxx {
void __verbose_terminate_handler() {
    std::fputs("terminate called", stderr);
    if (std::exception_ptr e = std::current_exception()) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& err) {
            std::fputs(" after throwing an exception: ", stderr);
            std::fputs(err.what(), stderr);
        } catch (...) {
            std::fputs(" after throwing an exception", stderr);
        }
    }
    std::fputs("\n", stderr);
    std::abort();
}
}  // namespace __gnu_cxx

// The containers and strings report a broken limit (a length beyond max_size(), an index out
// of range in at()) through these. The library's own versions throw std::length_error,
// std::out_of_range and their kin, whose reference-counted message strings link the library's
// narrow, wide and copy-on-write string code (about 57 KiB) into a program that uses none of it.
//
// What changes: the errors that the library reports as std::logic_error or std::runtime_error
// and their subtypes are thrown here as RuntimeLimit, derived from std::exception only. A
// handler for std::exception (the application object's error box) sees them; a handler for
// std::logic_error, std::length_error, std::runtime_error and the rest would no longer see
// them, so no code may have one (scripts/test.sh checks). The std::bad_* errors are thrown as
// the library throws them.
//
// What the user reads: the library's text names its own internals ("vector::_M_range_check:
// __n (which is 5) >= this->size() (which is 2)"), which says nothing to a user. A broken limit
// is a fault of the program, so the box says so in the program's words, and the library's
// text, its values written in, goes to the debugger's output, where a developer looks.
namespace {
class RuntimeLimit : public std::exception {
  public:
    const char* what() const noexcept override { return "An internal error"; }
};

// The library's formats use %zu, %s and %% only. A text too long for the buffer is cut.
void ReportToDebugger(const char* format, va_list* args) {
    char text[256];
    std::size_t n = 0;
    auto put = [&](char c) {
        if (n + 2 < sizeof text) text[n++] = c;
    };
    for (const char* p = format; *p; ++p) {
        if (args && p[0] == '%' && p[1] == 'z' && p[2] == 'u') {
            char digits[24];
            int count = 0;
            for (std::size_t v = va_arg(*args, std::size_t);; v /= 10) {
                digits[count++] = static_cast<char>('0' + v % 10);
                if (v < 10) break;
            }
            while (count) put(digits[--count]);
            p += 2;
        } else if (args && p[0] == '%' && p[1] == 's') {
            for (const char* s = va_arg(*args, const char*); s && *s; ++s) put(*s);
            ++p;
        } else {
            if (args && p[0] == '%' && p[1] == '%') ++p;
            put(*p);
        }
    }
    text[n++] = '\n';
    text[n] = '\0';
    OutputDebugStringA(text);
}

[[noreturn]] void ThrowLimit(const char* text) {
    ReportToDebugger(text, nullptr);
    throw RuntimeLimit();
}
}  // namespace

namespace std {
void __throw_bad_exception() { throw bad_exception(); }
void __throw_bad_alloc() { throw bad_alloc(); }
void __throw_bad_array_new_length() { throw bad_array_new_length(); }
void __throw_bad_cast() { throw bad_cast(); }
void __throw_bad_typeid() { throw bad_typeid(); }
void __throw_logic_error(const char* s) { ThrowLimit(s); }
void __throw_domain_error(const char* s) { ThrowLimit(s); }
void __throw_invalid_argument(const char* s) { ThrowLimit(s); }
void __throw_length_error(const char* s) { ThrowLimit(s); }
void __throw_out_of_range(const char* s) { ThrowLimit(s); }
void __throw_out_of_range_fmt(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    ReportToDebugger(fmt, &args);
    va_end(args);
    throw RuntimeLimit();
}
void __throw_runtime_error(const char* s) { ThrowLimit(s); }
void __throw_range_error(const char* s) { ThrowLimit(s); }
void __throw_overflow_error(const char* s) { ThrowLimit(s); }
void __throw_underflow_error(const char* s) { ThrowLimit(s); }
}  // namespace std

#endif

// Linked into every Windows program of the project, the tests included, so that they all run
// the C++ runtime that Oxmere.exe ships with. It replaces two parts of libstdc++ that would
// otherwise make up a large part of the program's file (measured with GCC 12, win32 thread
// model, MinSizeRel, when Oxmere.exe was 235,008 bytes with both: 293,888 without the
// std::__throw_* functions below, 307,200 without the terminate handler).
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
// handler for std::exception (the application object's error box) sees them with the
// library's text, as before; a handler for std::logic_error, std::length_error,
// std::runtime_error and the rest would no longer see them, so no code may have one
// (scripts/test.sh checks). __throw_out_of_range_fmt keeps its format unexpanded, the
// "%zu"s included. The std::bad_* errors are thrown as the library throws them.
namespace {
class RuntimeLimit : public std::exception {
  public:
    explicit RuntimeLimit(const char* what) : what_(what) {}
    const char* what() const noexcept override { return what_; }

  private:
    const char* what_;
};
}  // namespace

namespace std {
void __throw_bad_exception() { throw bad_exception(); }
void __throw_bad_alloc() { throw bad_alloc(); }
void __throw_bad_array_new_length() { throw bad_array_new_length(); }
void __throw_bad_cast() { throw bad_cast(); }
void __throw_bad_typeid() { throw bad_typeid(); }
void __throw_logic_error(const char* s) { throw RuntimeLimit(s); }
void __throw_domain_error(const char* s) { throw RuntimeLimit(s); }
void __throw_invalid_argument(const char* s) { throw RuntimeLimit(s); }
void __throw_length_error(const char* s) { throw RuntimeLimit(s); }
void __throw_out_of_range(const char* s) { throw RuntimeLimit(s); }
void __throw_out_of_range_fmt(const char* fmt, ...) { throw RuntimeLimit(fmt); }
void __throw_runtime_error(const char* s) { throw RuntimeLimit(s); }
void __throw_range_error(const char* s) { throw RuntimeLimit(s); }
void __throw_overflow_error(const char* s) { throw RuntimeLimit(s); }
void __throw_underflow_error(const char* s) { throw RuntimeLimit(s); }
}  // namespace std

#endif

#pragma once
// Errors are exceptions carrying the message text the program defines; the application
// object shows them in its error box.
#include <exception>

#include "platform/Types.h"

namespace oxm {

class AppError : public std::exception {
  public:
    explicit AppError(Text message) : message_(std::move(message)) {}
    const Text& Message() const noexcept { return message_; }
    const char* what() const noexcept override { return "Oxmere error"; }

  private:
    Text message_;
};

// "%s" in a message text replaced by the given value name.
inline Text FormatMessageText(const Text& pattern, const Text& value) {
    Text out = pattern;
    auto pos = out.find(u"%s");
    if (pos != Text::npos) out.replace(pos, 2, value);
    return out;
}

}  // namespace oxm

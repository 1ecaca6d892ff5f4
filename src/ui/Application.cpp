/*
 * Implements the single application object: calls that need the screen go to Peer, and do nothing
 * or answer 0 while Peer is null. The static helpers build the title and the error-box texts, with
 * ExceptionMessage feeding ErrorBoxText for both the recoverable and the fatal box.
 */
#include "ui/Application.h"

#include "platform/Error.h"
#include "platform/Platform.h"

namespace oxm::ui {

TApplication& Application() {
    // Built on the first call; a function-local static is initialised once, even with threads, so
    // every caller shares this object.
    static TApplication app;
    return app;
}

void TApplication::Run() {
    if (Peer) Peer->RunLoop(ShowMainForm);
}

void TApplication::Terminate() {
    // Set even without a peer, so Terminated() reports the request either way.
    terminated_ = true;
    if (Peer) Peer->PostQuit();
}

WinHandle TApplication::Handle() const { return Peer ? Peer->ApplicationWindow() : 0; }

int TApplication::MessageBox(const Text& text, const Text& caption, std::uint32_t flags) {
    return Peer ? Peer->ShowMessageBox(text, caption, flags) : 0;
}

void TApplication::MessageDlgWarning(const Text& text) {
    if (Peer) Peer->ShowWarningDialog(text);
}

// Example: C:\Tools\MyApp.Setup.exe is cut to "MyApp" at its first dot, then becomes "Myapp".
Text TApplication::TitleFromProgramPath(const Text& path) {
    auto slash = path.find_last_of(u"\\/:");
    Text name = slash == Text::npos ? path : path.substr(slash + 1);
    if (auto dot = name.find(u'.'); dot != Text::npos) name.resize(dot);
    // The first character stays as it is, a pair of surrogates being one character.
    const std::size_t first = name.size() > 1 && name[0] >= 0xD800 && name[0] <= 0xDBFF ? 2 : 1;
    if (name.size() <= first) return name;
    Text rest = name.substr(first);
    if (IKeyboardLayout* locale = Sys().keyboard) {
        rest = locale->LowerCase(rest);
    } else {
        for (char16_t& c : rest)
            if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    }
    return name.substr(0, first) + rest;
}

Text TApplication::ErrorBoxText(const Text& message) {
    // "Disk full" becomes "Disk full.", while "Done!" stays as it is, because the code of '!' is
    // below that of '.'.
    if (!message.empty() && message.back() > u'.') return message + u".";
    return message;
}

Text TApplication::ExceptionMessage(std::exception_ptr e) {
    Text message;
    try {
        std::rethrow_exception(e);
    } catch (const AppError& err) {
        message = err.Message();
    } catch (const std::exception& err) {
        // Each byte becomes the character with the same code (0 to 255), so ASCII text reads as
        // written.
        for (const char* p = err.what(); *p; ++p) message.push_back(static_cast<unsigned char>(*p));
    } catch (...) {
        message = u"Unknown error";
    }
    return message;
}

Text TApplication::FatalErrorText(std::exception_ptr e) {
    const Text what = e ? ErrorBoxText(ExceptionMessage(e)) : Text(u"An internal error.");
    return what + u"\n\nThe program has to close.";
}

void TApplication::HandleException(std::exception_ptr e) {
    MessageBox(ErrorBoxText(ExceptionMessage(e)), Title, kMB_OK | kMB_ICONERROR);
}

}  // namespace oxm::ui

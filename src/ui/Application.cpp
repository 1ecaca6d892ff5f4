#include "ui/Application.h"

#include "platform/Error.h"

namespace oxm::ui {

TApplication& Application() {
    static TApplication app;
    return app;
}

void TApplication::Run() {
    if (Peer) Peer->RunLoop(ShowMainForm);
}

void TApplication::Terminate() {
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

Text TApplication::TitleFromProgramPath(const Text& path) {
    auto slash = path.find_last_of(u"\\/:");
    Text name = slash == Text::npos ? path : path.substr(slash + 1);
    if (auto dot = name.find(u'.'); dot != Text::npos) name.resize(dot);
    for (std::size_t i = 1; i < name.size(); ++i)
        if (name[i] >= u'A' && name[i] <= u'Z') name[i] = static_cast<char16_t>(name[i] + 32);
    return name;
}

Text TApplication::ErrorBoxText(const Text& message) {
    if (!message.empty() && message.back() > u'.') return message + u".";
    return message;
}

void TApplication::HandleException(std::exception_ptr e) {
    Text message;
    try {
        std::rethrow_exception(e);
    } catch (const AppError& err) {
        message = err.Message();
    } catch (const std::exception& err) {
        for (const char* p = err.what(); *p; ++p) message.push_back(static_cast<unsigned char>(*p));
    } catch (...) {
        message = u"Unknown error";
    }
    MessageBox(ErrorBoxText(message), Title, kMB_OK | kMB_ICONERROR);
}

}  // namespace oxm::ui

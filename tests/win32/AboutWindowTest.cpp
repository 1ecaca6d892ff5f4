/*
 * Exercises the Win32 About box that ShowAboutBox opens: its caption, owner, modality, size,
 * centring, ways of closing with their results, the icon-drag animation, and link hover and click.
 * ShowAboutBox blocks in its own message loop, so each test gives RunBox a script. A thread timer
 * then runs the script against the open box on every tick, and the script reaches the TFrmAbout
 * model through AboutModelOf and sends mouse and key messages straight to the box. g_driver is the
 * one state shared between RunBox and DriverTick, and it is set only while a box runs. Screenshots
 * go to BMP files in the working folder.
 */
#include "forms/win32/AboutWindow.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "forms/AboutForm.h"
#include "platform/Platform.h"
#include "platform/win32/Convert.h"
#include "support/Win32TestSupport.h"

namespace oxm::win32 {
namespace {

// ShowAboutBox runs its own loop on this thread, so the test acts from a 10 ms thread timer
// that the box's loop dispatches. The script is called with the open box until it answers
// true; a box still open after 30 s is closed so a fault cannot hang the run.
struct Driver {
    // Called on each tick until it returns true. A script that spans several ticks keeps its own
    // stage between calls.
    std::function<bool(HWND)> script;
    bool done = false;
    bool timedOut = false;
    ULONGLONG deadline = 0;
};
// Points at RunBox's local Driver only for as long as ShowAboutBox runs.
Driver* g_driver = nullptr;

// Walks the top-level windows of the About class, each search resuming after the previous match.
// Boxes owned by other threads are skipped.
HWND FindBox() {
    HWND w = nullptr;
    while ((w = FindWindowExW(nullptr, w, kAboutClassName, nullptr)) != nullptr)
        if (GetWindowThreadProcessId(w, nullptr) == GetCurrentThreadId()) return w;
    return nullptr;
}

// Does nothing before the box exists and after it is gone. Once the script is done it is not
// called again, and the deadline is checked only while it is unfinished. WM_CLOSE is posted so
// that the box's own loop ends it.
void CALLBACK DriverTick(HWND, UINT, UINT_PTR, DWORD) {
    Driver& d = *g_driver;
    HWND box = FindBox();
    if (!box) return;
    if (!d.done) d.done = d.script(box);
    if (!d.done && GetTickCount64() > d.deadline) {
        d.done = d.timedOut = true;
        PostMessageW(box, WM_CLOSE, 0, 0);
    }
}

int RunBox(HWND owner, HWND app, std::function<bool(HWND)> script, bool* timedOut) {
    Driver d;
    d.script = std::move(script);
    d.deadline = GetTickCount64() + 30000;
    g_driver = &d;
    // A timer without a window is dispatched by any message loop on this thread, including the one
    // inside ShowAboutBox.
    const UINT_PTR timer = SetTimer(nullptr, 0, 10, DriverTick);
    const int result = ShowAboutBox(owner, app);
    // The timer is killed before g_driver is cleared, because DriverTick dereferences g_driver
    // without checking it.
    KillTimer(nullptr, timer);
    g_driver = nullptr;
    *timedOut = d.timedOut;
    return result;
}

// Client point of a rectangle's centre given in the model's design pixels.
POINT Centre(HWND box, const ui::TControl& c, const ui::TControl& panel) {
    // Model positions are design pixels at 96 dpi and relative to the panel. The panel offset is
    // added, then the sum is scaled; for example, x = 100 at 144 dpi gives 150.
    const UINT dpi = GetDpiForWindow(box);
    const int x = panel.Left() + c.Left() + c.Width() / 2;
    const int y = panel.Top() + c.Top() + c.Height() / 2;
    return {MulDiv(x, dpi, 96), MulDiv(y, dpi, 96)};
}

// The box has only one child, as the first test checks, so the first Button found is OK.
HWND Button(HWND box) { return FindWindowExW(box, nullptr, L"Button", nullptr); }

RECT ClientRectOf(HWND box, HWND child) {
    RECT r;
    GetWindowRect(child, &r);
    // Maps the RECT as two POINTs from screen into box client coordinates.
    MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

void Mouse(HWND box, UINT msg, POINT p) {
    // Button messages carry MK_LBUTTON and moves carry no flags. SendMessageW runs the handler
    // before returning, so checks can follow at once.
    SendMessageW(box, msg, msg == WM_MOUSEMOVE ? 0 : MK_LBUTTON, MAKELPARAM(p.x, p.y));
}

// The window as it is on screen, written as a 24-bit BMP.
bool SaveScreenshot(HWND box, const std::string& path) {
    // BitBlt copies what is on screen, so the box is painted first.
    RedrawWindow(box, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
    RECT r;
    GetWindowRect(box, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = w;
    // A positive height gives a bottom-up DIB, the layout a BMP file stores, so the bits are
    // written unchanged.
    bi.bmiHeader.biHeight = h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(mem, bmp);
    BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
    GdiFlush();
    // Rows are padded to 4 bytes; for example, w = 101 gives 303 bytes, padded to 304.
    const int stride = ((w * 3 + 3) / 4) * 4;
    BITMAPFILEHEADER fh{};
    fh.bfType = 0x4D42;
    // At 24 bits there is no palette, so the pixels follow the two headers directly.
    fh.bfOffBits = sizeof(fh) + sizeof(bi.bmiHeader);
    fh.bfSize = fh.bfOffBits + static_cast<DWORD>(stride * h);
    bool ok = false;
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        ok = std::fwrite(&fh, sizeof(fh), 1, f) == 1 &&
             std::fwrite(&bi.bmiHeader, sizeof(bi.bmiHeader), 1, f) == 1 &&
             std::fwrite(bits, static_cast<std::size_t>(stride * h), 1, f) == 1;
        std::fclose(f);
    }
    // The old object is put back before the bitmap is deleted, since a selected bitmap cannot be
    // deleted.
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    return ok;
}

class AboutBoxWin32Test : public ::testing::Test {
  protected:
    void SetUp() override {
        // The owner is a shown normal window. app is a zero-size popup passed to the box as the
        // application window.
        owner = test::MakeScratchWindow(L"owner", WS_OVERLAPPEDWINDOW, 10, 10, 200, 100);
        app = test::MakeScratchWindow(L"application", WS_POPUP, 0, 0, 0, 0);
        ASSERT_TRUE(owner && app);
        ShowWindow(owner, SW_SHOWNORMAL);
    }
    void TearDown() override {
        DestroyWindow(owner);
        DestroyWindow(app);
    }
    HWND owner = nullptr;
    HWND app = nullptr;
};

TEST_F(AboutBoxWin32Test, OpensModalCentredAndClosesWithEnterEscAndCloseButton) {
    struct Case {
        const char* how;
        std::function<void(HWND)> close;
        int result;
    };
    const Case cases[] = {
        {"Enter", [](HWND) { PostMessageW(GetFocus(), WM_KEYDOWN, VK_RETURN, 1); }, IDOK},
        {"Esc", [](HWND) { PostMessageW(GetFocus(), WM_KEYDOWN, VK_ESCAPE, 1); }, IDOK},
        {"close button", [](HWND box) { PostMessageW(box, WM_SYSCOMMAND, SC_CLOSE, 0); }, IDCANCEL},
        {"OK button", [](HWND box) { SendMessageW(Button(box), BM_CLICK, 0, 0); }, IDOK},
    };
    std::vector<HWND> seen;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        bool timedOut = false;
        const int result = RunBox(
            owner, app,
            [&](HWND box) {
                seen.push_back(box);
                const UINT dpi = GetDpiForWindow(box);
                wchar_t caption[64] = {};
                GetWindowTextW(box, caption, 64);
                EXPECT_STREQ(caption, L"About Qualdrex Pallion");
                EXPECT_EQ(GetWindow(box, GW_OWNER), owner);
                EXPECT_FALSE(IsWindowEnabled(owner)) << "the box is modal";
                EXPECT_TRUE(IsWindowVisible(box));
                const LONG_PTR style = GetWindowLongPtrW(box, GWL_STYLE);
                EXPECT_FALSE(style & WS_THICKFRAME);
                EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
                RECT client;
                GetClientRect(box, &client);
                // The client area of 342 by 211 design pixels is scaled by the box's dpi.
                EXPECT_EQ(client.right, MulDiv(342, dpi, 96));
                EXPECT_EQ(client.bottom, MulDiv(211, dpi, 96));
                RECT wr;
                GetWindowRect(box, &wr);
                // A tolerance of 1 pixel allows for the integer halving of odd sizes.
                EXPECT_LE(std::abs((wr.left + wr.right) / 2 - GetSystemMetrics(SM_CXSCREEN) / 2),
                          1);
                EXPECT_LE(std::abs((wr.top + wr.bottom) / 2 - GetSystemMetrics(SM_CYSCREEN) / 2),
                          1);
                // The OK button is the one control and holds the focus.
                HWND button = Button(box);
                EXPECT_EQ(GetFocus(), button);
                EXPECT_EQ(FindWindowExW(box, button, nullptr, nullptr), nullptr);
                EXPECT_TRUE(GetWindowLongPtrW(button, GWL_STYLE) & BS_DEFPUSHBUTTON);
                const RECT br = ClientRectOf(box, button);
                // The two design offsets are summed and scaled once, so rounding matches the box's
                // own layout.
                EXPECT_EQ(br.left, MulDiv(8 + 243, dpi, 96));
                EXPECT_EQ(br.top, MulDiv(10 + 9, dpi, 96));
                TFrmAbout* model = AboutModelOf(box);
                EXPECT_NE(model, nullptr);
                if (model) {
                    EXPECT_EQ(model->Handle, FromHwnd(box));
                    EXPECT_EQ(model->ApplicationHandle, FromHwnd(app));
                    EXPECT_EQ(model->lblProductName.Caption(), Text(u"Qualdrex Pallion"));
                }
                c.close(box);
                return true;
            },
            &timedOut);
        EXPECT_FALSE(timedOut);
        EXPECT_EQ(result, c.result);
        EXPECT_TRUE(IsWindowEnabled(owner));
        // Closing destroys the box and re-enables the owner.
        EXPECT_EQ(FindBox(), nullptr) << "the box is destroyed on closing";
    }
    ASSERT_EQ(seen.size(), std::size(cases));
    // AboutModelOf gives null for a window that is not a box.
    EXPECT_EQ(AboutModelOf(owner), nullptr);
}

TEST_F(AboutBoxWin32Test, DraggingTheIconOntoOkStartsTheDance) {
    // The screenshots land in the working folder.
    const std::string dir = ".";  // the build folder when run by ctest
    int stage = 0;
    RECT buttonAtRest{};
    bool timedOut = false;
    const int result = RunBox(
        owner, app,
        [&](HWND box) {
            TFrmAbout& m = *AboutModelOf(box);
            HWND button = Button(box);
            const POINT icon = Centre(box, m.ProgramIcon, m.Panel1);
            const POINT label = Centre(box, m.lblCopyright, m.Panel1);
            // Stage 0 does the synchronous drag checks. Stage 1 waits for a tick to move the
            // button. The last stage waits for Tag 2 with the button back in place, then closes
            // with Enter.
            switch (stage) {
                case 0: {
                    buttonAtRest = ClientRectOf(box, button);
                    const RECT br = buttonAtRest;
                    const POINT ok{(br.left + br.right) / 2, (br.top + br.bottom) / 2};
                    EXPECT_TRUE(SaveScreenshot(box, dir + "/about-still.bmp"));
                    // Before the double click the icon cannot be dragged.
                    Mouse(box, WM_LBUTTONDOWN, icon);
                    Mouse(box, WM_MOUSEMOVE, ok);
                    Mouse(box, WM_LBUTTONUP, ok);
                    EXPECT_FALSE(m.TimerActive());
                    // Armed, but dropped on a label: refused.
                    Mouse(box, WM_LBUTTONDOWN, icon);
                    Mouse(box, WM_LBUTTONUP, icon);
                    // The double click arms the drag by switching the icon to Automatic.
                    Mouse(box, WM_LBUTTONDBLCLK, icon);
                    Mouse(box, WM_LBUTTONUP, icon);
                    EXPECT_EQ(m.ProgramIcon.DragMode, TDragMode::Automatic);
                    Mouse(box, WM_LBUTTONDOWN, icon);
                    Mouse(box, WM_MOUSEMOVE, label);
                    Mouse(box, WM_LBUTTONUP, label);
                    EXPECT_FALSE(m.TimerActive());
                    // imgEggs is 1 wide while idle and becomes 86 wide at left 235 once the dance
                    // starts.
                    EXPECT_EQ(m.imgEggs.Width(), 1);
                    // On the button: the dance starts.
                    Mouse(box, WM_LBUTTONDOWN, icon);
                    Mouse(box, WM_MOUSEMOVE, ok);
                    Mouse(box, WM_LBUTTONUP, ok);
                    EXPECT_TRUE(m.TimerActive());
                    EXPECT_EQ(m.imgEggs.Width(), 86);
                    EXPECT_EQ(m.imgEggs.Left(), 235);
                    stage = 1;
                    return false;
                }
                case 1: {
                    // Wait for the first tick to move the real button down.
                    const RECT now = ClientRectOf(box, button);
                    // The expected shift is the difference of two scaled values, so it rounds like
                    // the layout does.
                    if (now.top == buttonAtRest.top) return false;
                    EXPECT_EQ(now.top - buttonAtRest.top, MulDiv(11, GetDpiForWindow(box), 96) -
                                                              MulDiv(9, GetDpiForWindow(box), 96));
                    EXPECT_TRUE(SaveScreenshot(box, dir + "/about-dancing.bmp"));
                    stage = 2;
                    return false;
                }
                default:
                    // Ticks go on while the box is open; Enter still closes it.
                    if (m.Timer1.Tag != 2 || ClientRectOf(box, button).top != buttonAtRest.top)
                        return false;
                    PostMessageW(GetFocus(), WM_KEYDOWN, VK_RETURN, 1);
                    return true;
            }
        },
        &timedOut);
    EXPECT_FALSE(timedOut) << "stage " << stage;
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(FindBox(), nullptr);

    // The next box starts still.
    bool still = false;
    // A second box must start reset: timer off, drag Manual, imgEggs 1 wide and Tag 2.
    RunBox(
        owner, app,
        [&](HWND box) {
            TFrmAbout& m = *AboutModelOf(box);
            still = !m.TimerActive() && m.ProgramIcon.DragMode == TDragMode::Manual &&
                    m.imgEggs.Width() == 1 && m.Timer1.Tag == 2;
            PostMessageW(box, WM_CLOSE, 0, 0);
            return true;
        },
        &timedOut);
    EXPECT_TRUE(still);
}

// Records each Execute call and returns a fixed value, so links can be clicked without opening
// anything.
struct RecordingShell : IShell {
    struct Call {
        WinHandle owner;
        Text verb, file;
        int show;
    };
    std::vector<Call> calls;
    std::intptr_t Execute(WinHandle owner, const Text& verb, const Text& file, const Text&,
                          const Text&, int show) override {
        calls.push_back({owner, verb, file, show});
        return 42;
    }
};

TEST_F(AboutBoxWin32Test, LinksTurnRedUnderTheMouseAndOpenWithTheirOwners) {
    RecordingShell shell;
    // The platform is swapped so that the links reach RecordingShell, and it is restored after the
    // box closes.
    const Platform saved = Sys();
    Platform p = saved;
    p.shell = &shell;
    SetPlatform(p);
    bool timedOut = false;
    RunBox(
        owner, app,
        [&](HWND box) {
            TFrmAbout& m = *AboutModelOf(box);
            const POINT web = Centre(box, m.lblAppWebsite, m.Panel1);
            POINT mail = Centre(box, m.lblAppSupport, m.Panel1);
            // The mail point is 5 design pixels inside the label's left edge instead of at its
            // centre.
            mail.x = MulDiv(m.Panel1.Left() + m.lblAppSupport.Left() + 5, GetDpiForWindow(box), 96);
            const POINT away = Centre(box, m.lblCopyright, m.Panel1);
            Mouse(box, WM_MOUSEMOVE, web);
            EXPECT_EQ(m.lblAppWebsite.Font.Color, clRed);
            Mouse(box, WM_MOUSEMOVE, mail);
            EXPECT_EQ(m.lblAppWebsite.Font.Color, clBlue);
            EXPECT_EQ(m.lblAppSupport.Font.Color, clRed);
            Mouse(box, WM_MOUSEMOVE, away);
            EXPECT_EQ(m.lblAppSupport.Font.Color, clBlue);
            Mouse(box, WM_MOUSEMOVE, web);
            // A mouse leave alone puts the hovered link back to blue.
            SendMessageW(box, WM_MOUSELEAVE, 0, 0);
            EXPECT_EQ(m.lblAppWebsite.Font.Color, clBlue);
            // A press that ends off the label is no click.
            Mouse(box, WM_LBUTTONDOWN, web);
            Mouse(box, WM_LBUTTONUP, away);
            EXPECT_TRUE(shell.calls.empty());
            Mouse(box, WM_LBUTTONDOWN, web);
            Mouse(box, WM_LBUTTONUP, web);
            Mouse(box, WM_LBUTTONDOWN, mail);
            Mouse(box, WM_LBUTTONUP, mail);
            // Mouse capture is released after each click.
            EXPECT_EQ(GetCapture(), nullptr);
            EXPECT_EQ(shell.calls.size(), 2u);
            if (shell.calls.size() == 2) {
                // The website opens with the box as owner, verb Open and SW_SHOWNORMAL. The
                // support link is owned by the application window and opens a mailto: address.
                EXPECT_EQ(shell.calls[0].owner, FromHwnd(box));
                EXPECT_EQ(shell.calls[0].verb, Text(u"Open"));
                EXPECT_EQ(shell.calls[0].show, SW_SHOWNORMAL);
                EXPECT_EQ(shell.calls[1].owner, FromHwnd(app));
                EXPECT_EQ(shell.calls[1].file.rfind(u"mailto:", 0), 0u);
            }
            PostMessageW(box, WM_CLOSE, 0, 0);
            return true;
        },
        &timedOut);
    SetPlatform(saved);
    EXPECT_FALSE(timedOut);
}

}  // namespace
}  // namespace oxm::win32

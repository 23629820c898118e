// Pictures the X server reads from the program's memory, shown in a real X server: the test
// starts Xvfb (skipped where there is none) and runs its checks in a copy of this program on
// that display, with SDL's X11 driver.
#include "platform/display/ScreenPresenter.h"
#include "platform/display/SharedPicture.h"
#include "platform/window/Window.h"

// Before the X headers, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

using Platform::PixelLayout;
using Platform::PresentRoute;
using Platform::ScreenArea;
using Platform::ScreenPresenter;
using Platform::SharedPicture;
using Platform::Surface;
using Platform::SurfaceLock;
using Platform::SurfaceResult;

namespace {

constexpr const char* kChildVariable = "ZORVA_SHARED_PICTURE_CHILD";

// The window's pixel at (x, y) as the server holds it.
uint32_t InWindow(Platform::Window& window, int x, int y)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window.Handle(), &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
        return 0xDEADBEEF;
    XImage* image = XGetImage(info.info.x11.display, info.info.x11.window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr)
        return 0xDEADBEEF;
    const uint32_t pixel = uint32_t(XGetPixel(image, 0, 0)) & 0x00FFFFFF;
    XDestroyImage(image);
    return pixel;
}

uint32_t Pattern(int x, int y)
{
    return uint32_t(x * 4) << 16 | uint32_t(y * 5) << 8 | uint32_t((x + y) & 0xFF);
}

void Fill(Surface& surface, uint32_t (*colour)(int, int))
{
    SurfaceLock lock;
    ASSERT_EQ(surface.Lock(lock), SurfaceResult::Ok);
    for (int y = 0; y < lock.height; ++y)
        for (int x = 0; x < lock.width; ++x)
            reinterpret_cast<uint32_t*>(lock.pixels + y * lock.pitch)[x] = colour(x, y);
    surface.Unlock();
}

// A shown 64 x 48 window on the display the parent started, its presenter and the surface
// the server reads.
struct SharedWindow {
    std::unique_ptr<Platform::Window> window;
    ScreenPresenter presenter;
    std::shared_ptr<Surface> surface;

    // Opens it and shows a first frame. False where it could not be opened or shown (a
    // failure), or where the renderer draws on a graphics card (a skip).
    bool Open()
    {
        OpenOrFail();
        if (!::testing::Test::HasFatalFailure() && !::testing::Test::IsSkipped())
            PresentPattern();
        return !::testing::Test::HasFailure() && !::testing::Test::IsSkipped();
    }

private:
    // The whole picture, put by the server from the surface's memory. The present returns
    // before the server reads; drawing into the surface at once waits until it has read,
    // so the window shows the picture as it was presented.
    void PresentPattern()
    {
        std::string error;
        Fill(*surface, Pattern);
        ASSERT_TRUE(presenter.Present(surface->Pixels(), surface->Pitch(), error)) << error;
        Fill(*surface, [](int, int) { return 0x00FFFFFFu; });
        for (const auto& [x, y] :
             {std::pair{0, 0}, std::pair{63, 0}, std::pair{0, 47}, std::pair{63, 47}, std::pair{30, 20}})
            EXPECT_EQ(InWindow(*window, x, y), Pattern(x, y)) << x << "," << y;
    }

    void OpenOrFail()
    {
        std::string error;
        ASSERT_TRUE(Platform::Window::InitVideo(error)) << error;
        ASSERT_STREQ(SDL_GetCurrentVideoDriver(), "x11");
        window = Platform::Window::CreateFramed("shared", 0, 0, 64, 48, false, error);
        ASSERT_NE(window, nullptr) << error;
        window->Show(true);
        // Shown once the server has mapped it: only then can its pixels be read.
        for (int i = 0; i < 200 && (SDL_GetWindowFlags(window->Handle()) & SDL_WINDOW_SHOWN) == 0; ++i) {
            SDL_PumpEvents();
            SDL_Delay(5);
        }
        SDL_Delay(50);
        SDL_PumpEvents();
        ASSERT_TRUE(presenter.Init(*window, 64, 48, PixelLayout::Xrgb8888, error)) << error;
        if (presenter.Route() != PresentRoute::WindowSurface)
            GTEST_SKIP() << "the X server's renderer draws on a graphics card";
        surface = presenter.CreateShownSurface(error);
        ASSERT_NE(surface, nullptr) << error;
        ASSERT_NE(presenter.Shared(), nullptr);
        ASSERT_EQ(surface->Width(), 64);
        ASSERT_EQ(surface->Height(), 48);
    }
};

// The checks, on the display the parent started.
void RunOnXServer()
{
    SharedWindow shared;
    if (!shared.Open())
        return;
    auto& [window, presenter, surface] = shared;
    std::string error;

    // A changed part alone: the rest of the window keeps the last frame. A blit onto the
    // surface waits at the same gate as a lock.
    const ScreenArea part{10, 5, 20, 10};
    ASSERT_TRUE(presenter.Present(surface->Pixels(), surface->Pitch(), error, &part)) << error;
    auto black = Surface::Create(64, 48, PixelLayout::Xrgb8888, false);
    ASSERT_NE(black, nullptr);
    ASSERT_EQ(surface->Blt(nullptr, *black, nullptr, 0), SurfaceResult::Ok);
    EXPECT_EQ(InWindow(*window, 15, 10), 0x00FFFFFFu);
    EXPECT_EQ(InWindow(*window, 40, 30), Pattern(40, 30));

    // A window wider than the picture: the picture is copied, scaled, with bars beside it.
    window->SetClientSize(128, 48);
    SDL_PumpEvents();
    int width = 0, height = 0;
    presenter.OutputSize(width, height);
    if (width == 128) {
        Fill(*surface, [](int, int) { return 0x00204080u; });
        ASSERT_TRUE(presenter.Present(surface->Pixels(), surface->Pitch(), error)) << error;
        EXPECT_EQ(InWindow(*window, 64, 24), 0x00204080u);
        EXPECT_EQ(InWindow(*window, 2, 24), 0u);
    }

    // The surface outlives the presenter and the window: its memory stays its own.
    presenter.Release();
    window.reset();
    Fill(*surface, Pattern);
    surface.reset();
}

int gOtherErrors = 0;
int CountOtherError(Display*, XErrorEvent*)
{
    ++gOtherErrors;
    return 0;
}

// Another client drops the picture's segment, as a server might: the error it brings on the
// picture's connection turns the shared present off, and the frames are copied from then on.
// Errors on other connections still reach the handler set before (SDL's, here one that
// counts them).
void ProvokeAnErrorOnTheSharedConnection()
{
    const XErrorHandler earlier = XSetErrorHandler(CountOtherError);
    SharedWindow shared;
    if (!shared.Open())
        return;
    auto& [window, presenter, surface] = shared;
    std::string error;

    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    XShmSegmentInfo segment{};
    segment.shmseg = presenter.Shared()->Segment();
    XShmDetach(other, &segment);
    XSync(other, False);
    EXPECT_EQ(gOtherErrors, 0);
    XUnmapWindow(other, 1); // no such window
    XSync(other, False);
    EXPECT_EQ(gOtherErrors, 1);

    // The server refuses the next put; the present after it hears of that and copies.
    ASSERT_TRUE(presenter.Present(surface->Pixels(), surface->Pitch(), error)) << error;
    Fill(*surface, [](int, int) { return 0x00204080u; });
    ASSERT_TRUE(presenter.Present(surface->Pixels(), surface->Pitch(), error)) << error;
    EXPECT_EQ(presenter.Shared(), nullptr);
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{63, 47}, std::pair{30, 20}})
        EXPECT_EQ(InWindow(*window, x, y), 0x00204080u) << x << "," << y;
    // A changed part alone, copied.
    Fill(*surface, Pattern);
    const ScreenArea part{10, 5, 20, 10};
    ASSERT_TRUE(presenter.Present(surface->Pixels(), surface->Pitch(), error, &part)) << error;
    EXPECT_EQ(InWindow(*window, 15, 10), Pattern(15, 10));
    EXPECT_EQ(InWindow(*window, 40, 30), 0x00204080u);
    EXPECT_EQ(gOtherErrors, 1);

    XCloseDisplay(other);
    presenter.Release();
    window.reset();
    surface.reset();
    XSetErrorHandler(earlier);
}

// A free display number for Xvfb, which writes it to the descriptor given.
std::string StartXvfb(pid_t& server)
{
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const char* argv[] = {"Xvfb", "-displayfd", "3", "-screen", "0", "640x480x24", "-nolisten", "tcp", nullptr};
    const int spawned = posix_spawnp(&server, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string number;
    if (spawned == 0) {
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
    }
    close(fds[0]);
    return number.empty() ? std::string() : ":" + number;
}

bool HasXvfb()
{
    return std::system("command -v Xvfb >/dev/null 2>&1") == 0;
}

} // namespace

TEST(SharedPicture, NoneForAWindowOfAnotherDriver)
{
    if (std::getenv(kChildVariable) != nullptr)
        GTEST_SKIP() << "run by the parent";
    std::string error;
    ASSERT_TRUE(Platform::Window::InitVideo(error)) << error;
    auto window = Platform::Window::CreateFramed("dummy", 0, 0, 32, 24, false, error);
    ASSERT_NE(window, nullptr) << error;
    EXPECT_EQ(SharedPicture::Create(window->Handle(), 32, 24, error), nullptr);
    EXPECT_FALSE(error.empty());
    ScreenPresenter presenter;
    ASSERT_TRUE(presenter.Init(*window, 32, 24, PixelLayout::Xrgb8888, error)) << error;
    EXPECT_EQ(presenter.CreateShownSurface(error), nullptr);
}

namespace {

// Runs the named test of this program again, alone, in a child on a new Xvfb display.
void RunInChildOnXvfb(const std::string& test)
{
    if (!HasXvfb())
        GTEST_SKIP() << "no Xvfb";
    pid_t server = 0;
    const std::string display = StartXvfb(server);
    ASSERT_FALSE(display.empty()) << "Xvfb did not start";
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(length, 0);
    self[length] = '\0';
    std::vector<std::string> variables = {std::string(kChildVariable) + "=1", "DISPLAY=" + display,
                                          "SDL_VIDEODRIVER=x11"};
    for (char** e = environ; *e != nullptr; ++e)
        if (std::strncmp(*e, "DISPLAY=", 8) != 0 && std::strncmp(*e, "SDL_VIDEODRIVER=", 16) != 0)
            variables.push_back(*e);
    std::vector<char*> env;
    for (std::string& v : variables)
        env.push_back(v.data());
    env.push_back(nullptr);
    std::string filter = "--gtest_filter=" + test;
    char* argv[] = {self, filter.data(), nullptr};
    pid_t child = 0;
    const int spawned = posix_spawn(&child, self, nullptr, nullptr, argv, env.data());
    int status = -1;
    if (spawned == 0)
        waitpid(child, &status, 0);
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
    ASSERT_EQ(spawned, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the checks on the X server failed (status " << status << ")";
}

} // namespace

TEST(SharedPicture, ShownInARealXServer)
{
    if (std::getenv(kChildVariable) != nullptr)
        RunOnXServer();
    else
        RunInChildOnXvfb("SharedPicture.ShownInARealXServer");
}

TEST(SharedPicture, AnXErrorOnItsConnectionTurnsTheSharedPresentOff)
{
    if (std::getenv(kChildVariable) != nullptr)
        ProvokeAnErrorOnTheSharedConnection();
    else
        RunInChildOnXvfb("SharedPicture.AnXErrorOnItsConnectionTurnsTheSharedPresentOff");
}

// The presenter on SDL's dummy video driver: both of its routes end in the window's own
// surface, so the shown picture can be read back.
#include "platform/display/ScreenPresenter.h"
#include "platform/window/Window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

using namespace Platform;

namespace {

uint32_t Shown(Window& window, int x, int y)
{
    SDL_Surface* surface = SDL_GetWindowSurface(window.Handle());
    if (surface == nullptr || surface->format->BytesPerPixel != 4)
        return 0xDEADBEEF;
    const auto* row = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch;
    return reinterpret_cast<const uint32_t*>(row)[x] & 0x00FFFFFF;
}

} // namespace

// A picture that fills the window is copied over all of it; once the window is wider than
// the picture's aspect, the bars beside it are black, not what the last frame left there.
TEST(ScreenPresenterTest, CoveredOutputAndBlackBars)
{
    std::string error;
    ASSERT_TRUE(Window::InitVideo(error)) << error;
    auto window = Window::CreateFramed("presenter", 0, 0, 40, 30, false, error);
    ASSERT_NE(window, nullptr) << error;
    ScreenPresenter presenter;
    ASSERT_TRUE(presenter.Init(*window, 40, 30, PixelLayout::Xrgb8888, error)) << error;
    std::vector<uint32_t> picture(40 * 30, 0x00C04020);
    ASSERT_TRUE(presenter.Present(picture.data(), 40 * 4, error)) << error;
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{39, 0}, std::pair{0, 29}, std::pair{39, 29}, std::pair{20, 15}})
        EXPECT_EQ(Shown(*window, x, y), 0x00C04020u) << x << "," << y;

    window->SetClientSize(80, 30);
    SDL_PumpEvents();
    int width = 0, height = 0;
    presenter.OutputSize(width, height);
    if (width != 80)
        GTEST_SKIP() << "the renderer did not follow the new size";
    // Whatever was shown before: white everywhere.
    SDL_Surface* shown = SDL_GetWindowSurface(window->Handle());
    ASSERT_NE(shown, nullptr);
    SDL_FillRect(shown, nullptr, SDL_MapRGB(shown->format, 255, 255, 255));
    ASSERT_TRUE(presenter.Present(picture.data(), 40 * 4, error)) << error;
    const ScreenArea area = presenter.PresentationArea();
    ASSERT_EQ(area.x, 20);
    EXPECT_EQ(Shown(*window, 0, 10), 0u);
    EXPECT_EQ(Shown(*window, 79, 10), 0u);
    EXPECT_EQ(Shown(*window, 40, 10), 0x00C04020u);
}

// On the dummy driver the renderer would draw on the processor, so pictures go to the
// window's own surface; a 16-bit picture of half the window's size is converted and scaled
// over all of it (through the renderer, when asked for, the same).
TEST(ScreenPresenterTest, SixteenBitPictureScaledToTheWindow)
{
    std::string error;
    ASSERT_TRUE(Window::InitVideo(error)) << error;
    for (const bool wantRenderer : {false, true}) {
        SCOPED_TRACE(wantRenderer ? "renderer" : "window surface");
        auto window = Window::CreateFramed("presenter", 0, 0, 40, 30, false, error);
        ASSERT_NE(window, nullptr) << error;
        ScreenPresenter presenter;
        ASSERT_TRUE(presenter.Init(*window, 20, 15, PixelLayout::Rgb565, error, wantRenderer)) << error;
        EXPECT_EQ(presenter.Route(), wantRenderer ? PresentRoute::Renderer : PresentRoute::WindowSurface);
        const std::vector<uint16_t> picture(20 * 15, 0xF81F); // magenta
        ASSERT_TRUE(presenter.Present(picture.data(), 20 * 2, error)) << error;
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{39, 0}, std::pair{0, 29}, std::pair{39, 29}, std::pair{20, 15}})
            EXPECT_EQ(Shown(*window, x, y), 0x00FF00FFu) << x << "," << y;
    }
}

// A present of a changed part copies that part alone: the rest of the window keeps the last
// frame, on both routes; an empty part changes nothing.
TEST(ScreenPresenterTest, ChangedPartAloneIsCopied)
{
    std::string error;
    ASSERT_TRUE(Window::InitVideo(error)) << error;
    for (const bool wantRenderer : {false, true}) {
        SCOPED_TRACE(wantRenderer ? "renderer" : "window surface");
        auto window = Window::CreateFramed("presenter", 0, 0, 40, 30, false, error);
        ASSERT_NE(window, nullptr) << error;
        ScreenPresenter presenter;
        ASSERT_TRUE(presenter.Init(*window, 40, 30, PixelLayout::Xrgb8888, error, wantRenderer)) << error;
        std::vector<uint32_t> picture(40 * 30, 0x000000C0);
        ASSERT_TRUE(presenter.Present(picture.data(), 40 * 4, error)) << error;
        std::fill(picture.begin(), picture.end(), 0x00C00000);
        const ScreenArea part = {5, 6, 10, 8};
        ASSERT_TRUE(presenter.Present(picture.data(), 40 * 4, error, &part)) << error;
        EXPECT_EQ(Shown(*window, 5, 6), 0x00C00000u);
        EXPECT_EQ(Shown(*window, 14, 13), 0x00C00000u);
        EXPECT_EQ(Shown(*window, 15, 13), 0x000000C0u);
        EXPECT_EQ(Shown(*window, 14, 14), 0x000000C0u);
        EXPECT_EQ(Shown(*window, 0, 0), 0x000000C0u);
        const ScreenArea outside = {50, 40, 10, 10};
        ASSERT_TRUE(presenter.Present(picture.data(), 40 * 4, error, &outside)) << error;
        EXPECT_EQ(Shown(*window, 30, 20), 0x000000C0u);
        ASSERT_TRUE(presenter.Present(picture.data(), 40 * 4, error)) << error;
        EXPECT_EQ(Shown(*window, 30, 20), 0x00C00000u);
    }
}

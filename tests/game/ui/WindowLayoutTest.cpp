// Every window of the game, built with the game's own pictures from the built data set:
// each control must lie on the window picture's paper, a margin away from the frame.
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GlobalLookups.h"
#include "game/app/ProfileManager.h"
#include "game/board/HintsManager.h"
#include "game/ui/WindowArrowHint.h"
#include "game/ui/WindowArrowHint2.h"
#include "game/ui/WindowButton.h"
#include "game/ui/WindowConfirmBase.h"
#include "game/ui/WindowHowToPlay.h"
#include "game/ui/WindowLevelCompleted.h"
#include "game/ui/WindowMessage.h"
#include "game/ui/WindowNewProfile.h"
#include "game/ui/WindowOptions.h"
#include "game/ui/WindowPause.h"
#include "game/ui/WindowProfiles.h"
#include "tests/game/GameDataSet.h"
#include "tests/game/ui/ShippedDataTest.h"
#include "tests/game/ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#ifdef ZORVA_DATA_FOLDER

using namespace Zorva;
using namespace UiTesting;

namespace {

// Pixels a control keeps from the edge of the paper.
constexpr int kPaperMargin = 6;

// The paper of a window picture: the opaque, light parchment reached from the picture's
// centre without crossing the dark line that edges the paper.
class PaperMask {
public:
    explicit PaperMask(MemoryImage* picture) : mWidth(picture->mWidth), mHeight(picture->mHeight)
    {
        mPaper.assign(size_t(mWidth) * size_t(mHeight), false);
        const uint32_t* bits = picture->GetBits();
        std::vector<std::pair<int, int>> todo{{mWidth / 2, mHeight / 2}};
        while (!todo.empty()) {
            const auto [x, y] = todo.back();
            todo.pop_back();
            if (x < 0 || y < 0 || x >= mWidth || y >= mHeight || mPaper[Index(x, y)] ||
                !IsParchment(bits[Index(x, y)]))
                continue;
            mPaper[Index(x, y)] = true;
            todo.insert(todo.end(), {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}});
        }
    }
    // Whether every pixel of the rectangle is paper.
    bool Covers(const Rect& rect) const
    {
        for (int y = rect.mY; y < rect.mY + rect.mHeight; ++y)
            for (int x = rect.mX; x < rect.mX + rect.mWidth; ++x)
                if (x < 0 || y < 0 || x >= mWidth || y >= mHeight || !mPaper[Index(x, y)])
                    return false;
        return true;
    }
    size_t Area() const { return size_t(std::count(mPaper.begin(), mPaper.end(), true)); }

private:
    static bool IsParchment(uint32_t argb)
    {
        const int a = int(argb >> 24);
        const int r = int(argb >> 16 & 0xFF);
        const int g = int(argb >> 8 & 0xFF);
        const int b = int(argb & 0xFF);
        return a == 255 && r >= 200 && g >= 170 && b >= 110;
    }
    size_t Index(int x, int y) const { return size_t(y) * size_t(mWidth) + size_t(x); }

    int mWidth;
    int mHeight;
    std::vector<bool> mPaper;
};

class WindowLayoutTest : public ShippedDataTest {
protected:
    void SetUp() override
    {
        dataSet.Load(*app.mResourceManager, {"properties\\resources.xml", "properties\\fonts_english.xml"},
                     {"General", "Common", "Fonts"});
    }
    void TearDown() override { ProfileManager::DeleteInstance(); }
};

struct WindowCase {
    const char* name;
    std::function<WindowBase*()> make; // the window as its user shows it
    std::function<void()> remove;
};

template <class W>
WindowCase Case(const char* name, std::function<void(W*)> prepare = nullptr)
{
    return {name,
            [prepare]() {
                W* window = W::GetInstance();
                if (prepare)
                    prepare(window);
                return static_cast<WindowBase*>(window);
            },
            [] { W::DeleteInstance(); }};
}

} // namespace

TEST_F(WindowLayoutTest, EveryControlStandsOnItsWindowsPaper)
{
    const WindowCase cases[] = {
        Case<WindowNewProfile>("new profile"),
        Case<WindowNewProfile>("first profile", [](WindowNewProfile* w) { w->SetCancelVisible(false); }),
        Case<WindowProfiles>("profile list"),
        Case<WindowOptions>("options with the voice box"),
        Case<WindowPause>("pause"),
        Case<WindowHowToPlay>("how to play"),
        Case<WindowLevelCompleted>("level completed"),
        Case<WindowConfirm>("confirm"),
        Case<WindowConfirm2>("second confirm"),
        Case<WindowMessage>("message"),
        Case<WindowArrowHint>("picture hint"),
        Case<WindowArrowHint2>("text hint"),
    };
    auto check = [](const WindowCase& c) {
        WindowBase* window = c.make();
        auto* picture = dynamic_cast<MemoryImage*>(window->mBackgroundImage);
        ASSERT_NE(picture, nullptr) << c.name;
        EXPECT_EQ(window->mWidth, picture->mWidth) << c.name;
        const PaperMask paper(picture);
        // The paper is most of the picture, not a stray light patch.
        EXPECT_GT(paper.Area(), size_t(picture->mWidth) * size_t(picture->mHeight) / 2) << c.name;
        int controls = 0;
        for (Widget* control : window->mWidgets) {
            if (!control->mVisible)
                continue;
            ++controls;
            const Rect withMargin(control->mX - kPaperMargin, control->mY - kPaperMargin,
                                  control->mWidth + 2 * kPaperMargin, control->mHeight + 2 * kPaperMargin);
            EXPECT_TRUE(paper.Covers(withMargin))
                << c.name << ": the control at (" << control->mX << ", " << control->mY << ") of "
                << control->mWidth << " x " << control->mHeight << " is not on the paper of the "
                << picture->mWidth << " x " << picture->mHeight << " picture with a margin of " << kPaperMargin;
        }
        EXPECT_GT(controls, 0) << c.name;
        c.remove();
    };
    for (const WindowCase& c : cases)
        check(c);

    // The picture hint draws its picture at the top of the paper; the largest hint picture,
    // the maker's logo, stands on it whole.
    WindowArrowHint* hint = WindowArrowHint::GetInstance();
    Image* logo = GetImageById("IMAGE_UI_TALVENOR_LOGO_SMALL");
    ASSERT_NE(logo, nullptr);
    const int left = hint->mContentInsetLeft;
    const Rect place(left + (hint->mWidth - hint->mContentInsetRight - left - logo->mWidth) / 2,
                     hint->mContentInsetTop - 20, logo->mWidth, logo->mHeight);
    EXPECT_TRUE(PaperMask(dynamic_cast<MemoryImage*>(hint->mBackgroundImage)).Covers(place));
    WindowArrowHint::DeleteInstance();
    // The options window without the voice box has the mouse-sensitivity slider instead.
    app.SetBoolean("voice", false);
    check(Case<WindowOptions>("options with the mouse slider"));
}

// What a window claims to cover is what it paints, whatever the screen held below: the
// widget manager leaves out drawing there.
TEST_F(WindowLayoutTest, EveryWindowPaintsAllOfItsOpaqueArea)
{
    const WindowCase cases[] = {
        Case<WindowNewProfile>("new profile"), Case<WindowProfiles>("profile list"),
        Case<WindowOptions>("options"),        Case<WindowPause>("pause"),
        Case<WindowHowToPlay>("how to play"),  Case<WindowLevelCompleted>("level completed"),
        Case<WindowConfirm>("confirm"),        Case<WindowMessage>("message"),
        Case<WindowArrowHint>("picture hint"), Case<WindowArrowHint2>("text hint"),
    };
    // The screen of a display on a fake device, as the game draws into it.
    DDImage* screenImage = GameDataSet::OpenScreen(app);
    ASSERT_NE(screenImage, nullptr);
    DDImage& screen = *screenImage;
    WidgetManager* manager = app.mWidgetManager;
    manager->mImage = &screen;
    for (const WindowCase& c : cases) {
        WindowBase* window = c.make();
        Rect area;
        ASSERT_TRUE(window->GetOpaqueArea(Graphics(&screen), area)) << c.name;
        // Most of the picture: the paper and the frame, not a corner of it.
        EXPECT_GT(int64_t(area.mWidth) * area.mHeight, int64_t(window->mWidth) * window->mHeight * 3 / 4) << c.name;
        manager->AddWidget(window);
        std::vector<uint32_t> frames[2];
        for (int i = 0; i < 2; ++i) {
            Graphics g(&screen);
            g.SetColor(i == 0 ? Color(0, 0, 0) : Color(255, 255, 255));
            g.FillRect(0, 0, 800, 600);
            manager->mLeaveOutCovered = false;
            manager->MarkAllDirty();
            EXPECT_TRUE(manager->DrawScreen()) << c.name;
            std::vector<uint32_t> pixels;
            int width = 0, height = 0;
            ASSERT_TRUE(app.CopyScreenPixels(pixels, width, height));
            frames[i] = pixels;
        }
        manager->mLeaveOutCovered = true;
        int differ = 0;
        for (int y = area.mY; y < area.mY + area.mHeight; ++y)
            for (int x = area.mX; x < area.mX + area.mWidth; ++x) {
                const size_t i = size_t(y + window->mY) * 800 + size_t(x + window->mX);
                differ += frames[0][i] != frames[1][i];
            }
        EXPECT_EQ(differ, 0) << c.name << ": pixels of its opaque area show what lay below";
        manager->RemoveWidget(window);
        c.remove();
    }
    manager->mImage = nullptr;
}

// Every hint the play rules can show, and every mode's explanation, in the game's words and
// font: the text stands whole in its window, above the window's button, as the windows lay
// it out.
TEST_F(WindowLayoutTest, EveryHintAndExplanationFitsItsWindow)
{
    ASSERT_TRUE(app.mResourceManager->ParseResourcesFile("properties\\bricks.xml"));
    ASSERT_TRUE(app.mResourceManager->LoadResources("Bricks")) << app.mResourceManager->GetErrorText();
    ASSERT_TRUE(app.LoadProperties("properties\\english.xml", true, false));
    MemoryImage canvas;
    ASSERT_TRUE(canvas.Create(800, 600));
    Graphics g(&canvas);
    g.SetFont(GetFontById("FONT_WINDOW"));
    ASSERT_NE(GetFontById("FONT_WINDOW"), nullptr);
    HintsManager* hints = HintsManager::GetInstance();
    int shown = 0;
    for (int number = 0; number <= 12; ++number) {
        HintsManager::Hint hint;
        if (!hints->GetHint(number, &hint))
            continue;
        ++shown;
        SCOPED_TRACE("hint " + std::to_string(number) + ": " + hint.mText);
        EXPECT_FALSE(hint.mText.empty());
        // A hint with a picture shows it above the text; one without uses the smaller window.
        WindowArrowHintBase* window = hint.mImage != nullptr ? static_cast<WindowArrowHintBase*>(WindowArrowHint::GetInstance())
                                                             : WindowArrowHint2::GetInstance();
        const int pictureRoom = hint.mImage != nullptr ? hint.mImage->GetCelHeight() - 20 : 0;
        const int width = window->mWidth - window->mContentInsetLeft - window->mContentInsetRight;
        const int room = window->mHeight - window->mContentInsetBottom - window->mContentInsetTop - pictureRoom;
        const int height = g.GetWrappedHeight(width, hint.mText, WindowArrowHintBase::kTextLineSpacing);
        EXPECT_LE(height, room) << "the text is cut: " << height << " of " << room;
        const int top = window->mContentInsetTop + pictureRoom + (room - height) / 2;
        EXPECT_LE(top + height, window->mCloseButton->mY) << "the text runs into the button";
        WindowArrowHint::DeleteInstance();
        WindowArrowHint2::DeleteInstance();
    }
    EXPECT_GE(shown, 10);
    // The explanation of a mode stands in a box of 110 pixels below its caption.
    for (const char* key : {"window_howtoplay_text_chain_mode", "window_howtoplay_text_swap_mode",
                            "window_howtoplay_text_group_mode"})
        EXPECT_LE(g.GetWrappedHeight(290, GetLocalizedString(key), 20), 110) << key;
    HintsManager::DeleteInstance();
}

#endif // ZORVA_DATA_FOLDER

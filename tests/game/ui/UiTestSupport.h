/*
 * Supplies what the game's UI tests share: an application whose nested-loop steps are one tick
 * each and call a test hook, plus in-memory resources and recording helpers. `UiTestApp` counts
 * steps, records sound numbers instead of playing them and fails a loop that runs past
 * `stepLimit`. `UiResources` writes a manifest to a temporary folder and has the resource manager
 * parse it, then fills each record with a white in-memory picture, a recording font or a sound
 * number, and registers UI strings. Its destructor takes the pictures back out of the records
 * before they are freed. `UiTest` builds the app and then its resources, adds and deletes a test's
 * top-level widgets, and can step frames or draw the whole tree.
 */
#pragma once

#include "framework/graphics/DDImage.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/resources/ResourceManager.h"
#include "framework/widgets/ButtonListener.h"
#include "framework/widgets/WidgetManager.h"
#include "tests/framework/app/TestApp.h"
#include "tests/framework/widgets/WidgetTestSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace UiTesting {

using WidgetTesting::FixedFont;

// The application for the game's controls and windows: 800 x 600, sounds recorded by
// number instead of played, the 3D flag chosen by the test, and a main-loop step that is
// exactly one update tick and one drawn frame of one tick (the test's hook runs first).
class UiTestApp : public AppTest::TestApp {
public:
    // Sound numbers in the order they were played, as given by `UiResources::Sound`.
    std::vector<int> played;
    bool threeD = false;
    // Steps taken by `StepStateMachine`. Tests reset it before each loop they drive.
    int steps = 0;
    int stepLimit = 10000; // a runaway nested loop ends the test instead of hanging it
    // Called at the start of each step, before the tick, while the loop depth is raised.
    std::function<void()> onStep;

    UiTestApp()
    {
        mWidth = 800;
        mHeight = 600;
        mNoSound = false;
    }
    void PlaySample(int soundId) override { played.push_back(soundId); }
    bool Is3DAccelerated() override { return threeD; }
    bool StepStateMachine(bool* updated) override
    {
        // Every step reports that an update happened.
        if (updated != nullptr)
            *updated = true;
        // Going past the limit records a failure and returns false, which ends the loop.
        if (++steps > stepLimit) {
            ADD_FAILURE() << "the nested loop did not end";
            return false;
        }
        // The depth is raised around the hook and tick, so both run at the nested depth.
        ++mLoopDepth;
        if (onStep)
            onStep();
        Tick();
        --mLoopDepth;
        // Keeps looping until `mLeaveNestedLoops` is set.
        return !mLeaveNestedLoops;
    }
    // One update tick and one frame's fractional update, then the deletions now due.
    void Tick()
    {
        TickUpdate();
        // A whole tick's fraction (1.0), so each tick is matched by exactly one frame.
        mWidgetManager->UpdateFrameFraction(1.0f);
        // Deletions requested during the tick happen in the same tick.
        ProcessSafeDeletes();
    }
};

// A recording font that also notes the horizontal scale each text is drawn with.
class ScaleRecordingFont : public FixedFont {
public:
    ScaleRecordingFont(std::vector<DrawnText>* log, std::vector<float>* scales) : FixedFont(log), mScales(scales) {}
    void DrawString(Zorva::Graphics* g, int x, int y, const std::string& text, const Zorva::Color& color,
                    const Zorva::Rect& clip) override
    {
        FixedFont::DrawString(g, x, y, text, color, clip);
        // Empty texts add no scale, so `scales` can be shorter than the text log.
        if (!text.empty())
            mScales->push_back(g->mScaleX);
    }
    // A copy writes into the same two logs as the original.
    Zorva::Font* Duplicate() override { return new ScaleRecordingFont(mLog, mScales); }

private:
    std::vector<float>* mScales;
};

// The resources the controls and windows ask for, made in memory: pictures of fixed sizes
// (the check box's checked picture has two cels), recording fonts and numbered sounds.
class UiResources {
public:
    struct Picture {
        const char* id;
        int width;
        int height;
    };
    // Every picture is plain white at these sizes. The checked check box is 64 wide with two cels,
    // so each cel is 32 x 32, like the unchecked picture.
    static constexpr Picture kPictures[] = {
        {"IMAGE_UI_BUTTON", 160, 50},          {"IMAGE_UI_BUTTON_DOWN", 160, 50},
        {"IMAGE_UI_BUTTON_MASK", 160, 50},     {"IMAGE_UI_BUTTON_SMALL", 120, 44},
        {"IMAGE_UI_BUTTON_SMALL_DOWN", 120, 44}, {"IMAGE_UI_BUTTON_GREEN", 30, 30},
        {"IMAGE_UI_BUTTON_GREEN_DOWN", 30, 30}, {"IMAGE_UI_BUTTON_RED", 30, 30},
        {"IMAGE_UI_BUTTON_RED_DOWN", 30, 30},  {"IMAGE_UI_WINDOW_SMALL", 400, 280},
        {"IMAGE_UI_CHECKBOX", 32, 32},         {"IMAGE_UI_CHECKBOX_CHECKED", 64, 32},
        {"IMAGE_UI_SLIDER_TRACK", 200, 20},    {"IMAGE_UI_SLIDER_THUMB", 20, 30},
        {"IMAGE_UI_PROFILE_SLOT", 300, 40},    {"IMAGE_UI_PROFILE_PANEL", 320, 50},
        {"IMAGE_UI_ICON_TIMED", 40, 40},       {"IMAGE_UI_ICON_RELAXED", 40, 40},
        {"IMAGE_UI_WINDOW", 500, 480},         {"IMAGE_UI_PROFILE_ARROW", 30, 20},
        {"IMAGE_GAME_UI_BUTTON_GREEN", 150, 64}, {"IMAGE_GAME_UI_BUTTON_GREEN_DOWN", 150, 64},
        {"IMAGE_GAME_UI_BUTTON_PINK", 150, 64}, {"IMAGE_GAME_UI_BUTTON_PINK_DOWN", 150, 64},
        {"IMAGE_GAME_UI_BUTTON_BLUE", 150, 64}, {"IMAGE_GAME_UI_BUTTON_BLUE_DOWN", 150, 64},
        {"IMAGE_GAME_UI_BUTTON_MODE_MASK", 130, 54}, {"IMAGE_GAME_UI_MODE_ARROW", 44, 40},
        {"IMAGE_GAME_UI_BOTTLE", 70, 196},     {"IMAGE_GAME_UI_BOTTLE_FILL", 64, 122},
        {"IMAGE_GAME_UI_PANEL_LEFT", 210, 400}, {"IMAGE_GAME_UI_PANEL_LEFT_PIECE", 80, 30},
        {"IMAGE_GAME_UI_PANEL_LEFT_COVER", 30, 110}, {"IMAGE_GAME_UI_PANEL_LEFT_PROGRESS", 24, 120},
        {"IMAGE_GAME_UI_PANEL_LEFT_PROGRESS_FILL", 24, 120}, {"IMAGE_GAME_UI_PANEL_LEFT_BUTTON", 76, 78},
        {"IMAGE_GAME_UI_PANEL_LEFT_BUTTON_DOWN", 76, 78}, {"IMAGE_GAME_UI_PANEL_LEFT_LIGHT1", 18, 18},
        {"IMAGE_GAME_UI_PANEL_LEFT_LIGHT2", 18, 18}, {"IMAGE_GAME_UI_PANEL_LEFT_LIGHT3", 18, 18},
        {"IMAGE_GAME_UI_PANEL_LEFT_LIGHT4", 18, 18}, {"IMAGE_GAME_UI_PANEL_LEFT_LIGHT5", 18, 18},
        {"IMAGE_LABEL_GAME_PANEL_LEFT", 80, 22}, {"IMAGE_GAME_UI_PANEL_RIGHT", 240, 400},
        {"IMAGE_GAME_UI_PANEL_RIGHT_BUTTON", 76, 78}, {"IMAGE_GAME_UI_PANEL_RIGHT_BUTTON_DOWN", 76, 78},
        {"IMAGE_GAME_UI_PANEL_RIGHT_PROGRESS", 24, 120}, {"IMAGE_GAME_UI_PANEL_RIGHT_PROGRESS_FILL", 24, 120},
        {"IMAGE_GAME_UI_PANEL_RIGHT_COVER1", 40, 100}, {"IMAGE_GAME_UI_PANEL_RIGHT_COVER2", 40, 100},
        {"IMAGE_LABEL_GAME_PANEL_RIGHT", 90, 22}, {"IMAGE_GAME_UI_BOARD_TOP_PANEL", 190, 52},
        {"IMAGE_GAME_UI_BUTTON_ROTATE_ARROW_L", 50, 60}, {"IMAGE_GAME_UI_BUTTON_ROTATE_ARROW_DOWN_L", 50, 60},
        {"IMAGE_GAME_UI_BUTTON_ROTATE_ARROW_R", 50, 60}, {"IMAGE_GAME_UI_BUTTON_ROTATE_ARROW_DOWN_R", 50, 60},
        {"IMAGE_GAME_UI_BUTTON_MENU", 110, 100}, {"IMAGE_GAME_UI_BUTTON_MENU_DOWN", 110, 100},
        {"IMAGE_GAME_UI_BUTTON_MENU_MASK", 110, 100}, {"IMAGE_LABEL_GAME_MENU", 110, 100},
        {"IMAGE_UI_ICON_BRICKS", 36, 36},      {"IMAGE_UI_ICON_MOLNIA", 36, 36},
        {"IMAGE_UI_ICON_STARS", 36, 36},       {"IMAGE_UI_ICON_PLUSES", 36, 36},
        {"IMAGE_UI_ICON_LINE", 36, 36},        {"IMAGE_UI_WINDOW_SMALL2", 400, 180},
        {"IMAGE_UI_WINDOW_HINT_ARROW", 64, 44},
        // the help book
        {"IMAGE_UI_WINDOW_HELP_PAPER", 520, 380}, {"IMAGE_UI_WINDOW_HELP_ROLL_TOP", 560, 44},
        {"IMAGE_UI_WINDOW_HELP_ROLL_BOTTOM", 560, 44}, {"IMAGE_UI_WINDOW_HELP_STAMP", 64, 64},
        {"IMAGE_UI_BUTTON_STAMP", 64, 64},     {"IMAGE_UI_BUTTON_STAMP_DOWN", 64, 64},
        {"IMAGE_UI_BUTTON_ARUP", 40, 40},      {"IMAGE_UI_BUTTON_ARUP_DOWN", 40, 40},
        {"IMAGE_UI_BUTTON_ARDOWN", 40, 40},    {"IMAGE_UI_BUTTON_ARDOWN_DOWN", 40, 40},
    };
    static constexpr const char* kFonts[] = {"FONT_BUTTON", "FONT_CAPTION", "FONT_WINDOW", "FONT_PROFILE",
                                            "FONT_BOARD",  "FONT_WINDOW_GOLD", "FONT_HELP_LINE",
                                            "FONT_WINDOW_LIGHT"};
    // A sound's number is its position plus 1: SOUND_BUTTON_ENTER is 1 and SOUND_BUTTON_CHECKBOX
    // is 7.
    static constexpr const char* kSounds[] = {"SOUND_BUTTON_ENTER",      "SOUND_BUTTON_DOWN", "SOUND_BUTTON_WOOD_ENTER",
                                              "SOUND_BUTTON_WOOD_DOWN",  "SOUND_WINDOW_SHOW", "SOUND_WINDOW_HIDE",
                                              "SOUND_BUTTON_CHECKBOX",   "SOUND_SFX_SLIDER",
                                              "SOUND_BUTTON_GAMEMODE_ENTER", "SOUND_BUTTON_GAMEMODE_DOWN",
                                              "SOUND_MEGA_BONUS_READY",  "SOUND_SHUFFLE_READY",
                                              "SOUND_BUTTON_ROTATE_ENTER", "SOUND_BUTTON_ROTATE_DOWN",
                                              "SOUND_COUNTER_TICK",      "SOUND_COUNTER_ALL_DONE",
                                              "SOUND_COUNTER_APPEAR",    "SOUND_COUNTER_ITEM_DONE",
                                              "SOUND_WINDOW_HINT_SHOW",  "SOUND_WINDOW_HINT_HIDE",
                                              "SOUND_HELPPAGE_SCROLL"};

    // Filled by every recording font made here, including their duplicates.
    std::vector<FixedFont::DrawnText> texts; // what the fonts were asked to draw
    std::vector<float> scales;               // and the horizontal scale of each

    explicit UiResources(Zorva::ZorvaAppBase& app) : mManager(*app.mResourceManager)
    {
        // The manifest only creates the records. Their contents are filled in below.
        std::string manifest = "<?xml version=\"1.0\"?>\n<ResourceManifest>\n  <Resources id=\"Test\">\n";
        for (const Picture& picture : kPictures)
            manifest += std::string("    <Image id=\"") + picture.id + "\" path=\"!program\"/>\n";
        for (const char* id : kFonts)
            manifest += std::string("    <Font id=\"") + id + "\" path=\"test.txt\"/>\n";
        for (const char* id : kSounds)
            manifest += std::string("    <Sound id=\"") + id + "\" path=\"test\"/>\n";
        manifest += "  </Resources>\n</ResourceManifest>\n";
        mFolder.WriteFile("resources.xml", manifest);
        // A parse failure is reported together with the manager's error text.
        EXPECT_TRUE(mManager.ParseResourcesFile(mFolder.File("resources.xml"))) << mManager.GetErrorText();

        for (const Picture& picture : kPictures) {
            auto image = std::make_unique<Zorva::DDImage>(nullptr);
            image->Create(picture.width, picture.height);
            // Every pixel is set with all bits on, giving opaque white.
            std::fill_n(image->GetBits(), size_t(picture.width) * size_t(picture.height), 0xFFFFFFFFu);
            // Called after writing to the bits directly.
            image->BitsChanged();
            // The record points at the picture while `mImages` owns it.
            Record<ImageRes>(Zorva::ResourceManager::ResType_Image, picture.id)->mImage = image.get();
            mImages[picture.id] = std::move(image);
        }
        // Set after the loop, since only this picture has two cels.
        mImages["IMAGE_UI_CHECKBOX_CHECKED"]->mCelCols = 2;
        for (const char* id : kFonts)
            Record<FontRes>(Zorva::ResourceManager::ResType_Font, id)->mFont = new ScaleRecordingFont(&texts, &scales);
        // Numbering starts at 1, matching `Sound()`.
        int number = 1;
        for (const char* id : kSounds)
            Record<SoundRes>(Zorva::ResourceManager::ResType_Sound, id)->mSoundId = number++;

        const std::pair<const char*, const char*> strings[] = {
            {"window_confirm_caption", "Are you sure?"},
            {"window_confirm_button_yes", "Yes"},
            {"window_confirm_button_no", "No"},
            {"window_message_caption", "Message"},
            {"window_message_button_close", "OK"},
            {"label_profile_welcome", "Welcome,"},
            {"label_clicktochange", "Click to change"},
            {"window_levelcompleted_caption", "Level completed"},
            {"window_levelcompleted_button_continue", "Continue"},
            {"window_score_bricks", "Bricks:"},
            {"window_score_bonus", "Level bonus:"},
            {"window_score_combo", "Combos:"},
            {"window_score_total", "Total:"},
            {"window_hint_button_close", "OK"},
        };
        for (const auto& [id, text] : strings)
            app.SetString(id, std::u16string(text, text + std::char_traits<char>::length(text)));
    }
    ~UiResources()
    {
        // Each image record's picture is released before `mImages` destroys the pictures it owns.
        for (const auto& [id, image] : mImages)
            Record<ImageRes>(Zorva::ResourceManager::ResType_Image, id)->mImage.Release();
        // -1 is also what `Sound()` returns for an unknown id.
        for (const char* id : kSounds)
            Record<SoundRes>(Zorva::ResourceManager::ResType_Sound, id)->mSoundId = -1;
    }

    // `at` throws for an id that is not in `kPictures`.
    Zorva::DDImage* Image(const std::string& id) { return mImages.at(id).get(); }
    // The number a sound id plays as.
    static int Sound(const std::string& id)
    {
        // A linear search by position. An unknown id gives -1.
        for (size_t i = 0; i < std::size(kSounds); ++i)
            if (id == kSounds[i])
                return int(i) + 1;
        return -1;
    }
    // The texts drawn so far, and forgets them.
    std::vector<std::string> TakeTexts()
    {
        std::vector<std::string> result;
        for (const FixedFont::DrawnText& text : texts)
            result.push_back(text.text);
        texts.clear();
        return result;
    }

private:
    using ImageRes = Zorva::ResourceManager::ImageRes;
    using FontRes = Zorva::ResourceManager::FontRes;
    using SoundRes = Zorva::ResourceManager::SoundRes;

    template <class T>
    T* Record(Zorva::ResourceManager::ResType type, const std::string& id)
    {
        // The caller must pass the `T` that matches `type`, since the cast is not checked.
        auto* record = static_cast<T*>(mManager.GetResource(type, id));
        // A missing record throws, so a manifest out of step with the lists fails loudly.
        if (record == nullptr)
            throw std::runtime_error("no resource record " + id);
        return record;
    }

    Zorva::ResourceManager& mManager;
    // Holds the manifest file that is parsed in the constructor.
    TestSupport::TempDir mFolder;
    // Owns the pictures the image records point at.
    std::map<std::string, std::unique_ptr<Zorva::DDImage>> mImages;
};

// Records what buttons report.
class RecordingButtonListener : public Zorva::ButtonListener {
public:
    std::vector<std::string> calls;
    using Zorva::ButtonListener::OnButtonPress;
    // The using-declaration above keeps the base's other `OnButtonPress` overloads visible next to
    // this override. A call is logged as, for example, "press 5 1".
    void OnButtonPress(int id, int clickCount) override
    {
        calls.push_back("press " + std::to_string(id) + " " + std::to_string(clickCount));
    }
    void OnButtonRelease(int id) override { calls.push_back("release " + std::to_string(id)); }
    void OnButtonEnter(int id) override { calls.push_back("enter " + std::to_string(id)); }
    void OnButtonLeave(int id) override { calls.push_back("leave " + std::to_string(id)); }
};

// What a recording target was asked to draw.
struct Recording {
    struct Drawn {
        Zorva::Image* image;
        // For plain and rotated blits, the source rectangle's size at the drawn position.
        Zorva::Rect dest; // the place (and size, when stretched)
        Zorva::Color color;
        int drawMode;
        // Non-zero only for rotated draws.
        double angle;
    };
    std::vector<Drawn> drawn;
    // Each filled rectangle with its colour, in order.
    std::vector<std::pair<Zorva::Rect, Zorva::Color>> fills;

    // The draws of one picture, in order.
    std::vector<Drawn> Of(Zorva::Image* image) const
    {
        std::vector<Drawn> result;
        for (const Drawn& d : drawn)
            if (d.image == image)
                result.push_back(d);
        return result;
    }
};

// A drawing target of the screen's size that records the pictures drawn onto it.
class RecordingTarget : public Zorva::Image, public Recording {
public:
    RecordingTarget()
    {
        mWidth = 800;
        mHeight = 600;
    }
    void Blit(Zorva::Image* source, int x, int y, const Zorva::Rect& srcRect, const Zorva::Color& color,
              int drawMode) override
    {
        // The destination takes the source rectangle's size at (x, y).
        drawn.push_back({source, Zorva::Rect(x, y, srcRect.mWidth, srcRect.mHeight), color, drawMode, 0.0});
    }
    void StretchBlit(Zorva::Image* source, const Zorva::Rect& destRect, const Zorva::Rect&, const Zorva::Rect&,
                     const Zorva::Color& color, int drawMode, bool) override
    {
        drawn.push_back({source, destRect, color, drawMode, 0.0});
    }
    void BlitRotated(Zorva::Image* source, float x, float y, const Zorva::Rect& srcRect, const Zorva::Rect&,
                     const Zorva::Color& color, int drawMode, double angle, float, float) override
    {
        // The float position is truncated to whole pixels, and the angle is kept.
        drawn.push_back({source, Zorva::Rect(int(x), int(y), srcRect.mWidth, srcRect.mHeight), color, drawMode, angle});
    }
    void FillRect(const Zorva::Rect& rect, const Zorva::Color& color, int) override { fills.push_back({rect, color}); }
};

// The application with its resources, and the widgets a test added to the top level
// removed and deleted at its end.
class UiTest : public ::testing::Test {
protected:
    // Declared before `app`, so it is built first and destroyed last.
    AppTest::FakeClockScope clock;
    UiTestApp app;
    // Built after `app`, whose resource manager it fills, and destroyed before it.
    UiResources res{app};

    Zorva::WidgetManager& Manager() { return *app.mWidgetManager; }
    // Adds a widget to the top level for the test's lifetime.
    template <class W>
    W* Add(W* widget)
    {
        Manager().AddWidget(widget);
        // Recorded so `TearDown` can delete it.
        mOwned.push_back(widget);
        return widget;
    }
    void TearDown() override
    {
        // Removed only if it is still in the top level, but deleted in every case.
        for (Zorva::Widget* widget : mOwned) {
            if (Manager().HasWidget(widget))
                Manager().RemoveWidget(widget);
            delete widget;
        }
        mOwned.clear();
        app.ProcessSafeDeletes();
    }
    // Frames of one tick each: the per-frame updates only.
    void Frames(int count)
    {
        // Only the per-frame update, with no `TickUpdate`.
        for (int i = 0; i < count; ++i)
            Manager().UpdateFrameFraction(1.0f);
    }
    // Draws the whole tree into an 800 x 600 picture.
    void DrawAll()
    {
        Zorva::MemoryImage target;
        target.Create(800, 600);
        Zorva::Graphics g(&target);
        Zorva::ModalFlags flags;
        Manager().GetModalFlags(flags);
        // Iterates over a copy of the top-level list, skipping invisible widgets.
        for (Zorva::Widget* widget : std::list<Zorva::Widget*>(Manager().mWidgets)) {
            if (!widget->mVisible)
                continue;
            // From the modal widget onwards, `mIsOver` is set for it and for every widget after
            // it.
            if (widget == Manager().mModalWidget)
                flags.mIsOver = true;
            // Each widget gets its own `Graphics` copy, moved to the widget's position.
            Zorva::Graphics child(g);
            child.Translate(widget->mX, widget->mY);
            widget->DrawTree(flags, &child);
        }
    }

private:
    // Widgets added through `Add`, in the order they were added.
    std::vector<Zorva::Widget*> mOwned;
};

} // namespace UiTesting

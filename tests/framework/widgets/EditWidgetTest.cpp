/*
 * Tests the single-line edit field by playing key and mouse scripts through an application's
 * widget manager and comparing a text picture of the contents, cursor and anchor. EditScene swaps
 * in a fake clipboard for its lifetime, gives the field the keyboard focus and an 8-pixel
 * fixed-width font, and restores the clipboard when destroyed. Play turns a short script into
 * key-down, character and key-up calls, and State prints '|' at the cursor and '^' at the anchor.
 * RecordingEditListener lets a case veto keys, characters or whole texts through optional
 * functions, and records what Enter reports. KeyScripts builds a fresh scene for each table row so
 * rows share no state.
 */
#include "framework/app/ZorvaAppBase.h"
#include "framework/widgets/EditListener.h"
#include "framework/widgets/EditWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/window/Clipboard.h"
#include "tests/framework/graphics/RecordingImage.h"
#include "tests/framework/widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Zorva;
using WidgetTesting::FixedFont;

namespace {

// Each accept hook lets everything through while its function is empty, so a case only sets the
// one it tests.
class RecordingEditListener : public EditListener {
public:
    std::vector<std::string> entered;
    std::function<bool(char)> acceptChar;
    std::function<bool(const std::string&)> acceptText;
    std::function<bool(int)> acceptKey;

    // Stored as "id:text", e.g. "5:hi" for field 5.
    void OnEditText(int id, const std::string& text) override { entered.push_back(std::to_string(id) + ":" + text); }
    bool AcceptKey(int, int key) override { return !acceptKey || acceptKey(key); }
    bool AcceptChar(int, char ch) override { return !acceptChar || acceptChar(ch); }
    bool AcceptText(int, const std::string& text) override { return !acceptText || acceptText(text); }
};

// An edit field of 200 x 20 with the keyboard focus, a fixed-width font (8 pixels a
// character) and a clipboard of its own.
struct EditScene {
    Platform::FakeClipboard clipboard;
    // Saved when the fake is installed and put back in the destructor.
    Platform::Clipboard* previousClipboard;
    ZorvaAppBase app;
    RecordingEditListener listener;
    // Declared after the listener, so the listener is already constructed when its address is
    // handed to the field.
    EditWidget edit{5, &listener};

    EditScene()
    {
        // Installed before anything can copy or paste, so every clipboard access in a test sees
        // the fake.
        previousClipboard = Platform::SetClipboard(&clipboard);
        app.mWidgetManager->SetScreenRects(Rect(0, 0, 400, 400), Rect(0, 0, 400, 400));
        FixedFont font;
        edit.SetFont(&font);
        edit.Resize(10, 10, 200, 20);
        app.mWidgetManager->AddWidget(&edit);
        // Without the focus the manager would not route key events to the field.
        app.mWidgetManager->SetFocus(&edit);
    }
    ~EditScene()
    {
        app.mWidgetManager->RemoveWidget(&edit);
        Platform::SetClipboard(previousClipboard);
    }

    WidgetManager& Manager() { return *app.mWidgetManager; }

    // A key down and up with no character event, the way named keys are sent.
    void Press(int key)
    {
        Manager().KeyDown(key);
        Manager().KeyUp(key);
    }
    // Plays a script: plain text is typed; "^C" is Ctrl with a letter (its control
    // character); "<Left>" and its kin are keys; a leading "S" or "C" before '<' holds
    // Shift or Ctrl for the key.
    void Play(const std::vector<std::string>& script)
    {
        // The Shift and Ctrl codes used below are 16 and 17.
        static const std::pair<const char*, int> keys[] = {{"<Back>", 8},  {"<Enter>", 13}, {"<End>", 35},
                                                           {"<Home>", 36}, {"<Left>", 37},  {"<Right>", 39},
                                                           {"<Del>", 46}};
        for (const std::string& step : script) {
            // E.g. "^Z": Ctrl down, 'Z' down, control character 'Z' - 'A' + 1 = 26, then both keys
            // up in reverse order.
            if (step.size() == 2 && step[0] == '^') {
                Manager().KeyDown(17);
                Manager().KeyDown(step[1]);
                Manager().KeyChar(char(step[1] - 'A' + 1));
                Manager().KeyUp(step[1]);
                Manager().KeyUp(17);
                continue;
            }
            int modifier = 0;
            std::string name = step;
            // "S<Left>" becomes Shift with "<Left>"; a step such as "Sx" is typed as plain text
            // because its second character is not '<'.
            if (name.size() > 1 && (name[0] == 'S' || name[0] == 'C') && name[1] == '<') {
                modifier = name[0] == 'S' ? 16 : 17;
                name = name.substr(1);
            }
            int key = 0;
            for (const auto& [keyName, code] : keys)
                if (name == keyName)
                    key = code;
            // A name not in the table leaves key 0 and falls through to typing, so "<Foo>" would
            // type its five characters.
            if (key != 0) {
                if (modifier != 0)
                    Manager().KeyDown(modifier);
                Press(key);
                if (modifier != 0)
                    Manager().KeyUp(modifier);
                continue;
            }
            // Plain text goes in through character events alone, with no key down or up.
            for (char ch : step)
                Manager().KeyChar(ch);
        }
    }
    // The text with '|' at the cursor and '^' at the anchor.
    std::string State() const
    {
        std::string shown;
        // Runs up to and including the length so a cursor or anchor at the end still shows. An
        // anchor of -1 never matches, so no '^' appears without a selection, and '^' comes before
        // '|' when both sit at one index.
        for (int i = 0; i <= int(edit.mText.size()); ++i) {
            if (i == edit.mAnchor)
                shown += '^';
            if (i == edit.mCursor)
                shown += '|';
            if (i < int(edit.mText.size()))
                shown += edit.mText[size_t(i)];
        }
        return shown;
    }
};

struct KeyScript {
    const char* what;
    std::string setText;     // given with SetText first when not empty
    std::string clipboard;   // on the clipboard before the script
    std::vector<std::string> script;
    std::string expected;    // State() afterwards
    std::string clipboardAfter;
    // Runs before the clipboard is filled and before SetText.
    std::function<void(EditScene&)> setup;
};

} // namespace

TEST(EditWidgetTest, KeyScripts)
{
    // Anchor at 2 and cursor at 4 of "hello world": "ll" is selected.
    const std::string sel24 = "he^ll|o world";
    const std::vector<std::string> select24 = {"<Home>", "<Right>", "<Right>", "S<Right>", "S<Right>"};
    // Appends the extra steps to a copy of the first script.
    auto plus = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // Among the rules pinned here: undo toggles a single step, so a second ^Z redoes; paste takes
    // only the first line and drops characters the font cannot show; limits cut typing and pastes;
    // a password field copies its mask; text the listener refuses leaves the old state and no undo
    // step.
    const KeyScript scripts[] = {
        {"typing", "", "", {"abc"}, "abc|", "", nullptr},
        {"undo is one step", "", "", {"abc", "^Z"}, "|", "", nullptr},
        {"a second undo redoes", "", "", {"abc", "^Z", "^Z"}, "abc|", "", nullptr},
        {"typing elsewhere is a new step", "", "", {"ab", "<Left>", "x", "^Z"}, "a|b", "", nullptr},
        {"erasing right after typing joins its step", "", "", {"abcd", "<Back>", "<Back>", "^Z"}, "|", "", nullptr},
        {"shift selects", "hello world", "", select24, sel24, "", nullptr},
        {"copy keeps the selection", "hello world", "", plus(select24, {"^C"}), sel24, "ll", nullptr},
        {"cut", "hello world", "", plus(select24, {"^X"}), "he|o world", "ll", nullptr},
        {"cut then undo", "hello world", "", plus(select24, {"^X", "^Z"}), sel24, "ll", nullptr},
        {"copy without a selection", "hello", "old", {"<End>", "^C"}, "hello|", "old", nullptr},
        {"paste stops at a line end", "", "ab\r\ncd", {"^V"}, "ab|", "ab\r\ncd", nullptr},
        {"paste replaces the selection", "hello world", "XY", plus(select24, {"^V"}), "heXY|o world", "XY", nullptr},
        {"paste drops what the font cannot show", "", "x~y", {"^V"}, "xy|", "x~y", nullptr},
        {"paste then undo", "", "ab", {"q", "^V", "^Z"}, "q|", "ab", nullptr},
        {"set text selects all", "name", "", {"x"}, "x|", "", nullptr},
        {"shift home from the end", "", "", {"abc", "S<Home>"}, "|abc^", "", nullptr},
        {"left collapses to the start", "", "", {"abc", "S<Home>", "<Left>"}, "|abc", "", nullptr},
        {"right collapses to the end", "hello world", "", plus(select24, {"S<Left>", "<Right>"}), "hel|lo world", "",
         nullptr},
        {"ctrl left", "", "", {"ab cd", "C<Left>"}, "ab |cd", "", nullptr},
        {"ctrl left twice", "", "", {"ab cd", "C<Left>", "C<Left>"}, "|ab cd", "", nullptr},
        {"ctrl right", "", "", {"ab cd", "<Home>", "C<Right>"}, "ab |cd", "", nullptr},
        {"ctrl right to the end", "", "", {"ab cd", "<Home>", "C<Right>", "C<Right>"}, "ab cd|", "", nullptr},
        {"backspace and delete", "", "", {"abc", "<Left>", "<Back>", "<Del>"}, "a|", "", nullptr},
        {"delete the selection", "hello world", "", plus(select24, {"<Del>"}), "he|o world", "", nullptr},
        {"backspace at the start", "", "", {"ab", "<Home>", "<Back>"}, "|ab", "", nullptr},
        {"home and end", "", "", {"abc", "<Home>", "x", "<End>", "y"}, "xabcy|", "", nullptr},
        {"the character limit", "", "", {"abcdefghijklmnopqrstuvwxyz"}, "abcdefghijklmnopqrstuvwxy|", "",
         [](EditScene& s) { s.edit.mMaxChars = 25; }},
        {"the limit cuts a paste", "", "0123456789", {"^V"}, "0123|", "0123456789",
         [](EditScene& s) { s.edit.mMaxChars = 4; }},
        {"the width limit", "", "", {"abcdef"}, "abcd|", "", [](EditScene& s) { s.edit.mMaxWidth = 35; }},
        {"password copies the mask", "secret", "", {"^C"}, "^secret|", "******",
         [](EditScene& s) { s.edit.mPasswordChar = '*'; }},
        {"password cut", "secret", "", {"^X"}, "|", "******", [](EditScene& s) { s.edit.mPasswordChar = '*'; }},
        {"refused text restores the old state", "", "", {"ab", "q", "c"}, "abc|", "",
         [](EditScene& s) { s.listener.acceptText = [](const std::string& t) { return t.find('q') == std::string::npos; }; }},
        {"refused text leaves no undo step", "", "", {"ab", "q", "^Z"}, "|", "",
         [](EditScene& s) { s.listener.acceptText = [](const std::string& t) { return t.find('q') == std::string::npos; }; }},
        {"refused paste", "", "zz", {"ab", "^V"}, "ab|", "zz",
         [](EditScene& s) { s.listener.acceptText = [](const std::string& t) { return t.size() < 3; }; }},
        {"refused characters", "", "", {"a1b2"}, "ab|", "",
         [](EditScene& s) { s.listener.acceptChar = [](char c) { return c < '0' || c > '9'; }; }},
        {"refused key", "", "", {"ab", "<Home>", "x"}, "abx|", "",
         [](EditScene& s) { s.listener.acceptKey = [](int key) { return key != 36; }; }},
        {"unshowable and control characters are not typed", "", "", {"a~b\x7f", std::string(1, '\x01')}, "ab\x7f|", "",
         nullptr},
        {"extended characters", "", "", {"caf\xe9"}, "caf\xe9|", "", nullptr},
        {"extended characters switched off", "", "", {"caf\xe9"}, "caf|", "",
         [](EditScene& s) { s.app.mAllowExtendedChars = false; }},
    };
    for (const KeyScript& s : scripts) {
        EditScene scene;
        // The setup goes in first, so limits, hooks and the password character are in place before
        // any text arrives.
        if (s.setup)
            s.setup(scene);
        // Filled before the script, so a row can check that a copy without a selection leaves
        // "old" there.
        scene.clipboard.mText = s.clipboard;
        if (!s.setText.empty())
            scene.edit.SetText(s.setText);
        scene.Play(s.script);
        // The row's description names the failing case.
        EXPECT_EQ(scene.State(), s.expected) << s.what;
        EXPECT_EQ(scene.clipboard.mText, s.clipboardAfter) << s.what;
    }
}

// Enter reports the whole text with the field's id and leaves text and cursor as they were.
TEST(EditWidgetTest, EnterReportsTheText)
{
    EditScene scene;
    scene.Play({"hi", "<Enter>"});
    EXPECT_EQ(scene.listener.entered, (std::vector<std::string>{"5:hi"}));
    EXPECT_EQ(scene.State(), "hi|");
}

TEST(EditWidgetTest, ClicksPlaceTheCursorAndDoubleClicksSelectWords)
{
    EditScene scene;
    scene.edit.SetText("hello world");
    // Character i spans 8 i to 8 i + 8: the cursor goes behind it from 8 i + 4 + 5 on.
    const std::pair<int, int> clicks[] = {{0, 0}, {8, 0}, {9, 1}, {16, 1}, {17, 2}, {90, 11}, {199, 11}};
    for (const auto& [x, cursor] : clicks) {
        scene.Manager().MouseDown(10 + x, 15, 1);
        scene.Manager().MouseUp(10 + x, 15, 1);
        EXPECT_EQ(scene.edit.mCursor, cursor) << x;
        // A single click leaves no selection.
        EXPECT_EQ(scene.edit.mAnchor, -1) << x;
    }
    // A double click on "world" selects it; the release re-selects the word under it.
    scene.Manager().MouseDown(10 + 60, 15, 1);
    scene.Manager().MouseUp(10 + 60, 15, 1);
    // The second press at x 60 lands inside "world", which is selected whole.
    scene.Manager().MouseDown(10 + 60, 15, 2);
    EXPECT_EQ(scene.State(), "hello ^world|");
    // Releasing over "hello" moves the word selection to the word under the release.
    scene.Manager().MouseUp(10 + 20, 15, 2);
    EXPECT_EQ(scene.State(), "^hello| world");
    EXPECT_FALSE(scene.edit.mWordSelecting);
    // A drag selects from the press.
    scene.Manager().MouseDown(10 + 9, 15, 1);
    scene.Manager().MouseMove(10 + 33, 15);
    scene.Manager().MouseUp(10 + 33, 15, 1);
    EXPECT_EQ(scene.State(), "h^ell|o world");
    // The clicks and the drag leave the keyboard focus on the field.
    EXPECT_TRUE(scene.Manager().mFocusWidget == &scene.edit);
}

TEST(EditWidgetTest, ScrollsToTheCursorAndBack)
{
    EditScene scene;
    // A field 48 wide leaves 40 pixels for text, room for five characters.
    scene.edit.Resize(10, 10, 48, 20); // 40 pixels of text: 5 characters
    scene.Play({"abcdefgh"});
    // The cursor (8 characters in) must lie within widget width - 8 of the first shown.
    EXPECT_GT(scene.edit.mFirstVisible, 0);
    const int shownWidth = 8 * (scene.edit.mCursor - scene.edit.mFirstVisible);
    EXPECT_LT(shownWidth, 40);
    // A click left of the first shown character puts the cursor at 0 and scrolls back.
    scene.Manager().MouseDown(10 + 1, 15, 1);
    scene.Manager().MouseUp(10 + 1, 15, 1);
    EXPECT_EQ(scene.edit.mCursor, 0);
    EXPECT_EQ(scene.edit.mFirstVisible, 0);
    // SetText without showing from the start scrolls to its end in big steps.
    scene.edit.SetText(std::string(30, 'x'), false);
    // Without the flag to show from the start, the field scrolls to the end of the 30 characters
    // and leaves only the last one as the first shown.
    EXPECT_EQ(scene.edit.mFirstVisible, 29);
    scene.edit.SetText(std::string(30, 'x'), true);
    EXPECT_EQ(scene.edit.mFirstVisible, 0);
}

// A character wider than the whole field stops the scrolling at that character instead of
// scrolling past it.
TEST(EditWidgetTest, ScrollingEndsWhenACharacterIsWiderThanTheField)
{
    struct WideFont : FixedFont {
        int StringWidth(const std::string& text) override
        {
            int width = 0;
            for (char ch : text)
                width += ch == 'W' ? 500 : 8;
            return width;
        }
        // Any copy the field makes through Duplicate keeps the 500-pixel 'W'.
        Font* Duplicate() override { return new WideFont(); }
    };
    EditScene scene;
    WideFont wide;
    scene.edit.SetFont(&wide);
    scene.Play({"aW"});
    EXPECT_EQ(scene.State(), "aW|");
    // The first shown character is the 'W' itself, at index 1.
    EXPECT_EQ(scene.edit.mFirstVisible, 1);
}

TEST(EditWidgetTest, WidthLimitsTrimWithTheirOwnFonts)
{
    EditScene scene;
    FixedFont limit;
    // This limit measures with its own font: "ab" is 16 pixels and fits in 20, "abc" is 24 and
    // does not.
    scene.edit.AddWidthLimit(&limit, 20);
    scene.Play({"abcd"});
    EXPECT_EQ(scene.State(), "ab|");
    // A limit of width 0 takes the field's maximum width.
    scene.edit.ClearWidthLimits();
    FixedFont field;
    // The second font becomes the limit font; with the field's maximum width of 30, "abc" (24)
    // fits and "abcd" (32) does not, so typing "cdef" after "ab" keeps only 'c'.
    scene.edit.SetFont(&field, &limit);
    scene.edit.mMaxWidth = 30;
    scene.Play({"cdef"});
    EXPECT_EQ(scene.State(), "abc|");
}

// The caret stays visible for 40 frame updates, hides on the 41st, and flips again every 41
// updates; typing shows it at once, and without the focus it stays hidden.
TEST(EditWidgetTest, CaretBlinksOnlyWithTheFocus)
{
    EditScene scene;
    EXPECT_TRUE(scene.edit.mCaretVisible);
    for (int tick = 1; tick <= 40; ++tick)
        scene.Manager().UpdateFrame();
    EXPECT_TRUE(scene.edit.mCaretVisible);
    scene.Manager().UpdateFrame();
    EXPECT_FALSE(scene.edit.mCaretVisible);
    for (int tick = 1; tick <= 41; ++tick)
        scene.Manager().UpdateFrame();
    EXPECT_TRUE(scene.edit.mCaretVisible);
    // Typing moves the cursor and shows the caret at once.
    for (int tick = 1; tick <= 41; ++tick)
        scene.Manager().UpdateFrame();
    EXPECT_FALSE(scene.edit.mCaretVisible);
    scene.Play({"a"});
    // The typed character resets the blink, showing the caret in the middle of its hidden phase.
    EXPECT_TRUE(scene.edit.mCaretVisible);

    scene.Manager().SetFocus(nullptr);
    // Losing the focus hides the caret, and the updates below never bring it back.
    EXPECT_FALSE(scene.edit.mCaretVisible);
    for (int tick = 1; tick <= 100; ++tick)
        scene.Manager().UpdateFrame();
    EXPECT_FALSE(scene.edit.mCaretVisible);
}

// Draws background, selection fill and outline, then the text twice: once in the normal colour
// clipped to the text area and once in white clipped to the selection.
TEST(EditWidgetTest, DrawsTheCaretAndTheSelectionOverThePlainText)
{
    std::vector<FixedFont::DrawnText> texts;
    EditScene scene;
    FixedFont font(&texts);
    scene.edit.SetFont(&font);
    scene.edit.Resize(0, 0, 100, 20);
    scene.edit.SetText("hello");
    GraphicsTesting::RecordingImage target(200, 100);
    // With the focus: the selection 1 to 3 is filled and drawn in colour 4.
    scene.Play({"<Home>", "<Right>", "S<Right>", "S<Right>"});
    Graphics g(&target);
    scene.edit.Draw(&g);
    // Text top (20 - 14) / 2 = 3, baseline 13.
    EXPECT_EQ(target.Take(), (std::vector<std::string>{"FillRect (0,0,100,20) ffffffff m0",
                                                        "FillRect (12,3,16,14) ff000000 m0",
                                                        "DrawRect (0,0,99,19) ff000000 m0"}));
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, "hello");
    EXPECT_EQ(texts[0].x, 4);
    EXPECT_EQ(texts[0].y, 13);
    EXPECT_EQ(texts[0].color, 0xFF000000u);
    // The text area starts 4 pixels in and is 100 - 8 = 92 wide.
    EXPECT_EQ(texts[0].clip, Rect(4, 0, 92, 20));
    EXPECT_EQ(texts[1].color, 0xFFFFFFFFu);
    // The selection box starts at 4 + 8 × 1 = 12 and is 2 × 8 = 16 wide.
    EXPECT_EQ(texts[1].clip, Rect(12, 3, 16, 14));
    texts.clear();

    // A caret of two pixels in its visible phase, none in the other.
    scene.Play({"<End>"});
    scene.edit.Draw(&g);
    // After the background comes a 2-pixel caret at 4 + 8 × 5 = 44, behind the fifth character.
    EXPECT_EQ(target.Take()[1], "FillRect (44,3,2,14) ff000000 m0");
    scene.edit.mCaretVisible = false;
    scene.edit.Draw(&g);
    EXPECT_EQ(target.Take().size(), 2u); // background and outline only
    texts.clear();

    // A password field shows its mask.
    scene.edit.mPasswordChar = '*';
    scene.edit.Draw(&g);
    // Five characters of "hello" are drawn as five '*'.
    EXPECT_EQ(texts[0].text, "*****");
}

// A field given no font asks for the default 10-point font on its first key, and Tab still moves
// the focus to mTabNext when the field has no listener.
TEST(EditWidgetTest, KeysBeforeAnyFontUseTheDefaultFont)
{
    WidgetTesting::FixedFontFactoryScope fonts;
    ZorvaAppBase app;
    EditWidget edit(1, nullptr);
    app.mWidgetManager->AddWidget(&edit);
    app.mWidgetManager->SetFocus(&edit);
    app.mWidgetManager->KeyChar('x');
    EXPECT_EQ(edit.mText, "x");
    ASSERT_EQ(fonts.mRequests.size(), 1u);
    EXPECT_EQ(fonts.mRequests[0].face, "Arial Unicode MS");
    EXPECT_EQ(fonts.mRequests[0].points, 10);
    // Tab still moves the focus on.
    Widget next;
    app.mWidgetManager->AddWidget(&next);
    edit.mTabNext = &next;
    // Key 9 is the Tab key, which hands the focus to mTabNext.
    app.mWidgetManager->KeyDown(9);
    EXPECT_EQ(app.mWidgetManager->mFocusWidget, &next);
    // Detaches both widgets before the locals holding them are destroyed.
    app.mWidgetManager->RemoveAllWidgets(false, false);
}

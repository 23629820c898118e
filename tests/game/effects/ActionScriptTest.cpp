/*
 * Tests for reading and playing action scripts. XML text is parsed into an ActionScript, and
 * DescribeScript flattens it back into one string, so each parse case is a single string
 * comparison. ScriptRig skips the reader: it builds one object from commands made in code and
 * steps it with Update, to check timing tick by tick. Parsed scripts are used as templates and
 * only their clones are updated. The manager tests load files under a name and hand out clones
 * that the caller deletes.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <tinyxml.h>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "game/effects/ActionObject.h"
#include "game/effects/ActionScript.h"
#include "game/effects/ActionScriptManager.h"
#include "game/effects/EffectImages.h"
#include "platform/system/DebugOutput.h"
#include "tests/support/XmlNesting.h"
#include "tests/support/ScopedSetting.h"
#include "tests/support/TempDir.h"
#include "xmlinput/TinyXmlInput.h"

using namespace Zorva;

namespace {

// One command as text: its kind and parameters (durations in ticks).
std::string DescribeScript(const BaseAction* m)
{
    std::ostringstream out;
    // Seven significant digits, so a radian value prints as 1.570796, the form the table's
    // expected strings use.
    out.precision(7);
    // Each command kind is tried in turn; a kind not listed prints "?", so an expected string
    // fails loudly if an unexpected command appears.
    if (auto* a = dynamic_cast<const mutatorMove*>(m))
        out << "Move(" << a->mDirX << "," << a->mDirY << "," << a->mSpeed << "," << a->mTime << ")";
    else if (auto* a = dynamic_cast<const mutatorMoveTo*>(m))
        out << "MoveTo(" << a->mTargetX << "," << a->mTargetY << "," << a->mDuration << ")";
    else if (auto* a = dynamic_cast<const mutatorMoveOffset*>(m))
        out << "MoveOffset(" << a->mOffsetX << "," << a->mOffsetY << "," << a->mDuration << ")";
    else if (auto* a = dynamic_cast<const mutatorScaleTo*>(m))
        out << "ScaleTo(" << a->mTargetX << "," << a->mTargetY << "," << a->mDuration << ")";
    else if (auto* a = dynamic_cast<const mutatorRotateTo*>(m))
        out << "RotateTo(" << a->mTarget << "," << a->mDuration << ")";
    else if (auto* a = dynamic_cast<const mutatorColorTo*>(m))
        out << "ColorTo(" << a->mTargetA << "," << a->mTargetR << "," << a->mTargetG << "," << a->mTargetB << ","
            << a->mDuration << ")";
    else if (auto* a = dynamic_cast<const mutatorSetTexture*>(m))
        out << "SetTexture(" << a->mImageId << ")";
    else if (auto* a = dynamic_cast<const mutatorAddMutators*>(m))
        out << "Add(" << a->mListName << ")";
    else if (auto* a = dynamic_cast<const mutatorWait*>(m))
        out << "Wait(" << a->mRemaining << ")";
    else if (auto* a = dynamic_cast<const mutatorWaitTick*>(m))
        out << "WaitTick(" << a->mTick << ")";
    else if (auto* a = dynamic_cast<const mutatorResetTick*>(m))
        out << "ResetTick(" << a->mTick << ")";
    else
        out << "?";
    return out.str();
}

// A whole script as text: header, textures, lists and objects with their commands.
std::string DescribeScript(const ActionScript& script)
{
    std::ostringstream out;
    // The header is always written, so a script that read nothing describes itself as "speed 1
    // size 0x0", the default that the failure cases expect.
    out << "speed " << script.mSpeed << " size " << script.mWidth << "x" << script.mHeight;
    for (const auto& [name, id] : script.mTextures)
        out << "; texture " << name << "=" << id;
    // Named lists come before objects in the text, each followed by its commands in stored order.
    for (const auto& [name, list] : script.mMutatorLists) {
        out << "; list " << name << ":";
        for (const BaseAction* m : list)
            out << " " << DescribeScript(m);
    }
    for (const ActionObject* object : script.mObjects) {
        // An object with no commands still prints its name and colon, as the case expecting
        // "object empty:" needs.
        out << "; object " << object->mName << ":";
        for (const BaseAction* m : object->mMutators)
            out << " " << DescribeScript(m);
    }
    return out.str();
}

// Never returns null: when the XML fails to parse, the script is returned default-constructed.
// That gives the empty description, and callers can dereference it without checking.
std::unique_ptr<ActionScript> ParseScriptText(const std::string& text)
{
    auto script = std::make_unique<ActionScript>();
    TiXmlDocument document;
    document.Parse(text.c_str());
    if (!document.Error())
        script->Parse(document);
    return script;
}

// An object of its own script with the commands given, added in order.
struct ScriptRig {
    // The object is pushed into this script's object list, so script.Update is what drives it.
    ActionScript script;
    ActionObject* object;

    explicit ScriptRig(std::vector<BaseAction*> commands)
    {
        object = new ActionObject(&script, "o");
        script.mObjects.push_back(object);
        for (BaseAction* command : commands) {
            // Each command is deleted right after it is handed over, so these tests depend on
            // AddMutator keeping something of its own rather than the pointer passed in.
            object->AddMutator(command, 0);
            delete command;
        }
    }
    // With the default step of 1, a count of updates equals a count of ticks at the default speed
    // of 1.
    void Ticks(int count, float dt = 1.0f)
    {
        for (int i = 0; i < count; ++i)
            script.Update(dt);
    }
    // Commands still on the object; finished ones are removed, so zero means everything has run
    // out.
    size_t Pending() const { return object->mMutators.size(); }
};

} // namespace

TEST(ActionScriptFileTest, ReadsGoodAndBadFilesAsTheTableSays)
{
    struct Case {
        const char* what;
        std::string xml;
        std::string expected;
    };
    // A formula of 12000 additions, "1+1+...+1", is used by the last case to show that a formula
    // nested past the depth cap evaluates to 0.
    std::string deep = "1";
    for (int i = 0; i < 12000; ++i)
        deep += "+1";
    // Seconds turn into ticks at 100 per second: a wait of 0.5 becomes Wait(50). In the variable
    // case, c is 40, so x is 80. d's value "e = c/2 + 3" sets e to 23 and yields 23. t is e - 20,
    // which is 3 seconds, or 300 ticks. In the setVar case, object b sees v as 1, "v = v + 1"
    // gives speed 2, and its MoveTo then sees 2. Object c still sees 1, and object a's 7 stays
    // inside a.
    const Case cases[] = {
        {"an empty script", "<action/>", "speed 1 size 0x0"},
        {"no action element", "<other speed=\"3\"><object name=\"a\"/></other>", "speed 1 size 0x0"},
        {"header values are plain numbers", "<action speed=\"2.5\" width=\"160\" height=\"abc\"/>",
         "speed 2.5 size 160x0"},
        {"a huge size saturates", "<action width=\"99999999999999\" height=\"-99999999999999\"/>",
         "speed 1 size 2147483647x-2147483648"},
        {"textures: a later one replaces, incomplete ones are skipped",
         "<action><texture name=\"a\" dataRef=\"X\"/><texture name=\"b\"/><texture dataRef=\"Y\"/>"
         "<texture name=\"a\" dataRef=\"Z\"/></action>",
         "speed 1 size 0x0; texture a=Z"},
        {"seconds become ticks, degrees radians",
         "<action><object name=\"o\"><mutWait time=\"0.5\"/><mutRotateTo angle=\"90\"/>"
         "<mutWaitTick time=\"3\"/><mutResetTick/></object></action>",
         "speed 1 size 0x0; object o: Wait(50) RotateTo(1.570796,0) WaitTick(300) ResetTick(0)"},
        {"defaults of every command",
         "<action><object name=\"o\"><mutMoveTo/><mutMove/><mutMoveOffset/><mutScaleTo/><mutColorTo/>"
         "</object></action>",
         "speed 1 size 0x0; object o: MoveTo(0,0,0) Move(0,0,0,0) MoveOffset(0,0,0) ScaleTo(1,1,0) "
         "ColorTo(1,1,1,1,0)"},
        {"a variable after the objects is known to them; variables build on each other",
         "<action><object name=\"o\"><mutMoveTo x=\"c*2\" y=\"d\" time=\"t\"/></object>"
         "<variable name=\"c\" value=\"40\"/><variable name=\"d\" value=\"e = c/2 + 3\"/>"
         "<variable name=\"t\" value=\"e - 20\"/></action>",
         "speed 1 size 0x0; object o: MoveTo(80,23,300)"},
        {"setVar stays inside its own list",
         "<action><variable name=\"v\" value=\"1\"/>"
         "<object name=\"a\"><setVar name=\"v\" value=\"7\"/><mutMove x=\"v\"/></object>"
         "<object name=\"b\"><mutMove x=\"v\" y=\"v\" speed=\"v = v + 1\"/><mutMoveTo x=\"v\"/></object>"
         "<object name=\"c\"><mutMoveTo x=\"v\"/></object></action>",
         "speed 1 size 0x0; object a: Move(7,0,0,0); object b: Move(1,1,2,0) MoveTo(2,0,0); object c: MoveTo(1,0,0)"},
        {"the later non-empty list of a name wins; an empty one stores nothing",
         "<action><dataMutList name=\"l\"><mutWait time=\"1\"/></dataMutList>"
         "<dataMutList name=\"l\"><mutWait time=\"2\"/></dataMutList>"
         "<dataMutList name=\"l\"><unknown/></dataMutList><dataMutList name=\"e\"/></action>",
         "speed 1 size 0x0; list l: Wait(200)"},
        {"unknown elements, comments and text are passed over",
         "<action><object name=\"o\"><!-- c --><bogus time=\"1\"/>text<MutWait time=\"1\"/>"
         "<mutWait time=\"1\"/></object><stray/></action>",
         "speed 1 size 0x0; object o: Wait(100)"},
        {"textures and lists by name; incomplete commands create nothing",
         "<action><texture name=\"t\" dataRef=\"IMG\"/><object name=\"o\"><setTexture name=\"t\"/>"
         "<setTexture name=\"nope\"/><setTexture/><addMutList dataRef=\"l\"/><addMutList/>"
         "<setVar value=\"1\"/><setVar name=\"q\"/></object></action>",
         "speed 1 size 0x0; texture t=IMG; object o: SetTexture(IMG) SetTexture() Add(l)"},
        {"objects without commands are kept; unnamed objects, lists and variables are skipped",
         "<action><object name=\"empty\"/><object><mutWait/></object><dataMutList><mutWait/></dataMutList>"
         "<variable value=\"1\"/><variable name=\"n\"/></action>",
         "speed 1 size 0x0; object empty:"},
        {"formula errors give 0, also a formula nested past the depth cap",
         "<action><object name=\"o\"><mutMoveTo x=\"1+\" y=\"" + deep + "\" time=\"unknown\"/></object></action>",
         "speed 1 size 0x0; object o: MoveTo(0,0,0)"},
    };
    // Every case is parsed on its own; the streamed description names the case that failed.
    for (const Case& c : cases) {
        std::unique_ptr<ActionScript> script = ParseScriptText(c.xml);
        EXPECT_EQ(DescribeScript(*script), c.expected) << c.what;
    }
}

TEST(ActionScriptFileTest, AMissingOrMalformedFileGivesAnEmptyScript)
{
    TestSupport::TempDir dir;
    dir.WriteFile("broken.xml", "<action><object name=\"o\"><mutWait time=\"1\"/></object>");
    // An XML declaration naming an encoding, plus CRLF line ends, must still load.
    dir.WriteFile("good.xml", "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n"
                              "<action width=\"10\"><object name=\"o\"><mutWait time=\"1\"/></object></action>\r\n");
    // A missing file and an unclosed one both give the default, empty description.
    EXPECT_EQ(DescribeScript(ActionScript(dir.File("missing.xml"))), "speed 1 size 0x0");
    EXPECT_EQ(DescribeScript(ActionScript(dir.File("broken.xml"))), "speed 1 size 0x0");
    EXPECT_EQ(DescribeScript(ActionScript(dir.File("good.xml"))), "speed 1 size 10x0; object o: Wait(100)");

    // Nested deep enough to overflow the XML library's stack: refused unread, with a debug
    // line naming the file; the deepest nesting allowed is read.
    dir.WriteFile("deep.xml", TestSupport::NestedXml(60000, "<action width=\"10\">"));
    dir.WriteFile("limit.xml", TestSupport::NestedXml(XmlInput::kMaxNesting, "<action width=\"10\">"));
    std::string debug;
    // The debug sink is swapped while sink lives, so the refusal message collects into debug.
    auto sink = TestSupport::ScopedSetting::Swap(Platform::SetDebugSink, [&](const std::string& t) { debug += t; });
    EXPECT_EQ(DescribeScript(ActionScript(dir.File("deep.xml"))), "speed 1 size 0x0");
    // The message names the file and the row that went past the nesting cap.
    EXPECT_EQ(debug, dir.File("deep.xml") + ": elements nested deeper than 256 (row 257)\r\n");
    // Nesting exactly at kMaxNesting is still read, so the cap is inclusive.
    EXPECT_EQ(DescribeScript(ActionScript(dir.File("limit.xml"))), "speed 1 size 10x0");
}

// Damaged copies of a script that uses every command: each either fails to load or gives
// a script that plays and clones, never a crash.
TEST(ActionScriptFileTest, DamagedFilesNeverCrashTheReaderOrThePlayer)
{
    // Uses every command kind, a variable, a texture and a list that re-adds itself, so random
    // damage can hit each part of the reader.
    const std::string good =
        "<action speed=\"1.5\" width=\"160\" height=\"120\"><texture name=\"t\" dataRef=\"IMG\"/>"
        "<variable name=\"c\" value=\"40\"/><dataMutList name=\"loop\"><mutResetTick time=\"0\"/>"
        "<mutMoveTo x=\"c\" y=\"c*2\" time=\"0.5\"/><mutWait time=\"0.1\"/><mutScaleTo x=\"2\" time=\"0.2\"/>"
        "<mutRotateTo angle=\"45\" time=\"0.3\"/><mutColorTo a=\"0.5\" r=\"2\" g=\"-1\" time=\"0.2\"/>"
        "<mutWaitTick time=\"1\"/><addMutList dataRef=\"loop\"/></dataMutList>"
        "<object name=\"a\"><setTexture name=\"t\"/><mutMove x=\"1\" speed=\"2\" time=\"0.3\"/>"
        "<mutMoveOffset x=\"-5\" time=\"0.2\"/><setVar name=\"c\" value=\"c+1\"/><addMutList dataRef=\"loop\"/>"
        "</object></action>";
    // A fixed seed makes the same 1500 damaged copies on every run, so a failure can be
    // reproduced.
    std::mt19937 random(33);
    // Tag, quote and formula characters, so edits tend to break markup and expressions rather than
    // plain text.
    const std::string alphabet = "<>/=\"' a0.9-+*()^e";
    int loaded = 0;
    for (int round = 0; round < 1500; ++round) {
        std::string text = good;
        const int edits = 1 + int(random() % 4);
        // The empty check keeps the modulo below from dividing by zero once erasures have eaten
        // the whole text.
        for (int e = 0; e < edits && !text.empty(); ++e) {
            const size_t at = random() % text.size();
            switch (random() % 3) {
            case 0:
                // std::string clamps an erase that runs past the end, so up to six characters go
                // without a bounds check.
                text.erase(at, 1 + random() % 6);
                break;
            case 1:
                text[at] = alphabet[random() % alphabet.size()];
                break;
            default:
                text.insert(at, 1, alphabet[random() % alphabet.size()]);
                break;
            }
        }
        std::unique_ptr<ActionScript> script = ParseScriptText(text);
        if (!script->mObjects.empty())
            ++loaded;
        // Every copy, loaded or not, is cloned and updated 40 times with a step of 7. A failed
        // parse must therefore still give a playable empty script.
        std::unique_ptr<ActionScript> clone(script->Clone());
        for (int i = 0; i < 40; ++i)
            clone->Update(7.0f);
    }
    // The threshold shows that small damage usually leaves an object readable, not only that
    // nothing crashed.
    EXPECT_GT(loaded, 100) << "most damaged copies still hold an object";
}

TEST(ActionObjectTest, AWaitIsABarrierAndTheNextCommandStartsInTheSameUpdate)
{
    // The move covers 100 ticks; the zero wait holds the scale until the move is done.
    ScriptRig rig({new mutatorMoveTo(100, 50, 100), new mutatorWait(0, true), new mutatorScaleTo(2, 3, 50)});
    rig.Ticks(50);
    EXPECT_FLOAT_EQ(rig.object->mX, 50);
    EXPECT_FLOAT_EQ(rig.object->mY, 25);
    EXPECT_FLOAT_EQ(rig.object->mScaleX, 1) << "the scale waits for the move";
    rig.Ticks(49);
    EXPECT_FLOAT_EQ(rig.object->mScaleX, 1);
    // In the 100th update the move ends, the wait ends, and the scale takes 1/50 of its way: 1 +
    // (2 - 1)/50 = 1.02 and 1 + (3 - 1)/50 = 1.04.
    rig.Ticks(1); // the move finishes, the wait finishes, the scale takes its first step
    EXPECT_FLOAT_EQ(rig.object->mX, 100);
    EXPECT_FLOAT_EQ(rig.object->mScaleX, 1.02f);
    EXPECT_FLOAT_EQ(rig.object->mScaleY, 1.04f);
    rig.Ticks(49);
    EXPECT_FLOAT_EQ(rig.object->mScaleX, 2);
    EXPECT_FLOAT_EQ(rig.object->mScaleY, 3);
    EXPECT_EQ(rig.Pending(), 0u);
}

TEST(ActionObjectTest, CommandsWithoutAWaitRunTogether)
{
    // With no wait between them, both advance together: after 25 of 100 ticks, x is 10 * 0.25 =
    // 2.5 and the rotation is 2 * 0.25 = 0.5.
    ScriptRig rig({new mutatorMoveTo(10, 0, 100), new mutatorRotateTo(2, 100)});
    rig.Ticks(25);
    EXPECT_FLOAT_EQ(rig.object->mX, 2.5f);
    EXPECT_FLOAT_EQ(rig.object->mRotation, 0.5f);
}

TEST(ActionObjectTest, AZeroWaitInFrontIsDroppedAndHoldsNothing)
{
    // A MoveTo with duration 0 jumps to its target in the first update, and nothing is left
    // pending.
    ScriptRig rig({new mutatorWait(0, true), new mutatorMoveTo(10, 0, 0)});
    rig.Ticks(1);
    EXPECT_FLOAT_EQ(rig.object->mX, 10);
    EXPECT_EQ(rig.Pending(), 0u);
}

TEST(ActionObjectTest, MoveRunsForEverOrOnlyForItsTime)
{
    // Time 0 means endless: 500 updates of 10 ticks at speed 2 give 10000 along (1, -1), and the
    // command stays pending.
    ScriptRig endless({new mutatorMove(1, -1, 2, 0)});
    endless.Ticks(500, 10);
    EXPECT_FLOAT_EQ(endless.object->mX, 10000);
    EXPECT_FLOAT_EQ(endless.object->mY, -10000);
    EXPECT_EQ(endless.Pending(), 1u);

    ScriptRig timed({new mutatorMove(1, 0, 1, 25)});
    timed.Ticks(2, 10);
    EXPECT_FLOAT_EQ(timed.object->mX, 20);
    // The third step of 10 has only 5 ticks left of the 25, so x stops at 25 and the command is
    // removed.
    timed.Ticks(1, 10); // only 5 ticks of this step were inside the time
    EXPECT_FLOAT_EQ(timed.object->mX, 25);
    EXPECT_EQ(timed.Pending(), 0u);
}

TEST(ActionObjectTest, TickWaitsAndResets)
{
    // WaitTick(-1) has already passed, so the second MoveTo runs in the same first update.
    ScriptRig passed({new mutatorMoveTo(5, 0, 0), new mutatorWaitTick(-1), new mutatorMoveTo(0, 7, 0)});
    passed.Ticks(1);
    EXPECT_FLOAT_EQ(passed.object->mY, 7) << "a wait for a tick already passed is dropped";

    ScriptRig rig(
        {new mutatorWaitTick(20), new mutatorResetTick(0), new mutatorWaitTick(300), new mutatorMoveTo(9, 9, 0)});
    // After the reset, the object's tick counts from 0 again, so WaitTick(300) needs a full 300
    // more updates: x is still 0 after 299 and 9 after one more.
    rig.Ticks(20); // the reset runs in the 20th update
    EXPECT_FLOAT_EQ(rig.object->mTick, 0);
    rig.Ticks(299);
    EXPECT_FLOAT_EQ(rig.object->mX, 0);
    rig.Ticks(1);
    EXPECT_FLOAT_EQ(rig.object->mX, 9);
}

TEST(ActionObjectTest, ColoursAndTexturesAtChosenTicks)
{
    // Static, so the capture-free lookup lambda below can return its address.
    static MemoryImage picture;
    picture.Create(20, 10);
    SetEffectImageLookup([](const std::string& id) -> Image* { return id == "PIC" ? &picture : nullptr; });
    // The colour heads for alpha 0, red 0.5, green 2 and blue -1 over 50 ticks. The second
    // SetTexture waits behind the wait until the colour is done.
    ScriptRig rig({new mutatorSetTexture("PIC"), new mutatorColorTo(0, 0.5f, 2.0f, -1.0f, 50), new mutatorWait(0, true),
             new mutatorSetTexture("NONE")});
    rig.Ticks(1);
    EXPECT_EQ(rig.object->mImage, &picture);
    EXPECT_EQ(rig.object->mColor.mAlpha, 249); // (1 - 1/50) * 255, cut toward zero
    EXPECT_EQ(rig.object->mColor.mRed, 252);
    rig.Ticks(24);
    // After 25 ticks, alpha is 255 * 0.5 = 127.5, cut to 127, and red is 255 - 127.5 * 0.5 =
    // 191.25, cut to 191.
    EXPECT_EQ(rig.object->mColor.mAlpha, 127);
    EXPECT_EQ(rig.object->mColor.mRed, 191);
    EXPECT_EQ(rig.object->mColor.mGreen, 255) << "channels past full hold at 255";
    EXPECT_EQ(rig.object->mColor.mBlue, 0) << "and below none at 0";
    rig.Ticks(24);
    EXPECT_EQ(rig.object->mImage, &picture);
    rig.Ticks(1);
    EXPECT_EQ(rig.object->mColor.mAlpha, 0);
    EXPECT_EQ(rig.object->mImage, nullptr) << "an unknown id leaves the object without an image";
    // Clears the lookup so later tests don't see this picture.
    SetEffectImageLookup(nullptr);
}

TEST(ActionObjectTest, DrawsCentredScaledAndNotAtAlphaZero)
{
    MemoryImage picture;
    picture.Create(20, 10);
    // Every pixel is opaque white, so the lit box is exactly the image's footprint on the target.
    std::fill_n(picture.GetBits(), 200, 0xFFFFFFFFu);
    picture.BitsChanged();
    ActionObject object(nullptr, "o");
    object.mImage = &picture;
    object.mX = 40;
    object.mY = 20;
    auto litBox = [&](float scale) {
        MemoryImage target;
        target.Create(100, 60);
        Graphics g(&target);
        object.Draw(&g, 0, 0, scale);
        // The box starts out inverted, so a target with nothing drawn returns {100, 60, -1, -1}.
        int left = 100, top = 60, right = -1, bottom = -1;
        const uint32_t* bits = target.GetBits();
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 100; ++x)
                if ((bits[y * 100 + x] >> 24) != 0) {
                    left = std::min(left, x);
                    top = std::min(top, y);
                    right = std::max(right, x);
                    bottom = std::max(bottom, y);
                }
        return std::vector<int>{left, top, right, bottom};
    };
    // The 20x10 image is centred on (40, 20): x from 30 to 49 and y from 15 to 24.
    EXPECT_EQ(litBox(1.0f), (std::vector<int>{30, 15, 49, 24}));
    EXPECT_EQ(litBox(0.5f), (std::vector<int>{15, 7, 24, 11})) << "half the size, half the offset";
    object.mColor.mAlpha = 0;
    // At alpha 0 nothing is drawn, so the inverted start box comes back unchanged.
    EXPECT_EQ(litBox(1.0f), (std::vector<int>{100, 60, -1, -1}));
}

TEST(ActionObjectTest, NamedListsArriveInOrderAndSelfAddingListsAreBounded)
{
    std::unique_ptr<ActionScript> script = ParseScriptText(
        "<action><dataMutList name=\"steps\"><mutMoveOffset x=\"10\" time=\"0.2\"/><mutWait/>"
        "<mutMoveOffset y=\"5\" time=\"0.1\"/></dataMutList>"
        "<dataMutList name=\"self\"><addMutList dataRef=\"self\"/></dataMutList>"
        "<dataMutList name=\"grow\"><mutMove x=\"1\"/><addMutList dataRef=\"grow\"/></dataMutList>"
        "<object name=\"a\"><addMutList dataRef=\"steps\"/><addMutList dataRef=\"none\"/></object>"
        "<object name=\"b\"><addMutList dataRef=\"self\"/><mutMoveTo x=\"3\"/></object>"
        "<object name=\"c\"><addMutList dataRef=\"grow\"/></object></action>");
    ASSERT_EQ(script->mObjects.size(), 3u);
    // Only the clone is updated; a parsed script serves as a template.
    std::unique_ptr<ActionScript> clone(script->Clone());
    clone->Update(10);
    ActionObject* a = clone->mObjects[0];
    // The list's first MoveOffset covers 10 over 20 ticks, so after 10 ticks it is halfway.
    EXPECT_FLOAT_EQ(a->mX, 5);
    EXPECT_FLOAT_EQ(a->mY, 0) << "the list's wait holds the second step";
    clone->Update(10);
    EXPECT_FLOAT_EQ(a->mX, 10);
    EXPECT_FLOAT_EQ(a->mY, 5);
    EXPECT_EQ(a->mMutators.size(), 0u) << "an unknown list is dropped";

    ActionObject* b = clone->mObjects[1];
    // The self-adding list is cut off by the insertion bound, so the MoveTo behind it still gets
    // to run.
    EXPECT_FLOAT_EQ(b->mX, 3) << "a list that only adds itself stops at the bound";
    ActionObject* c = clone->mObjects[2];
    // "grow" adds a Move and itself again each time; the count of its commands stays within
    // kMaxInsertionsPerUpdate.
    EXPECT_LE(c->mMutators.size(), size_t(ActionObject::kMaxInsertionsPerUpdate));
    const size_t grown = c->mMutators.size();
    clone->Update(10);
    EXPECT_EQ(c->mMutators.size(), grown) << "nothing adds more once the bound was hit";
}

TEST(ActionScriptTest, SpeedScalesTimeAndClonesPlayOnTheirOwn)
{
    const std::string text = "<action speed=\"2\"><object name=\"o\"><mutMoveTo x=\"100\" time=\"1\"/></object>"
                             "<dataMutList name=\"l\"><mutWait time=\"1\"/></dataMutList></action>";
    std::unique_ptr<ActionScript> script = ParseScriptText(text);
    std::unique_ptr<ActionScript> first(script->Clone());
    std::unique_ptr<ActionScript> second(script->Clone());
    // The move is 1 second, or 100 ticks. At speed 2, an update of 25 covers 50 ticks, which is
    // half the way: x = 50.
    first->Update(25);
    EXPECT_FLOAT_EQ(first->mObjects[0]->mX, 50) << "speed 2 runs twice as fast";
    EXPECT_FLOAT_EQ(second->mObjects[0]->mX, 0);
    EXPECT_FLOAT_EQ(script->mObjects[0]->mX, 0) << "the template never plays";
    EXPECT_EQ(first->mObjects[0]->mScript, first.get());
    // The clone's list holds its own command objects, not the template's.
    EXPECT_NE(first->mMutatorLists.at("l")[0], script->mMutatorLists.at("l")[0]);
    // Destroying one clone must leave the other able to play to the end.
    first.reset();
    second->Update(50);
    EXPECT_FLOAT_EQ(second->mObjects[0]->mX, 100);
    EXPECT_EQ(DescribeScript(*script), "speed 2 size 0x0; list l: Wait(100); object o: MoveTo(100,0,100)");

    // With speed 0, no update moves anything, whatever the step.
    std::unique_ptr<ActionScript> still = ParseScriptText("<action speed=\"0\"><object name=\"o\"><mutMoveTo x=\"1\"/>"
                                                    "</object></action>");
    still->Update(10);
    EXPECT_FLOAT_EQ(still->mObjects[0]->mX, 0) << "speed 0 never moves";
}

TEST(ActionScriptManagerTest, LoadsReplacesAndClones)
{
    TestSupport::TempDir dir;
    dir.WriteFile("one.xml", "<action width=\"1\"><object name=\"o\"><mutMoveTo x=\"5\"/></object></action>");
    dir.WriteFile("two.xml", "<action width=\"2\"/>");
    ActionScriptManager manager;
    ActionScript* clone = nullptr;
    // Before any load, the name is unknown: false, and the out pointer is left null.
    EXPECT_FALSE(manager.GetClone("demo", clone));
    EXPECT_EQ(clone, nullptr);
    EXPECT_TRUE(manager.Load(dir.File("one.xml"), "demo"));
    ASSERT_TRUE(manager.GetClone("demo", clone));
    // GetClone hands the clone to the caller, who deletes it.
    std::unique_ptr<ActionScript> early(clone);
    EXPECT_EQ(early->mWidth, 1);
    // Loading again under the same name replaces the script that later clones come from.
    EXPECT_TRUE(manager.Load(dir.File("two.xml"), "demo"));
    early->Update(1);
    EXPECT_FLOAT_EQ(early->mObjects[0]->mX, 5) << "a clone outlives the script it came from";
    ASSERT_TRUE(manager.GetClone("demo", clone));
    EXPECT_EQ(clone->mWidth, 2);
    delete clone;
    // Loading a missing file still succeeds, and its clones describe an empty script.
    EXPECT_TRUE(manager.Load(dir.File("absent.xml"), "gone"));
    ASSERT_TRUE(manager.GetClone("gone", clone));
    EXPECT_EQ(DescribeScript(*clone), "speed 1 size 0x0");
    delete clone;
}

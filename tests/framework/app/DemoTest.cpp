#include "framework/app/DemoMarkerList.h"
#include "framework/app/DemoRecorder.h"
#include "framework/files/MersenneTwister.h"
#include "framework/files/PathFunctions.h"
#include "framework/files/RegistryTypes.h"
#include "framework/graphics/D3DTester.h"
#include "framework/graphics/DDInterface.h"
#include "framework/widgets/Dialog.h"
#include "framework/widgets/DialogButton.h"
#include "platform/display/FakeDevice3D.h"
#include "platform/window/WindowMessages.h"
#include "tests/framework/app/TestApp.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/ScopedSetting.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using namespace AppTest;
using namespace Zorva;
using namespace Platform;

namespace {

struct Header {
    int delta;
    bool isShort;
    int code;
};

Header ReadHeader(Buffer& b)
{
    Header h;
    h.delta = int(b.ReadBits(4, false));
    h.isShort = b.ReadBits(1, false) != 0;
    h.code = int(b.ReadBits(h.isShort ? 1 : 5, false));
    return h;
}

template <typename Predicate>
void StepUntil(TestApp& app, Predicate done, int limit = 200000)
{
    for (int i = 0; i < limit && !done(); ++i)
        app.StepStateMachine(nullptr);
}

void PutU32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out += char(uint8_t(v >> (8 * i)));
}

// A demo file of the product "Product" with the marker block and stream given.
std::string DemoFileBytes(uint32_t version, const std::string& product, const std::string* markerBlock,
                          int32_t length, const std::string& stream)
{
    std::string out;
    PutU32(out, DemoRecorder::kMagic);
    PutU32(out, version);
    PutU32(out, 1234);
    out += char(product.size());
    out += char(0);
    out += product;
    if (markerBlock != nullptr) {
        PutU32(out, uint32_t(markerBlock->size()));
        out += *markerBlock;
    }
    PutU32(out, uint32_t(length));
    out += stream;
    return out;
}

// Records into the file, or replays it; false (with the reason) when it cannot be read.
::testing::AssertionResult StartDemo(TestApp& app, const std::string& file, bool record)
{
    app.mDemoFileName = file;
    if (record) {
        app.mDemoRecording = true;
        return ::testing::AssertionSuccess();
    }
    app.mDemoPlaying = true;
    std::string error;
    if (!app.ReadDemoFile(error))
        return ::testing::AssertionFailure() << error;
    return ::testing::AssertionSuccess();
}

std::string BufferBytes(const Buffer& b)
{
    return std::string(reinterpret_cast<const char*>(b.GetData()), size_t(b.GetSize()));
}

// The stream a recording makes of one key press at a tick. Made before the replaying
// application: the recording's end clears the process's application pointers.
Buffer StreamOfOneKey(int32_t tick, int key)
{
    TestApp recording;
    recording.mDemoRecording = true;
    recording.mUpdateCount = tick;
    recording.mDemo->RecordMessage({recording.Main(), WM_KEYDOWN, uintptr_t(key), 0}, true, true);
    Buffer stream;
    stream.SetData(recording.mDemo->mBuffer.GetData(), recording.mDemo->mBuffer.GetSize());
    recording.mDemoRecording = false; // no demo file is kept
    return stream;
}

// Replays the stream from its start.
void ReplayStream(TestApp& app, const Buffer& stream)
{
    app.mDemoPlaying = true;
    app.mDemo->mBuffer = stream;
    app.mDemo->mBuffer.RewindRead();
}

// The application as the program starts it, on the headless video driver, its display's
// 3D test made on the devices the test gives.
class StartedApp : public ZorvaAppBase {
public:
    D3DInterface::DeviceFactory device3D;

    void OnBeforeDisplayInit() override
    {
        if (mDisplay != nullptr)
            mDisplay->mD3DInterface->SetDeviceFactory(device3D);
    }
};

} // namespace

// Forty ticks after the last record: two fillers of 15 and the record with a delta of 10.
TEST(DemoTest, LongGapIsWrittenAsFillers)
{
    TestApp app;
    app.mDemoRecording = true;
    app.mUpdateCount = 40;
    app.mDemo->RecordMessage({app.Main(), WM_KEYDOWN, 'A', 0}, true, true);
    Buffer& b = app.mDemo->mBuffer;
    b.RewindRead();
    for (int i = 0; i < 2; ++i) {
        const Header filler = ReadHeader(b);
        EXPECT_EQ(filler.delta, 15);
        EXPECT_FALSE(filler.isShort);
        EXPECT_EQ(filler.code, DemoRecorder::kFiller);
    }
    const Header key = ReadHeader(b);
    EXPECT_EQ(key.delta, 10);
    EXPECT_EQ(key.code, DemoRecorder::kKeyDown);
    EXPECT_EQ(b.ReadBits(8, false), uint32_t('A'));
    EXPECT_EQ(app.mDemo->mLastRecordTick, 40);
    app.mDemoRecording = false; // no demo file is kept
}

// Moves of less than 32 in both directions are short; 32 or more take the long form. A
// right double click goes out and comes back as -2, with no move of its own at the same
// place. A move to where the pointer already is still goes in (as a short move of
// nothing): the widgets act on it live, so the replay must hand it over too.
TEST(DemoTest, MouseMoveFormsAndRightDoubleClick)
{
    TestApp app;
    app.mDemoRecording = true;
    DemoRecorder& demo = *app.mDemo;
    demo.mMouseX = 100;
    demo.mMouseY = 100;
    demo.RecordMessage({app.Main(), WM_MOUSEMOVE, 0, MakeLParam(131, 69)}, true, true);
    demo.RecordMessage({app.Main(), WM_MOUSEMOVE, 0, MakeLParam(163, 69)}, true, true);
    demo.RecordMessage({app.Main(), WM_RBUTTONDBLCLK, 0, MakeLParam(163, 69)}, true, true);
    demo.RecordMessage({app.Main(), WM_MOUSEMOVE, 0, MakeLParam(163, 69)}, true, true);

    Buffer& b = demo.mBuffer;
    b.RewindRead();
    Header h = ReadHeader(b);
    EXPECT_TRUE(h.isShort);
    EXPECT_EQ(h.code, DemoRecorder::kShortMouseMove);
    EXPECT_EQ(int32_t(b.ReadBits(6, true)), 31);
    EXPECT_EQ(int32_t(b.ReadBits(6, true)), -31);
    h = ReadHeader(b);
    EXPECT_FALSE(h.isShort);
    EXPECT_EQ(h.code, DemoRecorder::kMouseMove);
    EXPECT_EQ(b.ReadBits(12, false), 163u);
    EXPECT_EQ(b.ReadBits(12, false), 69u);
    h = ReadHeader(b);
    EXPECT_TRUE(h.isShort);
    EXPECT_EQ(h.code, DemoRecorder::kShortMouseButton);
    EXPECT_EQ(b.ReadBits(1, false), 1u);
    EXPECT_EQ(int32_t(b.ReadBits(3, true)), -2);
    h = ReadHeader(b);
    EXPECT_TRUE(h.isShort);
    EXPECT_EQ(h.code, DemoRecorder::kShortMouseMove);
    EXPECT_EQ(int32_t(b.ReadBits(6, true)), 0);
    EXPECT_EQ(int32_t(b.ReadBits(6, true)), 0);
    app.mDemoRecording = false; // no demo file is kept
}

// A scripted run recorded into a file replays to the same update count, the same inputs
// in the same ticks and the same synced reads, on the fake clock.
TEST(DemoTest, RecordedRunReplaysTheSameInputsAndReads)
{
    FakeClockScope time;
    TestSupport::TempDir folder;
    const std::string file = folder.File("run.dmo");
    constexpr int kTicks = 400;
    struct Seen {
        std::vector<std::pair<int, int>> keys; // (tick, key)
        std::vector<std::pair<int, char>> chars;
        std::vector<std::string> reads;
        std::vector<bool> exists;
        int updates = 0;
    };

    auto run = [&](bool record, Seen& seen) {
        TestApp app;
        ASSERT_TRUE(StartDemo(app, file, record));
        ProbeWidget* probe = app.AddFocusedProbe();
        probe->onUpdate = [&] {
            const int tick = app.mUpdateCount;
            if (record && tick % 37 == 0)
                app.Send(WM_KEYDOWN, uintptr_t('A' + tick % 26));
            if (record && tick % 53 == 0)
                app.Send(WM_CHAR, uintptr_t('a' + tick % 26));
            if (record && tick % 41 == 0)
                app.Send(WM_MOUSEMOVE, 0, MakeLParam(tick % 90, tick % 70));
            if (tick % 60 == 0) {
                std::string text = record ? FormatString("read %d", tick) : "live";
                app.SyncString(text);
                seen.reads.push_back(text);
                seen.exists.push_back(app.FileExists(record ? file : "nothing-here"));
            }
        };
        StepUntil(app, [&] { return app.mUpdateCount >= kTicks; });
        for (size_t i = 0; i < probe->keysDown.size(); ++i)
            seen.keys.push_back({0, probe->keysDown[i]});
        for (char c : probe->chars)
            seen.chars.push_back({0, c});
        seen.updates = probe->updates;
        EXPECT_FALSE(app.mDemo->StreamFailed());
        app.RemoveProbe(probe);
        if (record) {
            EXPECT_TRUE(app.WriteDemoFile());
        }
    };

    Seen recorded, replayed;
    run(true, recorded);
    ASSERT_FALSE(recorded.keys.empty());
    ASSERT_FALSE(recorded.chars.empty());
    run(false, replayed);
    EXPECT_EQ(replayed.updates, recorded.updates);
    EXPECT_EQ(replayed.keys, recorded.keys);
    EXPECT_EQ(replayed.chars, recorded.chars);
    EXPECT_EQ(replayed.reads, recorded.reads);
    EXPECT_EQ(replayed.exists, recorded.exists);
}

// Keys delivered at the tick they were recorded at, not merely in order.
TEST(DemoTest, ReplayDeliversInputAtItsTick)
{
    FakeClockScope time;
    const Buffer stream = StreamOfOneKey(20, 'K'); // before the replay: one application at a time
    TestApp replay;
    ReplayStream(replay, stream);
    ProbeWidget* probe = replay.AddFocusedProbe();
    std::vector<int> tickOfKey;
    probe->onUpdate = [&] {
        if (!probe->keysDown.empty() && tickOfKey.empty())
            tickOfKey.push_back(replay.mUpdateCount);
    };
    StepUntil(replay, [&] { return replay.mUpdateCount >= 40; });
    ASSERT_EQ(probe->keysDown, std::vector<int>{'K'});
    // Handed over after tick 20's update, before tick 21's.
    EXPECT_EQ(tickOfKey, std::vector<int>{21});
    // The stream is used up: the run goes on.
    EXPECT_EQ(replay.mUpdateCount, 40);
    replay.RemoveProbe(probe);
}

// The cursor thread draws the mouse where the replay puts it: the recorded moves, long and
// short, move it and live moves do not, unless a replay dialog takes the live input.
TEST(DemoTest, CursorFollowsTheReplayedMouse)
{
    FakeClockScope time;
    TestApp app;
    app.mDemoRecording = true;
    app.mUpdateCount = 3;
    app.mDemo->RecordMessage({app.Main(), WM_MOUSEMOVE, 0, MakeLParam(200, 150)}, true, true);
    app.mUpdateCount = 6;
    app.mDemo->RecordMessage({app.Main(), WM_MOUSEMOVE, 0, MakeLParam(210, 140)}, true, true);
    Buffer stream;
    stream.SetData(app.mDemo->mBuffer.GetData(), app.mDemo->mBuffer.GetSize());
    app.mDemoRecording = false;

    struct ReplayApp : TestApp {
        std::pair<int, int> CursorMouse() const { return {mMouseClientX, mMouseClientY}; }
    } replay;
    replay.mDemoPlaying = true;
    replay.mDemo->mBuffer = stream;
    replay.mDemo->mBuffer.RewindRead();
    std::vector<std::pair<int, int>> seen;
    ProbeWidget* probe = replay.AddFocusedProbe();
    probe->onUpdate = [&] {
        if (replay.mUpdateCount == 5 || replay.mUpdateCount == 8)
            seen.push_back(replay.CursorMouse());
        replay.Send(WM_MOUSEMOVE, 0, MakeLParam(7, 9)); // the live mouse
    };
    StepUntil(replay, [&] { return replay.mUpdateCount >= 10; });
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{200, 150}, {210, 140}}));
    EXPECT_EQ(replay.CursorMouse(), std::make_pair(210, 140));

    replay.mDemoDialogOpen = true;
    replay.Send(WM_MOUSEMOVE, 0, MakeLParam(7, 9));
    EXPECT_EQ(replay.CursorMouse(), std::make_pair(7, 9));
    replay.mDemoDialogOpen = false;
    replay.RemoveProbe(probe);
}

TEST(DemoTest, FileRefusalsAndVersionOne)
{
    TestSupport::TempDir folder;
    Buffer goodMarkers;
    goodMarkers.WriteInt32(1);
    goodMarkers.WriteString("boss");
    goodMarkers.WriteInt32(500);
    Buffer shortMarkers;
    shortMarkers.WriteInt32(3);
    shortMarkers.WriteString("only");
    shortMarkers.WriteInt32(10);
    const std::string good = BufferBytes(goodMarkers);
    const std::string few = BufferBytes(shortMarkers);
    const std::string stream(4, '\0');

    struct Case {
        const char* name;
        std::string bytes;
        bool ok;
        std::string error;
        size_t markers;
    };
    const Case cases[] = {
        {"other product", DemoFileBytes(2, "Other", &good, 100, stream), false, "This demo file appears to be for 'Other'", 0},
        {"marker count above the markers", DemoFileBytes(2, "Product", &few, 100, stream), false, "Invalid demo file.", 0},
        {"version 1 without markers", DemoFileBytes(1, "Product", nullptr, 100, stream), true, "", 0},
        {"version 2 with a marker", DemoFileBytes(2, "Product", &good, 100, stream), true, "", 1},
        {"no record byte", DemoFileBytes(2, "Product", &good, 100, ""), false, "Invalid demo file.", 0},
        {"bad magic", std::string(20, 'x'), false, "Invalid demo file.", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestApp app;
        folder.WriteFile("case.dmo", c.bytes);
        app.mDemoFileName = folder.File("case.dmo");
        std::string error;
        EXPECT_EQ(app.ReadDemoFile(error), c.ok);
        EXPECT_EQ(error, c.error);
        if (c.ok) {
            EXPECT_EQ(app.mDemo->mMarkers.size(), c.markers);
            EXPECT_EQ(app.mDemoLength, 100);
            EXPECT_EQ(app.mRandomSeed, 1234);
        }
    }
    TestApp app;
    app.mDemoFileName = folder.File("missing.dmo");
    std::string error;
    EXPECT_FALSE(app.ReadDemoFile(error));
    EXPECT_EQ(error, "Demo file not found: " + folder.File("missing.dmo"));
}

TEST(DemoTest, JumpTargets)
{
    TestApp app;
    app.mFrameTime = 10;
    app.mDemoLength = 30000;
    app.HandleDemoReplayChar('8');
    EXPECT_EQ(app.mDemoJumpTarget, 29000);
    app.HandleDemoReplayChar('4');
    EXPECT_EQ(app.mDemoJumpTarget, 30000 - 12000);
    app.HandleDemoReplayChar('0');
    EXPECT_EQ(app.mDemoJumpTarget, 30000);
    EXPECT_EQ(DemoRecorder::ParseJumpTime("1:30"), 90);
    EXPECT_EQ(DemoRecorder::ParseJumpTime("1:02:03"), 3723);
    EXPECT_EQ(app.mDemo->JumpTargetForText("0:5"), 30000 - 600);
    app.mUpdateCount = 77;
    app.HandleDemoReplayChar('n');
    EXPECT_EQ(app.mDemoJumpTarget, 78);
    EXPECT_TRUE(app.mDemoStepDraw);
}

// After the user closed the window, the reads answer at once without taking records.
TEST(DemoTest, ReadsAfterACloseRequestDoNotReadTheDemo)
{
    TestApp app;
    app.mDemoRecording = true;
    app.FileExists("nothing-here");
    Buffer file;
    app.ReadBufferFromFile("nothing-here", file);
    Buffer stream = app.mDemo->mBuffer;
    app.mDemoRecording = false;
    app.mDemoPlaying = true;
    app.mDemo->mBuffer = stream;
    app.mDemo->mBuffer.RewindRead();
    app.mCloseRequested = true;
    EXPECT_TRUE(app.FileExists("nothing-here"));
    EXPECT_FALSE(app.ReadBufferFromFile("nothing-here", file));
    EXPECT_EQ(app.mDemo->mBuffer.GetReadBitPos(), 0);
}

// A recorded registry value longer than the caller's buffer is never copied into it.
TEST(DemoTest, ReplayedRegistryReadStaysInTheCallersBuffer)
{
    TestApp app;
    app.mRegistryKey = "DemoTest";
    app.mDemoRecording = true;
    ASSERT_TRUE(app.RegistryWriteString("Name", "a rather long value"));
    std::vector<uint8_t> big(64);
    uint32_t type = 0, size = 64;
    ASSERT_TRUE(app.RegistryRead("Name", type, big.data(), size));
    Buffer stream = app.mDemo->mBuffer;
    app.mDemoRecording = false;
    app.mDemoPlaying = true;
    app.mDemo->mBuffer = stream;
    app.mDemo->mBuffer.RewindRead();

    EXPECT_TRUE(app.RegistryWriteString("Name", "ignored"));
    uint8_t small[8] = {};
    uint8_t guard[8] = {};
    size = 4;
    EXPECT_FALSE(app.RegistryRead("Name", type, small, size));
    EXPECT_EQ(size, 20u); // what it would need
    EXPECT_EQ(std::string(reinterpret_cast<char*>(small), 8), std::string(8, '\0'));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(guard), 8), std::string(8, '\0'));
}

// Cut and damaged demos end the replay with its message; never a crash, never a hang.
TEST(DemoTest, DamagedStreamsEndTheReplay)
{
    FakeClockScope time;
    TestSupport::TempDir folder;
    // A recording with every kind of record.
    std::string bytes;
    {
        TestApp app;
        app.mRegistryKey = "DemoTest";
        app.mDemoFileName = folder.File("good.dmo");
        app.mDemoRecording = true;
        for (int i = 0; i < 30; ++i) {
            app.mUpdateCount = i * 7;
            app.mDemo->RecordMessage({app.Main(), WM_MOUSEMOVE, 0, MakeLParam(i * 13 % 300, i * 29 % 200)}, true, true);
            app.mDemo->RecordMessage({app.Main(), WM_KEYDOWN, uintptr_t('A' + i % 26), 0}, true, true);
            app.mDemo->RecordMessage({app.Main(), WM_LBUTTONDOWN, 0, MakeLParam(5, 5)}, true, true);
            std::string text = "text";
            app.SyncString(text);
            app.RegistryWriteInteger("Count", i);
            int value = 0;
            app.RegistryReadInteger("Count", value);
            app.FileExists("nothing");
        }
        ASSERT_TRUE(app.WriteDemoFile());
        std::ifstream in(folder.File("good.dmo"), std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    MersenneTwister random(99);
    const size_t headerSize = 4 + 4 + 4 + 2 + 7 + 4 + 4 + 4;
    for (int round = 0; round < 60; ++round) {
        std::string damaged = bytes;
        if (round % 2 == 0) {
            damaged.resize(headerSize + random.Next() % (bytes.size() - headerSize));
        } else {
            for (int k = 0; k < 4; ++k)
                damaged[headerSize + random.Next() % (bytes.size() - headerSize)] = char(random.Next());
        }
        folder.WriteFile("bad.dmo", damaged);
        TestApp app;
        app.mRegistryKey = "DemoTest";
        app.mDemoFileName = folder.File("bad.dmo");
        app.mDemoPlaying = true;
        // A damaged record may read as the loading completion, which waits for the
        // loading thread.
        app.mLoadingThreadDone = true;
        std::string error;
        if (!app.ReadDemoFile(error)) {
            EXPECT_EQ(error, "Invalid demo file.");
            continue;
        }
        ProbeWidget* probe = app.AddFocusedProbe();
        probe->onUpdate = [&] {
            std::string text;
            app.SyncString(text);
            int value = 0;
            app.RegistryReadInteger("Count", value);
        };
        StepUntil(app, [&] { return app.mUpdateCount >= 300 || app.mShutdown; }, 100000);
        // A damaged record may read as the user's close.
        EXPECT_TRUE(app.mUpdateCount == 300 || app.mShutdown) << "round " << round;
        if (app.mDemo->StreamFailed()) {
            EXPECT_EQ(app.mDemo->StreamError(), "Invalid demo file.");
        }
        app.RemoveProbe(probe);
    }
}

// Numbered demos are counted in their own folder; the oldest goes when enough are kept.
TEST(DemoTest, NumberedDemoFiles)
{
    TestSupport::TempDir folder;
    folder.WriteFile("zorvaapp3.dmo", "x");
    folder.WriteFile("zorvaapp7.dmo", "x");
    folder.WriteFile("zorvaappx.dmo", "x");
    folder.WriteFile("other9.dmo", "x");
    const std::string prefix = folder.Path() + "/zorvaapp";
    EXPECT_EQ(ManageDemoFiles(prefix, 2, true), 7);
    EXPECT_FALSE(std::ifstream(folder.File("zorvaapp3.dmo")).good());
    EXPECT_TRUE(std::ifstream(folder.File("zorvaapp7.dmo")).good());
    EXPECT_EQ(ManageDemoFiles(prefix, 2, true), 7); // one file: nothing deleted
    EXPECT_TRUE(std::ifstream(folder.File("zorvaapp7.dmo")).good());
    EXPECT_EQ(ManageDemoFiles(folder.Path() + "/none", 2, true), 0);
}

// The demo switches: "-recnum" numbers a new recording above the data folder's newest,
// "-playnum" counts back from it, "-demofile" names the file.
TEST(DemoTest, CommandLineSwitches)
{
    TestSupport::TempDir folder;
    const std::string previous = GetAppDataFolder();
    SetAppDataFolder(folder.Path());
    const std::string data = GetAppDataFolder();
    folder.WriteFile("zorvaapp4.dmo", "x");
    TestApp app;
    app.ParseCommandLineTokens("-recnum=3");
    EXPECT_TRUE(app.mDemoRecording);
    EXPECT_EQ(app.mDemoFileName, data + "zorvaapp5.dmo");
    app.ParseCommandLineTokens("-playnum=1");
    EXPECT_TRUE(app.mDemoPlaying);
    EXPECT_FALSE(app.mDemoRecording);
    EXPECT_EQ(app.mDemoFileName, data + "zorvaapp4.dmo");
    app.ParseCommandLineTokens("-record -demofile=mine.dmo");
    EXPECT_TRUE(app.mDemoRecording);
    EXPECT_FALSE(app.mDemoPlaying);
    EXPECT_EQ(app.mDemoFileName, data + "mine.dmo");
    app.ParseCommandLineTokens("-play");
    EXPECT_TRUE(app.mDemoPlaying);
    EXPECT_FALSE(app.mDemoRecording);
    SetAppDataFolder(previous);
}

// A read's record taken by its reader does not hold up the input recorded after it.
TEST(DemoTest, InputAfterATakenReadStillArrives)
{
    FakeClockScope time;
    TestSupport::TempDir folder;
    const std::string file = folder.File("read-then-key.dmo");
    auto run = [&](bool record) {
        TestApp app;
        EXPECT_TRUE(StartDemo(app, file, record));
        ProbeWidget* probe = app.AddFocusedProbe();
        std::string read;
        int keyTick = 0;
        probe->onUpdate = [&] {
            if (app.mUpdateCount == 10) {
                read = record ? "recorded" : "live";
                app.SyncString(read);
            }
            if (record && app.mUpdateCount == 30)
                app.Send(WM_KEYDOWN, uintptr_t('K'));
            if (keyTick == 0 && !probe->keysDown.empty())
                keyTick = app.mUpdateCount;
        };
        StepUntil(app, [&] { return app.mUpdateCount >= 60; });
        EXPECT_EQ(read, "recorded");
        EXPECT_EQ(probe->keysDown, std::vector<int>{'K'});
        app.RemoveProbe(probe);
        if (record) {
            EXPECT_TRUE(app.WriteDemoFile());
        }
        return keyTick;
    };
    const int recordedTick = run(true);
    EXPECT_EQ(run(false), recordedTick);
}

// While a demo records or replays, each update is followed by one frame step of a whole
// update, whatever the drawing pace: what moves by frame steps moves the same on replay.
TEST(DemoTest, FrameStepsFollowTheUpdatesWhileADemoRuns)
{
    FakeClockScope time;
    TestSupport::TempDir folder;
    TestApp app;
    app.mDemoFileName = folder.File("steps.dmo");
    app.mVsyncUpdates = true;
    app.mDemoRecording = true;
    ProbeWidget* probe = app.AddFocusedProbe();
    StepUntil(app, [&] { return app.mUpdateCount >= 50; });
    ASSERT_FALSE(probe->fractions.empty());
    EXPECT_EQ(int(probe->fractions.size()), probe->updates);
    for (float fraction : probe->fractions)
        EXPECT_FLOAT_EQ(fraction, 1.0f);
    app.RemoveProbe(probe);
}

// A replay takes the 3D test's outcome from its demo and tests nothing. Recorded where a
// stored success (with its warning) was used as it stood, without opening the device, and
// replayed where nothing is stored and no 3D device answers, the replay gets the recorded
// outcome, makes no device, and its stream stays in step: the read after the start-up
// gets its own recorded answer.
TEST(DemoTest, ReplayTakesTheRecorded3DTestOutcome)
{
    TestSupport::TempDir home;
    TestSupport::ScopedEnvironment environment;
    environment.Set("XDG_DATA_HOME", home.Path());
    auto dataFolder = TestSupport::ScopedSetting::Keep(GetAppDataFolder, SetAppDataFolder);
    const std::string product = "ZorvaDemo3D" + std::to_string(::getpid());
    Platform::Adapter3DInfo card;
    card.description = "Radeon 9800";
    card.identifier[0] = 7;

    auto start = [&](StartedApp& app, const std::string& settings, bool record) {
        app.mProductName = product;
        app.mRegistryKey = "Talvenor Studio\\DemoTest";
        app.mWidth = 320;
        app.mHeight = 240;
        app.mTest3D = true;
        app.SetSettingsFile(settings);
        app.mDemoFileName = home.File("run.dmo");
        if (record)
            app.mDemoRecording = true;
        else
            app.mDemoPlaying = true;
        app.Initialize();
    };
    auto outcome = [](StartedApp& app) {
        const D3DTester* tester = app.mDisplay != nullptr ? app.mDisplay->mD3DTester.get() : nullptr;
        if (tester == nullptr)
            return std::string("no test");
        return tester->mFailureReason + "|" + tester->mWarning + "|" + (tester->mFreshResult ? "fresh" : "stored");
    };

    {
        StartedApp app;
        app.mRegistryKey = "Talvenor Studio\\DemoTest";
        app.SetSettingsFile(home.File("recording.dat"));
        const uint8_t sz[] = "Low video memory.";
        ASSERT_TRUE(app.RegistryWriteInteger("Test3D\\Version", 2));
        ASSERT_TRUE(app.RegistryWriteInteger("Test3D\\MinVidMemory", 6));
        ASSERT_TRUE(app.RegistryWriteInteger("Test3D\\RecVidMemory", 14));
        ASSERT_TRUE(app.RegistryWrite("Test3D\\DisplayGUID", REG_BINARY, card.identifier, 16));
        ASSERT_TRUE(app.RegistryWrite("Test3D\\FailureReason", REG_SZ, sz + sizeof(sz) - 1, 1));
        ASSERT_TRUE(app.RegistryWrite("Test3D\\Warning", REG_SZ, sz, sizeof(sz)));
        app.device3D = [&] {
            auto fake = std::make_unique<Platform::FakeDevice3D>();
            fake->adapter = card;
            fake->openSucceeds = false; // the stored result must do
            return std::unique_ptr<Platform::Device3D>(std::move(fake));
        };
        start(app, home.File("recording.dat"), true);
        ASSERT_TRUE(app.mInitialized);
        EXPECT_EQ(outcome(app), "|Low video memory.|stored");
        std::string after = "recorded";
        app.SyncString(after);
    } // the demo is written as the application ends

    StartedApp app;
    int devicesMade = 0;
    app.device3D = [&] {
        ++devicesMade;
        auto fake = std::make_unique<Platform::FakeDevice3D>();
        fake->identifySucceeds = false;
        fake->openSucceeds = false;
        return std::unique_ptr<Platform::Device3D>(std::move(fake));
    };
    start(app, home.File("replay.dat"), false);
    ASSERT_TRUE(app.mInitialized);
    EXPECT_EQ(outcome(app), "|Low video memory.|stored");
    EXPECT_EQ(devicesMade, 0);
    std::string after = "live";
    app.SyncString(after);
    EXPECT_EQ(after, "recorded");
    EXPECT_FALSE(app.mDemo->StreamFailed());
}

namespace {

// A fake clock, in use while the object lives, that runs a function after each sleep: the
// one call a modal loop makes on every step while the replay stands still.
struct SteppedClock : Platform::FakeClock {
    std::function<void()> onSleep;
    Platform::Clock* previous;
    SteppedClock() : FakeClock(1000), previous(Platform::SetClock(this)) {}
    ~SteppedClock() override { Platform::SetClock(previous); }
    SteppedClock(const SteppedClock&) = delete;
    SteppedClock& operator=(const SteppedClock&) = delete;
    void Sleep(uint32_t milliseconds) override
    {
        FakeClock::Sleep(milliseconds);
        if (onSleep)
            onSleep();
    }
};

// The marker dialog's list, or null.
DemoMarkerList* MarkerListOf(Dialog& dialog)
{
    for (Widget* child : dialog.mWidgets)
        if (auto* list = dynamic_cast<DemoMarkerList*>(child))
            return list;
    return nullptr;
}

// A left click, or a double click, at a point of the screen, as the window sends them.
void PostClick(TestApp& app, int x, int y, bool twice)
{
    const intptr_t at = MakeLParam(x, y);
    app.Events().PostMessage({app.Main(), WM_MOUSEMOVE, 0, at});
    app.Events().PostMessage({app.Main(), WM_LBUTTONDOWN, MK_LBUTTON, at});
    app.Events().PostMessage({app.Main(), WM_LBUTTONUP, 0, at});
    if (twice) {
        app.Events().PostMessage({app.Main(), WM_LBUTTONDBLCLK, MK_LBUTTON, at});
        app.Events().PostMessage({app.Main(), WM_LBUTTONUP, 0, at});
    }
}

void ClickButton(TestApp& app, Dialog& dialog, const DialogButton& button)
{
    PostClick(app, dialog.mX + button.mX + button.mWidth / 2, dialog.mY + button.mY + button.mHeight / 2, false);
}

// Opens a replay dialog with its key, as the user types it, and acts on the dialog once it
// has been drawn. Gives up after 200 steps with a dialog open (and shuts the application
// down, which ends every dialog's loop). True when the dialog was drawn and acted on.
bool UseReplayDialog(TestApp& app, SteppedClock& clock, char key, const std::function<void(Dialog&)>& act)
{
    bool acted = false;
    int steps = 0;
    const int drawsBefore = app.drawAttempts;
    clock.onSleep = [&] {
        if (app.mDialogList.empty() || app.mShutdown)
            return;
        if (++steps > 200) {
            app.Shutdown();
            return;
        }
        if (!acted && app.drawAttempts > drawsBefore) {
            act(*app.mDialogList.back());
            acted = true;
        }
    };
    app.Send(WM_CHAR, uintptr_t(key));
    clock.onSleep = nullptr;
    return acted;
}

// Replays, at 10 ms a tick, a demo of the length given with no input, whose file carries
// the markers given.
::testing::AssertionResult ReplayMarkedDemo(TestApp& app, int32_t length,
                                            const std::vector<std::pair<std::string, int32_t>>& marks)
{
    Buffer markers;
    markers.WriteInt32(int32_t(marks.size()));
    for (const auto& [text, tick] : marks) {
        markers.WriteString(text);
        markers.WriteInt32(tick);
    }
    const std::string block = BufferBytes(markers);
    app.folder.WriteFile("marked.dmo", DemoFileBytes(2, "Product", &block, length, std::string(4, '\0')));
    app.mFrameTime = 10;
    return StartDemo(app, app.folder.File("marked.dmo"), false);
}

} // namespace

// The replay's marker list (key L) lists every marker still ahead with the replay time
// left at it and is drawn while the replay stands still; a double click on a marker jumps
// there and closes the list, CLOSE leaves without a jump.
TEST(DemoTest, MarkerListJumpsToTheMarkerChosen)
{
    SteppedClock clock;
    TestApp app;
    ASSERT_TRUE(ReplayMarkedDemo(app, 400, {{"intro", 5}, {"first", 100}, {"second", 200}, {"third", 300}}));
    StepUntil(app, [&] { return app.mUpdateCount >= 50; });

    std::vector<std::string> rows;
    auto listed = [&](Dialog& dialog) {
        rows.clear();
        if (DemoMarkerList* list = MarkerListOf(dialog))
            for (const DemoMarkerList::Row& row : list->mRows)
                rows.push_back(row.text);
    };
    ASSERT_TRUE(UseReplayDialog(app, clock, 'l', [&](Dialog& dialog) {
        listed(dialog);
        if (DemoMarkerList* list = MarkerListOf(dialog))
            PostClick(app, dialog.mX + list->mX + list->mWidth / 2,
                      dialog.mY + list->mY + list->RowTop(1) + list->RowHeight() / 2, true);
    }));
    EXPECT_EQ(rows, (std::vector<std::string>{"first (00:00:03)", "second (00:00:02)", "third (00:00:01)"}));
    EXPECT_EQ(app.mDemoJumpTarget, 200);
    EXPECT_TRUE(app.mDialogList.empty());
    EXPECT_FALSE(app.mDemoDialogOpen);
    // The replay runs on to the marker at once.
    StepUntil(app, [&] { return app.mUpdateCount >= 200; }, 1000);
    EXPECT_EQ(app.mUpdateCount, 200);

    ASSERT_TRUE(UseReplayDialog(app, clock, 'L', [&](Dialog& dialog) {
        listed(dialog);
        ClickButton(app, dialog, *dialog.mYesButton);
    }));
    EXPECT_EQ(rows, std::vector<std::string>{"third (00:00:01)"});
    EXPECT_EQ(app.mDemoJumpTarget, 200);
    EXPECT_TRUE(app.mDialogList.empty());
    EXPECT_FALSE(app.mShutdown);
}

// What is typed into "Jump To Time" goes to its field, not to the replay's keys (where
// "0" and "5" jump towards the end and "l" opens the marker list): CANCEL leaves the
// replay where it stands, OK jumps to the time typed.
TEST(DemoTest, TypingIntoJumpToTimeIsNoReplayKey)
{
    SteppedClock clock;
    TestApp app;
    ASSERT_TRUE(ReplayMarkedDemo(app, 30000, {}));
    StepUntil(app, [&] { return app.mUpdateCount >= 20; });
    auto type = [&](const std::string& text) {
        for (char c : text)
            app.Events().PostMessage({app.Main(), WM_CHAR, uintptr_t(c), 0});
    };
    ASSERT_TRUE(UseReplayDialog(app, clock, 'j', [&](Dialog& dialog) {
        type("0:5l");
        ClickButton(app, dialog, *dialog.mNoButton);
    }));
    EXPECT_EQ(app.mDemoJumpTarget, 0);
    EXPECT_TRUE(app.mDialogList.empty());

    ASSERT_TRUE(UseReplayDialog(app, clock, 'J', [&](Dialog& dialog) {
        type("0:5");
        ClickButton(app, dialog, *dialog.mYesButton);
    }));
    EXPECT_EQ(app.mDemoJumpTarget, 30000 - 600);
    EXPECT_TRUE(app.mDialogList.empty());
    EXPECT_FALSE(app.mShutdown);
}

// Recorded input that is due when a replay dialog opens waits for the dialog to close and
// then reaches the replayed widgets, not the dialog.
TEST(DemoTest, RecordedInputWaitsForAReplayDialog)
{
    SteppedClock clock;
    const Buffer stream = StreamOfOneKey(20, 'K');
    TestApp app;
    ReplayStream(app, stream);
    ProbeWidget* probe = app.AddFocusedProbe();
    // Stops right after the update of tick 20, before its recorded key is handed over.
    StepUntil(app, [&] { return app.mUpdateCount >= 20; });
    ASSERT_EQ(app.mUpdateCount, 20);
    ASSERT_TRUE(probe->keysDown.empty());
    ASSERT_TRUE(UseReplayDialog(app, clock, 'l', [&](Dialog& dialog) { ClickButton(app, dialog, *dialog.mYesButton); }));
    EXPECT_TRUE(probe->keysDown.empty());
    StepUntil(app, [&] { return app.mUpdateCount >= 30; });
    EXPECT_EQ(probe->keysDown, std::vector<int>{'K'});
    app.RemoveProbe(probe);
}

/*
 * Tests for the level file format, which is a 3-byte header (a zero byte, the width and the
 * height) followed by one 4-byte record per cell. ParseLevelFile turns such bytes into a
 * LevelLayout. EncodeLevelFile writes a layout back out, and ReadLevelFile reads one from disk.
 * The tests check which inputs are refused, how record bytes map to brick codes and flags, that
 * encoding round-trips, and that random damage never crashes the parser. The last tests cover how
 * LevelLoader maps a level number onto a file name, using two integers from a LevelSettings
 * object.
 */
#include "game/board/BrickFlags.h"
#include "game/board/CellFlags.h"
#include "game/board/LevelFile.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace {

// Builds a well-formed level image: the header, then width times height zeroed records, with
// firstRecord copied over the start of the record area. The copy stops at the end of the buffer,
// so an over-long firstRecord is cut rather than overrunning it. Width and height are stored as
// single bytes, so values above 255 wrap in the header even though the record area uses the full
// values.
std::vector<uint8_t> LevelBytes(int width, int height, const std::vector<uint8_t>& firstRecord = {})
{
    std::vector<uint8_t> bytes = {0, uint8_t(width), uint8_t(height)};
    // The size is 3 plus 4 bytes per cell; for example, 10 by 10 gives 403.
    bytes.resize(size_t(3 + 4 * width * height), 0);
    for (size_t i = 0; i < firstRecord.size() && 3 + i < bytes.size(); ++i)
        bytes[3 + i] = firstRecord[i];
    return bytes;
}

TEST(LevelFileTest, ErrorTable)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // The two 10 by 10 variants are exactly one byte off the expected 403, so the parser must
    // demand an exact length, not merely enough bytes.
    std::vector<uint8_t> longer = LevelBytes(10, 10);
    longer.push_back(0);
    std::vector<uint8_t> shorter = LevelBytes(10, 10);
    shorter.pop_back();
    // 16 by 16 is a consistent header and record count, refused only because it is over the
    // 1024-byte limit.
    std::vector<uint8_t> tooBig = LevelBytes(16, 16); // 1027 bytes
    // The last case announces 255 by 255 cells, which needs 3 + 4 * 65025 bytes, but carries only
    // three record bytes.
    const Case cases[] = {
        {"empty", {}},
        {"header only, short", {0, 10}},
        {"one byte long", longer},
        {"one byte short", shorter},
        {"width 0", {0, 0, 5}},
        {"height 0", {0, 5, 0}},
        {"larger than 1024 bytes", tooBig},
        {"size asks for more than the file", {0, 255, 255, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        // The output starts non-null so that each failure is seen to reset it to null, not leave
        // the old layout behind.
        auto layout = std::make_unique<LevelLayout>(1, 1);
        std::string error;
        EXPECT_FALSE(ParseLevelFile(c.bytes.data(), c.bytes.size(), &layout, &error)) << c.name;
        EXPECT_FALSE(layout) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
}

TEST(LevelFileTest, RecordsDecode)
{
    struct Case {
        std::vector<uint8_t> record;
        uint8_t code;
        uint32_t brickFlags;
        uint32_t cellFlags;
    };
    // Each row gives one record for cell (0, 0) and the code and flags expected from it. A first
    // byte of 2 or 3 makes the cell breakable, and 1 adds nothing. A second byte of 3 through 7
    // gives codes 254 down to 250, while 1, 2 and 8 give code 0. Third-byte bits 0x06 and 0x18
    // give raw brick flags 3 and 4, and 0x01 is dropped. A fourth byte of 0x03 gives brick flags
    // 8. Third-byte bits 0xE0 give the key way, key start and keyhole cell flags.
    const Case cases[] = {
        {{0, 0, 0, 0}, 0, 0, 0},
        {{2, 0, 0, 0}, 0, 0, kCellBreakable},
        {{3, 0, 0, 0}, 0, 0, kCellBreakable},
        {{1, 0, 0, 0}, 0, 0, 0},
        {{0, 3, 0, 0}, 254, 0, 0},
        {{0, 7, 0, 0}, 250, 0, 0},
        {{0, 1, 0, 0}, 0, 0, 0},
        {{0, 2, 0, 0}, 0, 0, 0},
        {{0, 8, 0, 0}, 0, 0, 0},
        {{0, 0, 0x06, 0}, 0, 3, 0},
        {{0, 0, 0x18, 0}, 0, 4, 0},
        {{0, 0, 0x01, 0}, 0, 0, 0},
        {{0, 0, 0, 0x03}, 0, 8, 0},
        {{0, 0, 0xE0, 0}, 0, 0, kCellKeyWay | kCellKeyStart | kCellKeyhole},
    };
    for (const Case& c : cases) {
        // A 2 by 1 level, so cell (1, 0) keeps an all-zero record and shows that decoding one
        // record does not spill into the next.
        std::vector<uint8_t> bytes = LevelBytes(2, 1, c.record);
        std::unique_ptr<LevelLayout> layout;
        ASSERT_TRUE(ParseLevelFile(bytes.data(), bytes.size(), &layout));
        const LevelLayoutCell& cell = layout->At(0, 0);
        EXPECT_EQ(cell.mBrickCode, c.code);
        EXPECT_EQ(cell.mCellType, kCellTypeCell);
        EXPECT_EQ(cell.mBrickFlags, c.brickFlags);
        EXPECT_EQ(cell.mCellFlags, c.cellFlags);
        // A zero record decodes to code 0 on a plain cell with no flags.
        EXPECT_EQ(layout->At(1, 0), (LevelLayoutCell{0, 1, 0, 0}));
    }
}

TEST(LevelFileTest, EncodeRoundTripAndRefusals)
{
    LevelLayout layout(10, 10);
    // Columns 0 to 4 get codes 254 down to 250, column 5 gets 0, and columns 6 to 9 start again at
    // 254. The brick flags vary with the row (chained, or chained plus double chained) and with
    // columns 2 and 3 (boxed, energized). The cell flags vary with odd rows and column 4. The
    // whole layout stays within what the format can hold, so it must survive encoding.
    for (int row = 0; row < 10; ++row)
        for (int column = 0; column < 10; ++column)
            layout.SetCell(column, row, uint8_t(column % 6 == 5 ? 0 : 254 - column % 5), kCellTypeCell,
                           (row % 3 == 0 ? kBrickChained : 0) | (row % 4 == 1 ? kBrickChained | kBrickDoubleChained : 0) |
                               (column == 2 ? kBrickBoxed : 0) | (column == 3 ? kBrickEnergized : 0),
                           (row % 2 ? kCellBreakable : 0) | (column == 4 ? kCellKeyWay : 0));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(EncodeLevelFile(layout, &bytes));
    // 3 header bytes plus 4 bytes for each of the 100 cells.
    EXPECT_EQ(bytes.size(), 403u);
    std::unique_ptr<LevelLayout> parsed;
    ASSERT_TRUE(ParseLevelFile(bytes.data(), bytes.size(), &parsed));
    // The decoded layout must equal the source cell for cell, so encoding and parsing agree on
    // every field used here.
    EXPECT_EQ(*parsed, layout);

    // Each of the layouts below holds something the file format cannot express, and each must make
    // encoding fail.
    std::string error;
    LevelLayout brick(1, 1);
    brick.SetCell(0, 0, 5, kCellTypeCell, 0, 0); // a fixed brick id
    EXPECT_FALSE(EncodeLevelFile(brick, &bytes, &error));
    EXPECT_FALSE(error.empty());
    LevelLayout sixth(1, 1);
    sixth.SetCell(0, 0, 249, kCellTypeCell, 0, 0); // a sixth level colour
    EXPECT_FALSE(EncodeLevelFile(sixth, &bytes));
    LevelLayout hole(1, 1);
    // A cell of type none cannot be encoded, because every record decodes to a cell of type
    // kCellTypeCell.
    hole.SetCell(0, 0, 0, kCellTypeNone, 0, 0);
    EXPECT_FALSE(EncodeLevelFile(hole, &bytes));
    LevelLayout big(16, 16);
    // 16 by 16 would encode to 1027 bytes, over the 1024-byte limit that the parser also enforces.
    EXPECT_FALSE(EncodeLevelFile(big, &bytes));
    LevelLayout mark(1, 1);
    // The group-mark cell flag also makes encoding fail.
    mark.SetCell(0, 0, 0, kCellTypeCell, 0, kCellGroupMark);
    EXPECT_FALSE(EncodeLevelFile(mark, &bytes));
}

// Truncations and byte flips of a valid level: each is an error or a layout, never a
// crash, and a layout always matches the size in the header.
TEST(LevelFileTest, MutatedLevelsFailCleanly)
{
    // The records are filled with varying bytes rather than zeros, so that flips and cuts hit
    // records with many bits set.
    std::vector<uint8_t> valid = LevelBytes(10, 10);
    for (size_t i = 3; i < valid.size(); ++i)
        valid[i] = uint8_t(i * 37);
    // A fixed seed makes the 3000 rounds the same on every run, so a failure can be replayed.
    std::mt19937 random(1234);
    for (int round = 0; round < 3000; ++round) {
        std::vector<uint8_t> bytes = valid;
        // Every third round truncates the data to a random length from 0 up to its full size.
        if (round % 3 == 0)
            bytes.resize(random() % (bytes.size() + 1));
        int flips = 1 + int(random() % 4);
        for (int k = 0; k < flips && !bytes.empty(); ++k)
            bytes[random() % bytes.size()] ^= uint8_t(1 + random() % 255);
        if (round % 5 == 0)
            bytes.insert(bytes.end(), random() % 700, uint8_t(random()));
        std::unique_ptr<LevelLayout> layout;
        std::string error;
        if (ParseLevelFile(bytes.data(), bytes.size(), &layout, &error)) {
            ASSERT_TRUE(layout);
            // Any accepted input must have exactly the length that its own header implies.
            EXPECT_EQ(bytes.size(), size_t(3 + 4 * layout->GetWidth() * layout->GetHeight()));
        } else {
            EXPECT_FALSE(layout);
            EXPECT_FALSE(error.empty());
        }
    }
}

TEST(LevelFileTest, ReadsThroughTheFileLayer)
{
    TestSupport::TempDir dir;
    std::vector<uint8_t> bytes = LevelBytes(3, 2, {2, 4, 0x20, 1});
    dir.WriteFile("level.level", std::string(bytes.begin(), bytes.end()));
    std::unique_ptr<LevelLayout> layout;
    ASSERT_TRUE(ReadLevelFile(&layout, dir.File("level.level")));
    EXPECT_EQ(layout->GetWidth(), 3);
    EXPECT_EQ(layout->At(0, 0), (LevelLayoutCell{253, 1, kBrickEnergized, kCellBreakable | kCellKeyWay}));

    std::string error;
    // A missing file fails, resets the output, and produces an error that names the file.
    EXPECT_FALSE(ReadLevelFile(&layout, dir.File("missing.level"), &error));
    EXPECT_FALSE(layout);
    EXPECT_NE(error.find("missing.level"), std::string::npos);
    // A file far longer than any level is refused, not cut.
    dir.WriteFile("long.level", std::string(bytes.begin(), bytes.end()) + std::string(2000, '\0'));
    EXPECT_FALSE(ReadLevelFile(&layout, dir.File("long.level")));
}

// A settings stub backed by a map. It counts only the reads of "set_level_files", so the tests can
// check how often the loader asks for the file count.
class FakeSettings : public LevelSettings {
public:
    std::map<std::string, int> values;
    int reads = 0;
    int GetInteger(const std::string& key, int defaultValue) override
    {
        if (key == "set_level_files")
            ++reads;
        auto it = values.find(key);
        return it == values.end() ? defaultValue : it->second;
    }
    void SetInteger(const std::string& key, int value) override { values[key] = value; }
};

TEST(LevelFileTest, LevelNumbersMapOntoFiles)
{
    FakeSettings settings;
    settings.values["set_level_files"] = 20;
    LevelLoader loader(settings);
    // With 20 files the results match the level number taken modulo the count, plus one: 25 gives
    // file 6, 19 gives file 20, and 0 gives file 1.
    EXPECT_EQ(loader.ChooseLevelFile(25), "levels\\level006.level");
    EXPECT_EQ(loader.ChooseLevelFile(19), "levels\\level020.level");
    EXPECT_EQ(loader.ChooseLevelFile(0), "levels\\level001.level");
    // The count is read once.
    settings.values["set_level_files"] = 3;
    EXPECT_EQ(loader.ChooseLevelFile(25), "levels\\level006.level");
    EXPECT_EQ(settings.reads, 1);

    // A start level of 7 overrides the level number once, and the loader then writes -1 to the
    // setting. The next call, for level 2, goes back to the count-based mapping and gives file 3.
    settings.values["set_start_level"] = 7;
    EXPECT_EQ(loader.ChooseLevelFile(2), "levels\\level007.level");
    EXPECT_EQ(settings.values["set_start_level"], -1);
    EXPECT_EQ(loader.ChooseLevelFile(2), "levels\\level003.level");
}

TEST(LevelFileTest, LevelFileCountBelowOneCountsAsOne)
{
    // A count of 0 or a negative count behaves as a single file, so every level, including the
    // negative level -3, maps to file 1.
    for (int count : {0, -4}) {
        FakeSettings settings;
        settings.values["set_level_files"] = count;
        LevelLoader loader(settings);
        EXPECT_EQ(loader.ChooseLevelFile(17), "levels\\level001.level") << count;
        EXPECT_EQ(loader.ChooseLevelFile(-3), "levels\\level001.level") << count;
    }
}

} // namespace

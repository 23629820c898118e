/*
 * Converts between the byte form of level files and LevelLayout, and chooses which file a level
 * number loads. ParseLevelFile checks the length against the header's width and height before
 * decoding each four-byte record with DecodeCell. EncodeLevelFile does the reverse, refusing any
 * cell the format cannot express. ReadLevelFile reads through the archive layer into
 * ParseLevelFile, and LevelLoader builds a path with LevelFilePath before calling ReadLevelFile.
 */
#include "game/board/LevelFile.h"

#include "game/board/BrickFlags.h"
#include "game/board/CellFlags.h"

#include "framework/files/PakInterface.h"

#include <algorithm>
#include <cstdio>

namespace {
void SetError(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
}

LevelLayoutCell DecodeCell(const uint8_t* record)
{
    using namespace LevelFileBits;
    LevelLayoutCell cell;
    // Every decoded cell is a playing cell; the format has no other cell type.
    cell.mCellType = kCellTypeCell;
    if (record[0] == kBreakable || record[0] == kBreakableAlt)
        cell.mCellFlags |= kCellBreakable;
    if (record[1] >= kFirstColor && record[1] <= kLastColor)
        cell.mBrickCode = uint8_t(kLevelColorCode - (record[1] - kFirstColor));
    else
        cell.mBrickCode = kRandomBrickCode;
    uint8_t bits = record[2];
    if (bits & kChained)
        cell.mBrickFlags |= kBrickChained;
    if (bits & kDoubleChained)
        cell.mBrickFlags |= kBrickChained | kBrickDoubleChained;
    if (bits & (kBoxed | kBoxedAlt))
        cell.mBrickFlags |= kBrickBoxed;
    if (bits & kKeyWay)
        cell.mCellFlags |= kCellKeyWay;
    if (bits & kKeyStart)
        cell.mCellFlags |= kCellKeyStart;
    if (bits & kKeyhole)
        cell.mCellFlags |= kCellKeyhole;
    if (record[3] & kEnergized)
        cell.mBrickFlags |= kBrickEnergized;
    return cell;
}
} // namespace

bool ParseLevelFile(const uint8_t* bytes, size_t size, std::unique_ptr<LevelLayout>* layout, std::string* error)
{
    if (!layout)
        return false;
    // Cleared before any check, so a failed parse never leaves an old layout behind.
    layout->reset();
    if (!bytes || size == 0) {
        SetError(error, "empty level file");
        return false;
    }
    if (size > size_t(kLevelFileMaxBytes)) {
        SetError(error, "level file longer than 1024 bytes");
        return false;
    }
    if (size < size_t(kLevelFileHeaderBytes)) {
        SetError(error, "level file too short for its header");
        return false;
    }
    int width = bytes[1];
    int height = bytes[2];
    if (width == 0 || height == 0) {
        SetError(error, "level of width or height 0");
        return false;
    }
    // Computed in 64 bits; e.g. a 5 by 5 level must be 3 + 4 * 25 = 103 bytes. With the 1024-byte
    // limit, width * height can be at most 255.
    int64_t expected = kLevelFileHeaderBytes + int64_t(kLevelFileCellBytes) * width * height;
    if (int64_t(size) != expected) {
        SetError(error, "level file of " + std::to_string(size) + " bytes, its size asks for " +
                            std::to_string(expected));
        return false;
    }
    auto result = std::make_unique<LevelLayout>(width, height);
    const uint8_t* record = bytes + kLevelFileHeaderBytes;
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column, record += kLevelFileCellBytes)
            result->At(column, row) = DecodeCell(record);
    *layout = std::move(result);
    return true;
}

bool EncodeLevelFile(const LevelLayout& layout, std::vector<uint8_t>* bytes, std::string* error)
{
    using namespace LevelFileBits;
    if (!bytes)
        return false;
    bytes->clear();
    int width = layout.GetWidth();
    int height = layout.GetHeight();
    // The sizes are single bytes, hence 255; the byte total then rules out most sizes, e.g. 16 by
    // 16 needs 1027 bytes.
    if (width <= 0 || height <= 0 || width > 255 || height > 255 ||
        kLevelFileHeaderBytes + int64_t(kLevelFileCellBytes) * width * height > kLevelFileMaxBytes) {
        SetError(error, "a level of " + std::to_string(width) + " by " + std::to_string(height) +
                            " cells does not fit a level file");
        return false;
    }
    std::vector<uint8_t> out = {0, uint8_t(width), uint8_t(height)};
    const uint32_t brickFlagsAllowed = kBrickChained | kBrickDoubleChained | kBrickBoxed | kBrickEnergized;
    const uint32_t cellFlagsAllowed = kCellKeyWay | kCellKeyStart | kCellKeyhole | kCellBreakable;
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            const LevelLayoutCell& cell = layout.At(column, row);
            std::string where = " at column " + std::to_string(column) + ", row " + std::to_string(row);
            if (cell.mCellType != kCellTypeCell) {
                SetError(error, "every cell of a level file is of type 1" + where);
                return false;
            }
            if ((cell.mBrickFlags & ~brickFlagsAllowed) || (cell.mCellFlags & ~cellFlagsAllowed) ||
                ((cell.mBrickFlags & kBrickDoubleChained) && !(cell.mBrickFlags & kBrickChained))) {
                SetError(error, "flags a level file cannot hold" + where);
                return false;
            }
            uint8_t color = 0;
            // Codes 250 to 254 map back to colour bytes 7 to 3, e.g. 252 gives 3 + 2 = 5; codes 0
            // and 255 both write 0, a random brick.
            if (cell.mBrickCode >= kLevelColorCode - (kLastColor - kFirstColor) && cell.mBrickCode <= kLevelColorCode)
                color = uint8_t(kFirstColor + (kLevelColorCode - cell.mBrickCode));
            else if (cell.mBrickCode != kRandomBrickCode && cell.mBrickCode != kRandomBrickCodeAlt) {
                SetError(error, "brick code " + std::to_string(cell.mBrickCode) + " a level file cannot hold" + where);
                return false;
            }
            uint8_t bits = 0;
            if (cell.mBrickFlags & kBrickDoubleChained)
                bits |= kDoubleChained;
            else if (cell.mBrickFlags & kBrickChained)
                bits |= kChained;
            if (cell.mBrickFlags & kBrickBoxed)
                bits |= kBoxed;
            if (cell.mCellFlags & kCellKeyWay)
                bits |= kKeyWay;
            if (cell.mCellFlags & kCellKeyStart)
                bits |= kKeyStart;
            if (cell.mCellFlags & kCellKeyhole)
                bits |= kKeyhole;
            // Record order matches DecodeCell. Only the first of each pair of alternative values
            // (2, 0x08) is ever written.
            out.push_back((cell.mCellFlags & kCellBreakable) ? kBreakable : 0);
            out.push_back(color);
            out.push_back(bits);
            out.push_back((cell.mBrickFlags & kBrickEnergized) ? kEnergized : 0);
        }
    }
    *bytes = std::move(out);
    return true;
}

bool ReadLevelFile(std::unique_ptr<LevelLayout>* layout, const std::string& name, std::string* error)
{
    if (!layout)
        return false;
    layout->reset();
    Zorva::PakFileHandle* file = Zorva::PakOpen(name, "rb");
    if (!file) {
        SetError(error, "cannot open " + name);
        return false;
    }
    // One byte more than a level may have tells a long file from a full one.
    std::vector<uint8_t> bytes(size_t(kLevelFileMaxBytes) + 1);
    size_t count = Zorva::PakRead(bytes.data(), 1, bytes.size(), file);
    Zorva::PakClose(file);
    bool ok = ParseLevelFile(bytes.data(), count, layout, error);
    if (!ok && error)
        *error = name + ": " + *error;
    return ok;
}

std::string LevelFilePath(int fileNumber)
{
    char name[32];
    // Three digits with leading zeros: 7 gives "levels\level007.level"; larger numbers use more
    // digits, which the 32-byte buffer holds.
    std::snprintf(name, sizeof name, "levels\\level%03d.level", fileNumber);
    return name;
}

std::string LevelLoader::ChooseLevelFile(int levelIndex)
{
    if (mFileCount == 0)
        mFileCount = std::max(1, mSettings.GetInteger("set_level_files", 1));
    // C++ % keeps the sign of the left side, so negatives are shifted up: with 20 files, index -1
    // gives 19, file 20; index 25 gives 5, file 6.
    int index = levelIndex % mFileCount;
    if (index < 0)
        index += mFileCount;
    int startLevel = mSettings.GetInteger("set_start_level", -1);
    if (startLevel != -1) {
        // Reset before use so the start level applies to one call only; it bypasses the modulo and
        // is used as given.
        mSettings.SetInteger("set_start_level", -1);
        index = startLevel - 1;
    }
    return LevelFilePath(index + 1);
}

bool LevelLoader::LoadLevel(std::unique_ptr<LevelLayout>* layout, int levelIndex, std::string* error)
{
    return ReadLevelFile(layout, ChooseLevelFile(levelIndex), error);
}

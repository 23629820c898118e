#pragma once

#include "game/board/LevelLayout.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Level files "levels\levelNNN.level": byte 0 unused, byte 1 width, byte 2 height, then
// four bytes per cell, rows top to bottom:
//   byte 0  2 or 3: breakable cell
//   byte 1  0: random brick; 3..7: the level's colour 1..5; other values: random brick
//   byte 2  0x02 chained, 0x04 chained twice, 0x08 or 0x10 boxed, 0x20 key way,
//           0x40 key start, 0x80 keyhole
//   byte 3  0x01 energized
// Every cell of a level file is a cell of the playing area (type 1).
constexpr int kLevelFileHeaderBytes = 3;
constexpr int kLevelFileCellBytes = 4;
constexpr int kLevelFileMaxBytes = 1024;

namespace LevelFileBits {
constexpr uint8_t kBreakable = 2;
constexpr uint8_t kBreakableAlt = 3;
constexpr uint8_t kFirstColor = 3;
constexpr uint8_t kLastColor = 7;
constexpr uint8_t kChained = 0x02;
constexpr uint8_t kDoubleChained = 0x04;
constexpr uint8_t kBoxed = 0x08;
constexpr uint8_t kBoxedAlt = 0x10;
constexpr uint8_t kKeyWay = 0x20;
constexpr uint8_t kKeyStart = 0x40;
constexpr uint8_t kKeyhole = 0x80;
constexpr uint8_t kEnergized = 0x01;
} // namespace LevelFileBits

// Turns the bytes of a level file into a layout. False, with *error saying why (when
// given), for a file that is empty, longer than 1024 bytes, of width or height 0, or
// whose length is not exactly 3 + 4 * width * height.
bool ParseLevelFile(const uint8_t* bytes, size_t size, std::unique_ptr<LevelLayout>* layout,
                    std::string* error = nullptr);

// The bytes of a level file for a layout whose cells use only what a level file can say
// (brick codes 0 or the level colours 1..5, the flags of the table above). False with
// *error for a layout that does not fit (size, brick code, flags).
bool EncodeLevelFile(const LevelLayout& layout, std::vector<uint8_t>* bytes, std::string* error = nullptr);

// Reads a level file by name through the archive layer.
bool ReadLevelFile(std::unique_ptr<LevelLayout>* layout, const std::string& name, std::string* error = nullptr);

// The application's integer settings as the level loader sees them.
class LevelSettings {
public:
    virtual ~LevelSettings() = default;
    virtual int GetInteger(const std::string& key, int defaultValue) = 0;
    virtual void SetInteger(const std::string& key, int value) = 0;
};

// Maps the player's 0-based level number onto the level files: "set_level_files" files
// (read once; a value below 1 counts as 1), taken modulo; a "set_start_level" other than -1
// (1-based) is used once instead and then set back to -1.
class LevelLoader {
public:
    explicit LevelLoader(LevelSettings& settings) : mSettings(settings) {}

    // The file path for a level index, consuming a pending start level.
    std::string ChooseLevelFile(int levelIndex);
    bool LoadLevel(std::unique_ptr<LevelLayout>* layout, int levelIndex, std::string* error = nullptr);

private:
    LevelSettings& mSettings;
    int mFileCount = 0; // 0 until read
};

// "levels\levelNNN.level" of a 1-based file number.
std::string LevelFilePath(int fileNumber);

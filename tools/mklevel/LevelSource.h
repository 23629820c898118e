#pragma once

#include "game/board/LevelLayout.h"

#include <memory>
#include <string>
#include <vector>

// A level as its readable source (data/levels/README.md has the format): a header with
// the number of colours, then one row of two-character cells per line.
struct LevelSource {
    std::string mTitle;
    int mColors = 0;
    std::unique_ptr<LevelLayout> mLayout;
};

constexpr int kMinLevelColors = 3;
constexpr int kMaxLevelColors = 5;

// Reads a source and checks that it makes a sound level: known cells, even rows, a size a
// level file holds, colours within the level's count, and a key way on which the key can
// fall from its start to the keyhole in some turn of the board. False with the line and
// the reason in *error.
bool ParseLevelSource(const std::string& text, LevelSource* source, std::string* error);

// The source text of a layout read from a level file (the colours line says how many
// colours it uses, at least kMinLevelColors). False for cells a source cannot write.
bool FormatLevelSource(const LevelLayout& layout, const std::string& title, int colors, std::string* text);

// Reads the source file and writes the level file next to nothing else: the output is
// written under a temporary name and renamed, so a refused level leaves no file.
bool BuildLevelFile(const std::string& sourcePath, const std::string& outputPath, std::string* error);

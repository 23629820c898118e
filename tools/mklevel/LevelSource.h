#pragma once

#include "game/board/LevelLayout.h"

#include <memory>
#include <string>
#include <vector>

// A level as its readable source (data/levels/README.md has the format): an optional
// title, then one row of two-character cells per line.
struct LevelSource {
    std::string mTitle;
    std::unique_ptr<LevelLayout> mLayout;
};

// The level colours a cell can name: the play screen deals five colours or more to every
// mode, so the first five always exist.
constexpr int kFixedLevelColors = 5;

// Reads a source and checks that it makes a sound level: known cells, even rows, a size
// the board and a level file hold, and a key way on which the key can fall from its start
// to the keyhole in some turn of the board and never be trapped on the way. False with the
// line and the reason in *error.
bool ParseLevelSource(const std::string& text, LevelSource* source, std::string* error);

// The source text of a layout read from a level file. False for cells a source cannot
// write.
bool FormatLevelSource(const LevelLayout& layout, const std::string& title, std::string* text);

// Reads the source file and writes the level file next to nothing else: the output is
// written under a temporary name and renamed, so a refused level leaves no file.
bool BuildLevelFile(const std::string& sourcePath, const std::string& outputPath, std::string* error);

/*
 * Turns a level's readable text into a LevelLayout, turns a layout back into that text, and builds
 * a level file from a source file. ParseLevelSource reads the lines one by one. Each row is made
 * of two-character cells: the first character is looked up in kGrounds for cell flags, and the
 * second is either a colour digit or a letter looked up in kBricks. The rows are checked for even
 * width, for size and for a sound key way before they go into the LevelSource. FormatLevelSource
 * maps cells back through the same two tables. BuildLevelFile chains reading, parsing,
 * EncodeLevelFile and a write to a ".part" file that is then renamed.
 */
#include "tools/mklevel/LevelSource.h"

#include "game/board/BrickFlags.h"
#include "game/board/CellFlags.h"
#include "game/board/Grid.h"
#include "game/board/KeyWay.h"
#include "game/board/LevelFile.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

// Maps a ground symbol, the first character of a cell, to the cell flags it sets. Parsing finds an
// entry by its symbol; formatting finds it by an exact match of the flags.
struct Ground {
    char symbol;
    uint32_t cellFlags;
};

const Ground kGrounds[] = {
    {'.', 0},
    {'#', kCellBreakable},
    {'=', kCellKeyWay},
    {'%', kCellKeyWay | kCellBreakable},
    {'S', kCellKeyWay | kCellKeyStart},
    {'s', kCellKeyWay | kCellKeyStart | kCellBreakable},
    {'H', kCellKeyWay | kCellKeyhole},
    {'h', kCellKeyWay | kCellKeyhole | kCellBreakable},
};

// Maps the second character of a cell, when it is a letter, to brick flags; colour digits are
// handled apart from this table.
struct Brick {
    char symbol;
    uint32_t brickFlags;
};

const Brick kBricks[] = {
    {'.', 0},
    {'c', kBrickChained},
    {'C', kBrickChained | kBrickDoubleChained},
    {'b', kBrickBoxed},
    {'e', kBrickEnergized},
};

// Always returns false, so callers can write return Fail(...). A line of 0 or less drops the "line
// N: " prefix, which is used for errors about the whole level. A null error is allowed.
bool Fail(std::string* error, int line, const std::string& text)
{
    if (error)
        *error = (line > 0 ? "line " + std::to_string(line) + ": " : std::string()) + text;
    return false;
}

// Strips spaces, tabs and carriage returns at both ends, so CRLF sources parse like LF ones; an
// all-blank line becomes empty.
std::string Trim(const std::string& text)
{
    size_t begin = text.find_first_not_of(" \t\r");
    if (begin == std::string::npos)
        return std::string();
    size_t end = text.find_last_not_of(" \t\r");
    return text.substr(begin, end - begin + 1);
}

} // namespace

// The source is reset first, so after any failure it holds an empty title and no layout. Rows are
// gathered as plain cells and go into a LevelLayout only once width and size have passed.
bool ParseLevelSource(const std::string& text, LevelSource* source, std::string* error)
{
    if (!source)
        return false;
    *source = LevelSource();
    std::istringstream lines(text);
    std::string line;
    int lineNumber = 0;
    std::string title;
    std::vector<std::vector<LevelLayoutCell>> rows;
    while (std::getline(lines, line)) {
        ++lineNumber;
        line = Trim(line);
        // Skipped lines are still counted, so error line numbers match the file.
        if (line.empty() || line[0] == ';')
            continue;
        // The keyword must stand alone or be followed by a space. A line such as "titles" is read
        // as a row and then fails as a cell. "title" alone sets an empty title, and a later title
        // line replaces an earlier one.
        if (line.rfind("title", 0) == 0 && (line.size() == 5 || line[5] == ' ')) {
            title = Trim(line.substr(5));
            continue;
        }
        // Sources once named a colour count; play never read it (every mode deals its own).
        if (line.rfind("colors", 0) == 0)
            return Fail(error, lineNumber, "a level names no colour count: each play mode deals its own colours");
        std::vector<LevelLayoutCell> row;
        std::istringstream words(line);
        std::string word;
        while (words >> word) {
            if (word.size() != 2)
                return Fail(error, lineNumber, "cell \"" + word + "\" is not two characters");
            LevelLayoutCell cell;
            cell.mCellType = kCellTypeCell;
            const Ground* ground = nullptr;
            for (const Ground& g : kGrounds)
                if (g.symbol == word[0])
                    ground = &g;
            if (!ground)
                return Fail(error, lineNumber, std::string("unknown ground '") + word[0] + "'");
            cell.mCellFlags = ground->cellFlags;
            char b = word[1];
            // Digits name level colours counted down from kLevelColorCode: '1' gives
            // kLevelColorCode and '3' gives kLevelColorCode - 2. '6' and above fall through to the
            // brick table and fail there. Colour cells keep their default brick flags.
            if (b >= '1' && b < '1' + kFixedLevelColors) {
                cell.mBrickCode = uint8_t(kLevelColorCode - (b - '1'));
            } else {
                const Brick* brick = nullptr;
                for (const Brick& k : kBricks)
                    if (k.symbol == b)
                        brick = &k;
                if (!brick)
                    return Fail(error, lineNumber, std::string("unknown brick '") + b + "'");
                cell.mBrickFlags = brick->brickFlags;
            }
            row.push_back(cell);
        }
        // Each row must be as wide as the first. A 7-cell row after a 9-cell first row fails here
        // with its own line number.
        if (!rows.empty() && row.size() != rows.front().size())
            return Fail(error, lineNumber,
                        "row of " + std::to_string(row.size()) + " cells, the first has " +
                            std::to_string(rows.front().size()));
        rows.push_back(std::move(row));
    }
    if (rows.empty())
        return Fail(error, 0, "no rows");
    int width = int(rows.front().size());
    int height = int(rows.size());
    const int side = Grid::kDefaultCellsPerSide;
    // The product is taken in 64 bits, so a very large source cannot overflow int before it is
    // compared with kLevelFileMaxBytes.
    if (width > side || height > side || 3 + 4 * int64_t(width) * height > kLevelFileMaxBytes)
        return Fail(error, 0,
                    "a level of " + std::to_string(width) + " by " + std::to_string(height) +
                        " cells is larger than the board of " + std::to_string(side) + " by " +
                        std::to_string(side));
    auto layout = std::make_unique<LevelLayout>(width, height);
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            layout->At(column, row) = rows[size_t(row)][size_t(column)];
    std::string wayError;
    // Only after the key way check passes is the source filled, so a refused level never leaves a
    // layout in it.
    if (!CheckKeyWay(*layout, &wayError))
        return Fail(error, 0, wayError);
    source->mTitle = title;
    source->mLayout = std::move(layout);
    return true;
}

// Each cell needs type kCellTypeCell and flags exactly equal to one ground. Its brick must be
// either a colour code in the five-colour range with no brick flags, or kRandomBrickCode with
// flags matching a brick. Anything else returns false and leaves *text untouched.
bool FormatLevelSource(const LevelLayout& layout, const std::string& title, std::string* text)
{
    if (!text)
        return false;
    std::string out;
    if (!title.empty())
        out += "title " + title + "\n";
    for (int row = 0; row < layout.GetHeight(); ++row) {
        for (int column = 0; column < layout.GetWidth(); ++column) {
            const LevelLayoutCell& cell = layout.At(column, row);
            const Ground* ground = nullptr;
            for (const Ground& g : kGrounds)
                if (g.cellFlags == cell.mCellFlags)
                    ground = &g;
            if (!ground || cell.mCellType != kCellTypeCell)
                return false;
            char brick = 0;
            if (cell.mBrickCode >= kLevelColorCode - (kFixedLevelColors - 1) && cell.mBrickCode <= kLevelColorCode) {
                if (cell.mBrickFlags != 0)
                    return false;
                // Example: code kLevelColorCode - 1 writes '2', which ParseLevelSource reads back
                // to the same code.
                brick = char('1' + (kLevelColorCode - cell.mBrickCode));
            } else if (cell.mBrickCode == kRandomBrickCode) {
                for (const Brick& k : kBricks)
                    if (k.brickFlags == cell.mBrickFlags)
                        brick = k.symbol;
            }
            if (!brick)
                return false;
            // Cells are separated by spaces and each row ends in '\n', the layout ParseLevelSource
            // splits on.
            if (column > 0)
                out += ' ';
            out += ground->symbol;
            out += brick;
        }
        out += '\n';
    }
    *text = out;
    return true;
}

// Every error is prefixed with the source path. Nothing reaches outputPath unless parsing,
// encoding and the write all succeed.
bool BuildLevelFile(const std::string& sourcePath, const std::string& outputPath, std::string* error)
{
    std::ifstream input(sourcePath, std::ios::binary);
    if (!input)
        return Fail(error, 0, "cannot read " + sourcePath);
    std::ostringstream text;
    text << input.rdbuf();
    LevelSource source;
    std::string reason;
    if (!ParseLevelSource(text.str(), &source, &reason))
        return Fail(error, 0, sourcePath + ": " + reason);
    std::vector<uint8_t> bytes;
    if (!EncodeLevelFile(*source.mLayout, &bytes, &reason))
        return Fail(error, 0, sourcePath + ": " + reason);
    std::string partial = outputPath + ".part";
    {
        std::ofstream output(partial, std::ios::binary | std::ios::trunc);
        output.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!output.flush()) {
            output.close();
            std::remove(partial.c_str());
            return Fail(error, 0, "cannot write " + outputPath);
        }
    }
    // A failed rename removes the partial file, so no ".part" file is left behind.
    if (std::rename(partial.c_str(), outputPath.c_str()) != 0) {
        std::remove(partial.c_str());
        return Fail(error, 0, "cannot write " + outputPath);
    }
    return true;
}

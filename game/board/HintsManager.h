#pragma once

#include "game/common/Singleton.h"

#include <map>
#include <string>

namespace Zorva {
class Image;
}
class TiXmlDocument;

// Hint numbers: what the game explains once, the first time the player meets it.
enum HintNumber {
    kHintTalvenor = 0,
    kHintBreakCells = 1,
    kHintKeyAppear = 2,
    kHintHoleAppear = 3,
    kHintBoardRotate = 4,
    kHintBoardRotate2 = 5,
    kHintShuffle = 6,
    kHintMegaBonus = 7,
    kHintTimer = 8,
    kHintGameModes = 9,
    // 10 to 12 are remembered like the others but have no text; 13 and above count as shown.
    kHintLastTracked = 12,
};

// The texts and pictures of the hints, read from "properties\hints.xml": elements "hint"
// with an "id", each with an optional "image" (an image id) and an optional "text" (the
// text itself in "text", or a translation key in "id", which wins). Unknown ids are passed
// over; a later hint of the same id replaces the earlier one; a file that cannot be read
// leaves no hints.
class HintsManager : public Singleton<HintsManager> {
public:
    static constexpr const char* kFileName = "properties\\hints.xml";

    struct Hint {
        Zorva::Image* mImage = nullptr; // not owned; may be null
        std::string mText;
    };

    HintsManager();
    ~HintsManager() override = default;

    // False when hint is null or the number has no record.
    bool GetHint(int number, Hint* hint) const;
    void Load(const TiXmlDocument& document);
    // The number of the id in the file, -1 when it is none of them.
    static int NumberOfId(const std::string& id);

private:
    std::map<int, Hint> mHints;
};

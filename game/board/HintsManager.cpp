/*
 * Reads the hint table once, when the singleton is built, and afterwards answers lookups by hint
 * number. Load turns each known "hint" element into an image pointer and a text and files it under
 * the position of its id in kHintIds, which matches the HintNumber values 0 to 9; GetHint copies a
 * record out.
 */
#include "game/board/HintsManager.h"

#include "framework/files/TinyXmlFunctions.h"
#include "game/app/GlobalLookups.h"

#include <iterator>

namespace {
constexpr const char* kHintIds[] = {"talvenor",      "break_cells", "key_appear", "hole_appear", "board_rotate",
                                    "board_rotate2", "shuffle",     "mega_bonus", "timer",       "gamemodes"};

// An attribute's text, "" when absent.
std::string HintAttribute(const TiXmlElement* element, const char* name)
{
    const char* value = element->Attribute(name);
    return value != nullptr ? value : "";
}
} // namespace

HintsManager::HintsManager()
{
    // A file that fails to load leaves mHints empty, so every GetHint call returns false.
    TiXmlDocument document;
    if (Zorva::LoadXmlDocument(document, kFileName))
        Load(document);
}

int HintsManager::NumberOfId(const std::string& id)
{
    // Linear search; the index is the hint number, e.g. "shuffle" gives 6.
    for (int number = 0; number < int(std::size(kHintIds)); ++number)
        if (id == kHintIds[number])
            return number;
    return -1;
}

void HintsManager::Load(const TiXmlDocument& document)
{
    // Cleared first so that a second Load replaces the hints rather than merging with them.
    mHints.clear();
    const TiXmlElement* root = document.FirstChildElement("hints");
    if (root == nullptr)
        return;
    for (const TiXmlElement* element = root->FirstChildElement("hint"); element != nullptr;
         element = element->NextSiblingElement("hint")) {
        // An element without an id yields "", which matches no entry and is skipped.
        const int number = NumberOfId(HintAttribute(element, "id"));
        if (number < 0)
            continue;
        Hint hint;
        if (const TiXmlElement* image = element->FirstChildElement("image")) {
            const std::string id = HintAttribute(image, "id");
            if (!id.empty())
                hint.mImage = GetImageById(id);
        }
        if (const TiXmlElement* text = element->FirstChildElement("text")) {
            const std::string key = HintAttribute(text, "id");
            hint.mText = key.empty() ? HintAttribute(text, "text") : GetLocalizedString(key);
        }
        mHints[number] = hint;
    }
}

bool HintsManager::GetHint(int number, Hint* hint) const
{
    if (hint == nullptr)
        return false;
    auto found = mHints.find(number);
    if (found == mHints.end())
        return false;
    *hint = found->second;
    return true;
}

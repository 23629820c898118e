/*
 * Reads the trophy room's flower from its XML properties file and draws it: closed petals as
 * stone, opened ones as glass with a pulsing colourised second pass. Flower keeps each petal's
 * images, offsets, centre and mesh size. FlowerLevels keeps, in order, the level that opens each
 * petal and compares it with the profile's won level and the count of petals already opened.
 */
#include "game/screens/Flower.h"

#include "framework/files/TinyXmlFunctions.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "game/app/GlobalLookups.h"
#include "game/app/ProfileManager.h"
#include "game/effects/FastMath.h"

using namespace Zorva;

namespace {

void ReadPetalImage(const TiXmlElement* element, Image*& image, int& x, int& y)
{
    if (element == nullptr)
        return;
    // A missing id leaves the image unchanged. A missing x or y keeps its prior value, which is 0
    // from the Item's defaults.
    if (const char* id = element->Attribute("id"))
        image = GetImageById(id);
    element->QueryIntAttribute("x", &x);
    element->QueryIntAttribute("y", &y);
}

} // namespace

bool Flower::Load(const std::string& file)
{
    mItems.clear();
    TiXmlDocument document;
    if (!LoadXmlDocument(document, file))
        return false;
    const TiXmlElement* root = document.RootElement();
    // A root with any other name counts as a failure, with mItems already cleared.
    if (root == nullptr || std::string(root->Value()) != "flower")
        return false;
    for (const TiXmlElement* element = root->FirstChildElement("item"); element != nullptr;
         element = element->NextSiblingElement("item")) {
        Item item;
        if (element->QueryIntAttribute("id", &item.mId) != TIXML_SUCCESS)
            continue;
        ReadPetalImage(element->FirstChildElement("image_stone"), item.mStone, item.mStoneX, item.mStoneY);
        ReadPetalImage(element->FirstChildElement("image_glass"), item.mGlass, item.mGlassX, item.mGlassY);
        if (const TiXmlElement* center = element->FirstChildElement("center")) {
            center->QueryIntAttribute("x", &item.mCenterX);
            center->QueryIntAttribute("y", &item.mCenterY);
        } else if (item.mStone != nullptr) {
            item.mCenterX = item.mStone->GetWidth() / 2;
            item.mCenterY = item.mStone->GetHeight() / 2;
        }
        if (const TiXmlElement* mesh = element->FirstChildElement("meshsize"))
            mesh->QueryIntAttribute("size", &item.mMeshSize);
        mItems.push_back(item);
    }
    return true;
}

void Flower::Draw(Graphics* g)
{
    // Items are drawn from the last to the first, so items earlier in the file end up on top.
    for (auto it = mItems.rbegin(); it != mItems.rend(); ++it) {
        const Item& item = *it;
        // Petals with an id above mOpened are still stone. With mOpened 3, ids up to 3 show as
        // glass.
        if (item.mId > mOpened) {
            if (item.mStone != nullptr)
                g->DrawImage(item.mStone, item.mStoneX, item.mStoneY);
            continue;
        }
        if (item.mGlass == nullptr)
            continue;
        g->PushState();
        g->DrawImage(item.mGlass, item.mGlassX, item.mGlassY);
        // A second glass draw in mode 1, colourised white, makes the pulse. Alpha is (sin((tick +
        // id * 20) * 0.05) + 1) * 40, so it ranges 0 to 80, repeats about every 126 ticks, and
        // each id is 20 ticks out of phase.
        g->SetDrawMode(1);
        g->SetColorizeImages(true);
        g->SetColor(255, 255, 255, int((FastSin(float(mTick + item.mId * 20) * 0.05f) + 1) * 40));
        g->DrawImage(item.mGlass, item.mGlassX, item.mGlassY);
        g->PopState();
    }
}

bool Flower::GetItem(int id, Image** stone, int* x, int* y, int* centerX, int* centerY, int* meshSize) const
{
    const Item* found = nullptr;
    for (const Item& item : mItems)
        if (item.mId == id) {
            found = &item;
            break;
        }
    // The fallback item has all fields zero. Its mesh size is 0 rather than the default 10, so an
    // unknown id yields zeros everywhere.
    const Item none{.mMeshSize = 0};
    const Item& item = found != nullptr ? *found : none;
    if (stone != nullptr)
        *stone = item.mStone;
    if (x != nullptr)
        *x = item.mStoneX;
    if (y != nullptr)
        *y = item.mStoneY;
    if (centerX != nullptr)
        *centerX = item.mCenterX;
    if (centerY != nullptr)
        *centerY = item.mCenterY;
    if (meshSize != nullptr)
        *meshSize = item.mMeshSize;
    return found != nullptr;
}

FlowerLevels::FlowerLevels()
{
    // The levels come from the same file as the petals, under its "explode" element.
    Load(Flower::kFlowerFile);
}

bool FlowerLevels::Load(const std::string& file)
{
    mLevels.clear();
    TiXmlDocument document;
    if (!LoadXmlDocument(document, file))
        return false;
    const TiXmlElement* root = document.RootElement();
    // Only the "explode" child is needed here; the root's name is not checked.
    const TiXmlElement* explode = root != nullptr ? root->FirstChildElement("explode") : nullptr;
    if (explode == nullptr)
        return false;
    for (const TiXmlElement* level = explode->FirstChildElement("level"); level != nullptr;
         level = level->NextSiblingElement("level")) {
        int id = 0;
        // Levels without a readable id are skipped, so each later level moves up one petal index.
        if (level->QueryIntAttribute("id", &id) == TIXML_SUCCESS)
            mLevels.push_back(id);
    }
    return true;
}

bool FlowerLevels::IsDue(int wonLevel, int opened) const
{
    // opened indexes the next petal to open. With mLevels {5, 12}, opened 1 and wonLevel 11, 11 +
    // 1 >= 12 makes it due. An index that is negative, or past the list once every petal is open,
    // is never due.
    return opened >= 0 && opened < int(mLevels.size()) && wonLevel + 1 >= mLevels[size_t(opened)];
}

bool FlowerLevels::IsFlowerLevelDue() const
{
    return IsDue(GetProfileInt("game_current_level"), GetProfileInt("flower"));
}

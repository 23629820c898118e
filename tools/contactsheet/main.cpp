// contactsheet: one picture of the whole data set for a person to look over.
//
//   contactsheet [data folder] [sheet.png]
//
// Mounts "main.pak", "other.pak" and "voice.pak" of the data folder (the executable's
// folder by default), reads every manifest the game reads, and draws two screens put
// together from their pictures where the game places them (the loading screen half way
// and the main menu, at half size, and at full size beside the sheet as sheet_loading.png
// and sheet_menu.png), the bricks of every colour with all their cels, and chained, chained
// twice and boxed as the board draws them (sheet_bricks.png),
// then every image (over a chequered ground, so transparency shows; cel sheets with their
// grid) and every image font (a line of sample text) with its id, into sheet.png
// ("contact_sheet.png" in the current folder by default). The sheet and the bricks are
// also written as a deuteranope and a protanope would see them (sheet_deuteranopia.png,
// sheet_bricks_protanopia.png, ...), so that colours only a full colour sense tells apart
// show up. Prints every sound with its length, and writes the same listing beside the
// picture as a text file.
#include "framework/audio/DSoundManager.h"
#include "framework/audio/SoundFileReaders.h"
#include "framework/files/PakInterface.h"
#include "framework/graphics/FontData.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/ImageFont.h"
#include "framework/graphics/ImageLib.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/SysFont.h"
#include "framework/rasterizer/SWTri.h"
#include "framework/resources/ResourceManager.h"
#include "framework/resources/StandaloneResourceHost.h"
#include "game/board/BoardArt.h"
#include "game/board/BrickColored.h"
#include "game/board/BrickFlags.h"
#include "game/board/Grid.h"
#include "tools/dataset/DataSetIndex.h"
#include "tools/fontgen/FontSheetHost.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace Zorva;

namespace {

constexpr int kSheetWidth = 1400;
constexpr int kTileWidth = 216;
constexpr int kTileHeight = 136;
constexpr int kPreviewHeight = 104;
constexpr int kMargin = 8;

std::string ExecutableFolder()
{
    std::error_code error;
    fs::path self = fs::read_symlink("/proc/self/exe", error);
    return error ? std::string(".") : self.parent_path().string();
}

int AttributeInt(const DataSet::ResourceEntry& entry, const char* name, int fallback)
{
    auto it = entry.mAttributes.find(name);
    return it == entry.mAttributes.end() ? fallback : std::max(1, std::atoi(it->second.c_str()));
}

void Chequer(Graphics& g, int x, int y, int width, int height)
{
    for (int row = 0; row * 8 < height; ++row)
        for (int column = 0; column * 8 < width; ++column) {
            bool light = (row + column) % 2 == 0;
            g.SetColor(light ? Color(96, 96, 104) : Color(72, 72, 80));
            g.FillRect(x + column * 8, y + row * 8, std::min(8, width - column * 8), std::min(8, height - row * 8));
        }
}

// Pictures by id, loaded once.
class Pictures {
public:
    explicit Pictures(const DataSet::DataSetIndex& index) : mIndex(index) {}
    MemoryImage* Get(const std::string& id)
    {
        auto it = mImages.find(id);
        if (it != mImages.end())
            return it->second.get();
        std::unique_ptr<MemoryImage>& slot = mImages[id];
        const DataSet::ResourceEntry* entry = mIndex.Find(DataSet::ResourceKind::Image, id);
        std::string file = entry == nullptr ? "" : DataSet::FindWithExtensions(entry->mPath, DataSet::ImageExtensions());
        std::unique_ptr<ImageLib::Image> loaded = file.empty() ? nullptr : ImageLib::LoadImageFile(file, true);
        if (loaded) {
            slot = std::make_unique<MemoryImage>();
            slot->SetBits(loaded->GetBits(), loaded->mWidth, loaded->mHeight, true);
        }
        return slot.get();
    }

private:
    const DataSet::DataSetIndex& mIndex;
    std::map<std::string, std::unique_ptr<MemoryImage>> mImages;
};

void Place(Graphics& g, Pictures& pictures, const std::string& id, int x, int y)
{
    if (MemoryImage* image = pictures.Get(id))
        g.DrawImage(image, x, y);
}

// The loading screen as the title screen draws it, the bar half full.
void DrawLoadingScreen(Graphics& g, Pictures& pictures, Font* font)
{
    g.SetColor(Color(0, 0, 0));
    g.FillRect(0, 0, 800, 600);
    Place(g, pictures, "IMAGE_LOAD_QUENMOOR", 0, 0);
    if (font != nullptr) {
        g.SetFont(font);
        g.SetColor(Color(255, 255, 255));
        g.DrawString("Loading...", 400 - g.StringWidth("Loading...") / 2, 560);
        g.SetFont(nullptr);
    }
    MemoryImage* back = pictures.Get("IMAGE_LOAD_LINE_BACK");
    MemoryImage* fore = pictures.Get("IMAGE_LOAD_LINE_FORE");
    if (back != nullptr && fore != nullptr) {
        int x = (800 - back->mWidth) / 2;
        int y = 600 - back->mHeight - 5;
        g.DrawImage(back, x, y);
        g.DrawImage(fore, x, y, Rect(0, 0, back->mWidth / 2, fore->mHeight));
    }
}

// The main menu at rest: its layers where the menu draws them, the boards with their
// nails and labels, the title and the lantern.
void DrawMenuScreen(Graphics& g, Pictures& pictures)
{
    g.SetColor(Color(0, 0, 0));
    g.FillRect(0, 0, 800, 600);
    Place(g, pictures, "IMAGE_MENU_BACKGROUND", 0, 0);
    Place(g, pictures, "IMAGE_MENU_RIVER", 269, 362);
    Place(g, pictures, "IMAGE_MENU_CLOUDS", 0, 105);
    Place(g, pictures, "IMAGE_MENU_MIDDLE", 163, 155);
    Place(g, pictures, "IMAGE_MENU_GRASS1", 479, 392);
    Place(g, pictures, "IMAGE_MENU_GRASS2", 440, 408);
    Place(g, pictures, "IMAGE_MENU_MIDDLE2", 0, 0);
    Place(g, pictures, "IMAGE_MENU_STONE_FILL", 169, 465);
    Place(g, pictures, "IMAGE_MENU_STICK", 58, 205);
    Place(g, pictures, "IMAGE_MENU_FOREGROUND", 0, 460);
    if (MemoryImage* title = pictures.Get("IMAGE_TITLE_TEXT"))
        g.DrawImage(title, (800 - title->mWidth) / 2, 7);
    Place(g, pictures, "IMAGE_MENU_LAMP_LIGHT", 723, 233);
    Place(g, pictures, "IMAGE_MENU_LAMP", 723, 233);
    struct Board {
        const char* name;
        int x, y, nailX, nailY;
    };
    for (const Board& board : {Board{"START", 20, 224, 67, -10}, Board{"OPTIONS", 19, 305, 60, 15},
                               Board{"EXIT", 35, 390, 92, 20}}) {
        Place(g, pictures, std::string("IMAGE_MENU_BUTTON_") + board.name, board.x, board.y);
        Place(g, pictures, std::string("IMAGE_LABEL_") + board.name, board.x, board.y);
        Place(g, pictures, std::string("IMAGE_MENU_NAIL_") + board.name, board.x + board.nailX, board.y + board.nailY);
    }
}

// The board's own bricks, drawn by the game's brick code from the data set's "Bricks"
// group, for the overlays of chained and boxed bricks.
class BoardBricks {
public:
    explicit BoardBricks(const DataSet::DataSetIndex& index)
    {
        SWTri_InitTable();
        for (const std::string& manifest : index.Manifests())
            mManager.ParseResourcesFile(manifest);
        mLoaded = mManager.LoadResources("Bricks");
        if (mLoaded)
            LoadBoardArt([this](const std::string& id) { return mManager.FindImage(id).GetImage(); });
    }
    ~BoardBricks() { SetBoardArt(nullptr); }
    BoardBricks(const BoardBricks&) = delete;
    BoardBricks& operator=(const BoardBricks&) = delete;

    // The brick of a colour with the flags, at rest, its cel's corner at (x, y).
    void Draw(Graphics& g, int color, int flags, int x, int y)
    {
        if (!mLoaded)
            return;
        std::unique_ptr<BrickBase> brick(CreateBrick(color));
        if (!brick)
            return;
        brick->SetCell(4, 4);
        brick->SetFlags(flags);
        int cellX = 0, cellY = 0;
        GetGrid()->GetBrickImagePos(4, 4, GetBrickImageWidth(), GetBrickImageHeight(), &cellX, &cellY);
        g.PushState();
        g.Translate(x - cellX, y - cellY);
        brick->Draw(&g);
        g.PopState();
    }

private:
    DSoundManager mSounds{nullptr, false};
    StandaloneResourceHost mHost{&mSounds};
    ResourceManager mManager{&mHost};
    bool mLoaded = false;
};

// The bricks of the ten colours, one row each: every cel of the brick picture (rest, then
// the pulse a selected brick runs through), then its glow, over the board's dark ground;
// last the brick chained, chained twice and boxed, whose symbol must show through.
void DrawBricksScreen(Graphics& g, Pictures& pictures, BoardBricks& board)
{
    static const char* const kColors[] = {"RED",    "ORANGE",    "YELLOW", "GREEN", "PURPLE",
                                          "BLUE",   "TURQUOISE", "BEIGE",  "LEMON", "SNOW"};
    struct Overlay {
        const char* name;
        int flags;
    };
    static const Overlay kOverlays[] = {{"chained", kBrickChained},
                                        {"twice", kBrickChained | kBrickDoubleChained},
                                        {"boxed", kBrickBoxed}};
    constexpr int kOverlayLeft = 610;
    constexpr int kOverlayStep = 62;
    g.SetColor(Color(30, 26, 40));
    g.FillRect(0, 0, 800, 600);
    SysFont label("Arial", 11, true);
    g.SetFont(&label);
    g.SetColor(Color(230, 220, 200));
    for (int i = 0; i < 3; ++i)
        g.DrawString(kOverlays[i].name, kOverlayLeft + i * kOverlayStep + 22 - g.StringWidth(kOverlays[i].name) / 2, 14);
    for (int row = 0; row < 10; ++row) {
        const int y = 20 + row * 56;
        g.SetColor(Color(230, 220, 200));
        g.DrawString(kColors[row], 16, y + 28);
        MemoryImage* brick = pictures.Get(std::string("BRICK_") + kColors[row]);
        if (brick == nullptr)
            continue;
        // Brick cels are square and side by side.
        const int cels = std::max(1, brick->mWidth / std::max(1, brick->mHeight));
        const int size = brick->mWidth / cels;
        for (int cel = 0; cel < cels; ++cel)
            g.DrawImage(brick, 120 + cel * (size + 6), y, Rect(cel * size, 0, size, brick->mHeight));
        if (MemoryImage* glow = pictures.Get(std::string("BRICK_GLOW_") + kColors[row]))
            g.DrawImage(glow, 120 + cels * (size + 6) + 20, y);
        for (int i = 0; i < 3; ++i)
            board.Draw(g, row + 1, kOverlays[i].flags, kOverlayLeft + i * kOverlayStep, y);
    }
    g.SetFont(nullptr);
}

// A picture as seen with a colour-vision deficiency: the simulation matrices of Machado,
// Oliveira and Fernandes (2009) at full severity, applied in linear light.
enum class Vision { Deuteranopia, Protanopia };

void SimulateVision(MemoryImage& image, Vision vision)
{
    static constexpr std::array<float, 9> kDeuteranopia = {0.367322f, 0.860646f,  -0.227968f, 0.280085f, 0.672501f,
                                                           0.047413f, -0.011820f, 0.042940f,  0.968881f};
    static constexpr std::array<float, 9> kProtanopia = {0.152286f,  1.052583f,  -0.204868f, 0.114503f, 0.786281f,
                                                         0.099216f, -0.003882f, -0.048116f, 1.051998f};
    const std::array<float, 9>& m = vision == Vision::Deuteranopia ? kDeuteranopia : kProtanopia;
    std::array<float, 256> linear{};
    for (int i = 0; i < 256; ++i) {
        const float c = float(i) / 255.0f;
        linear[size_t(i)] = c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
    }
    auto encode = [](float c) {
        c = std::clamp(c, 0.0f, 1.0f);
        c = c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
        return uint32_t(std::lround(c * 255.0f));
    };
    uint32_t* bits = image.GetBits();
    if (bits == nullptr)
        return;
    std::map<uint32_t, uint32_t> seen; // pictures repeat their colours a lot
    for (int i = 0; i < image.mWidth * image.mHeight; ++i) {
        const uint32_t pixel = bits[i];
        auto it = seen.find(pixel & 0xFFFFFFu);
        if (it == seen.end()) {
            const float r = linear[(pixel >> 16) & 0xFF], gr = linear[(pixel >> 8) & 0xFF], b = linear[pixel & 0xFF];
            const uint32_t out = encode(m[0] * r + m[1] * gr + m[2] * b) << 16 |
                                 encode(m[3] * r + m[4] * gr + m[5] * b) << 8 | encode(m[6] * r + m[7] * gr + m[8] * b);
            it = seen.emplace(pixel & 0xFFFFFFu, out).first;
        }
        bits[i] = (pixel & 0xFF000000u) | it->second;
    }
    image.BitsChanged();
}

// Writes the picture and its two colour-deficiency views (name_deuteranopia.png and
// name_protanopia.png beside it); false when a file cannot be written.
bool WriteWithVisionViews(const std::string& path, const MemoryImage& picture)
{
    bool written = ImageLib::WritePNG(path, const_cast<MemoryImage&>(picture).GetBits(), picture.mWidth, picture.mHeight);
    for (Vision vision : {Vision::Deuteranopia, Vision::Protanopia}) {
        MemoryImage view;
        view.SetBits(const_cast<MemoryImage&>(picture).GetBits(), picture.mWidth, picture.mHeight, true);
        SimulateVision(view, vision);
        fs::path file(path);
        const std::string name = vision == Vision::Deuteranopia ? "deuteranopia" : "protanopia";
        written = ImageLib::WritePNG((file.parent_path() / (file.stem().string() + "_" + name + ".png")).string(),
                                     view.GetBits(), view.mWidth, view.mHeight) &&
                  written;
    }
    return written;
}

// The full-size picture of a screen beside the sheet: sheet_menu.png for sheet.png.
std::string ScenePath(const std::string& sheet, const std::string& scene)
{
    fs::path path(sheet);
    return (path.parent_path() / (path.stem().string() + "_" + scene + ".png")).string();
}

struct SoundLine {
    std::string id;
    std::string file;
    double seconds = -1;
};

} // namespace

int main(int argc, char** argv)
{
    std::string folder = argc > 1 ? argv[1] : ExecutableFolder();
    std::string output = argc > 2 ? argv[2] : "contact_sheet.png";

    for (const char* pak : {"main.pak", "other.pak", "voice.pak"})
        if (!GetPakInterface()->AddPakFile(folder + "/" + pak))
            std::fprintf(stderr, "contactsheet: %s/%s is missing\n", folder.c_str(), pak);

    DataSet::DataSetIndex index;
    index.Load();
    for (const std::string& error : index.Errors())
        std::fprintf(stderr, "contactsheet: %s\n", error.c_str());

    // Images and fonts are laid out in tiles, fonts a full row each after the images.
    std::vector<const DataSet::ResourceEntry*> images;
    std::vector<const DataSet::ResourceEntry*> fonts;
    std::vector<SoundLine> sounds;
    for (const DataSet::ResourceEntry& entry : index.Entries()) {
        if (entry.mKind == DataSet::ResourceKind::Image)
            images.push_back(&entry);
        else if (entry.mKind == DataSet::ResourceKind::Font)
            fonts.push_back(&entry);
        else {
            SoundLine line{entry.mId, DataSet::FindWithExtensions(entry.mPath, DataSet::SoundExtensions())};
            std::vector<uint8_t> bytes;
            DecodedSound decoded;
            if (!line.file.empty() && ReadWholeFile(line.file, bytes)) {
                bool ok = line.file.size() > 4 && line.file.compare(line.file.size() - 4, 4, ".ogg") == 0
                              ? DecodeOggSound(std::make_shared<const std::vector<uint8_t>>(bytes), decoded)
                              : DecodeWavSound(bytes, decoded);
                if (ok && decoded.format.BlockAlign() > 0)
                    line.seconds = double(decoded.data.size()) / decoded.format.BlockAlign() / decoded.format.sampleRate;
            }
            sounds.push_back(line);
        }
    }
    // The music tracks are not resources but belong on the list.
    std::string musicList;
    if (DataSet::ReadDataFile("properties\\music.xml", musicList)) {
        size_t at = 0;
        while ((at = musicList.find("file=\"", at)) != std::string::npos) {
            size_t end = musicList.find('"', at + 6);
            SoundLine line{"music", musicList.substr(at + 6, end - at - 6)};
            std::vector<uint8_t> bytes;
            DecodedSound decoded;
            if (ReadWholeFile(line.file, bytes) &&
                DecodeOggSound(std::make_shared<const std::vector<uint8_t>>(bytes), decoded))
                line.seconds = double(decoded.data.size()) / decoded.format.BlockAlign() / decoded.format.sampleRate;
            sounds.push_back(line);
            at = end;
        }
    }

    const int columns = (kSheetWidth - kMargin) / (kTileWidth + kMargin);
    const int imageRows = int((images.size() + columns - 1) / columns);
    const int fontRowHeight = 64;
    const int sceneTop = 40;
    const int imagesTop = sceneTop + 300 + 2 * kMargin;
    const int height = imagesTop + imageRows * (kTileHeight + kMargin) + int(fonts.size()) * fontRowHeight + kMargin;

    FontGen::FontSheetHost host;
    MemoryImage sheet;
    sheet.Create(kSheetWidth, height);
    {
        Graphics g(&sheet);
        g.SetColor(Color(40, 34, 44));
        g.FillRect(0, 0, kSheetWidth, height);
        SysFont title("Arial", 16, true);
        SysFont label("Arial", 9);
        g.SetFont(&title);
        g.SetColor(Color(255, 220, 150));
        g.DrawString("Quenmoor data set: " + std::to_string(images.size()) + " images, " + std::to_string(fonts.size()) +
                         " fonts, " + std::to_string(sounds.size()) + " sounds and tracks",
                     kMargin, 26);

        {
            Pictures pictures(index);
            const DataSet::ResourceEntry* loadingFont = index.Find(DataSet::ResourceKind::Font, "FONT_LOADING");
            std::unique_ptr<ImageFont> font;
            if (loadingFont != nullptr)
                font = std::make_unique<ImageFont>(&host, loadingFont->mPath);
            MemoryImage screen;
            screen.Create(800, 600);
            {
                Graphics sg(&screen);
                DrawLoadingScreen(sg, pictures, font && font->mFontData->mInitialized ? font.get() : nullptr);
            }
            g.DrawImageStretched(&screen, kMargin, sceneTop, 400, 300);
            ImageLib::WritePNG(ScenePath(output, "loading"), screen.GetBits(), 800, 600);
            {
                Graphics sg(&screen);
                DrawMenuScreen(sg, pictures);
            }
            g.DrawImageStretched(&screen, 2 * kMargin + 400, sceneTop, 400, 300);
            ImageLib::WritePNG(ScenePath(output, "menu"), screen.GetBits(), 800, 600);
            {
                BoardBricks board(index);
                Graphics sg(&screen);
                DrawBricksScreen(sg, pictures, board);
            }
            g.DrawImageStretched(&screen, 3 * kMargin + 800, sceneTop, 400, 300);
            WriteWithVisionViews(ScenePath(output, "bricks"), screen);
        }

        for (size_t i = 0; i < images.size(); ++i) {
            const DataSet::ResourceEntry& entry = *images[i];
            int x = kMargin + int(i % columns) * (kTileWidth + kMargin);
            int y = imagesTop + int(i / columns) * (kTileHeight + kMargin);
            Chequer(g, x, y, kTileWidth, kPreviewHeight);
            std::string file = DataSet::FindWithExtensions(entry.mPath, DataSet::ImageExtensions());
            std::unique_ptr<ImageLib::Image> loaded = file.empty() ? nullptr : ImageLib::LoadImageFile(file, true);
            std::string caption = entry.mId;
            if (loaded) {
                MemoryImage picture;
                picture.SetBits(loaded->GetBits(), loaded->mWidth, loaded->mHeight, true);
                double scale = std::min({1.0, double(kTileWidth) / picture.mWidth, double(kPreviewHeight) / picture.mHeight});
                int w = std::max(1, int(picture.mWidth * scale));
                int h = std::max(1, int(picture.mHeight * scale));
                int px = x + (kTileWidth - w) / 2;
                int py = y + (kPreviewHeight - h) / 2;
                g.DrawImageStretched(&picture, px, py, w, h);
                int cols = AttributeInt(entry, "cols", 1);
                int rows = AttributeInt(entry, "rows", 1);
                g.SetColor(Color(255, 255, 255, 90));
                for (int c = 1; c < cols; ++c)
                    g.DrawLine(px + w * c / cols, py, px + w * c / cols, py + h - 1);
                for (int r = 1; r < rows; ++r)
                    g.DrawLine(px, py + h * r / rows, px + w - 1, py + h * r / rows);
                g.SetColor(Color(190, 180, 170));
                g.SetFont(&label);
                std::string size = std::to_string(picture.mWidth) + "x" + std::to_string(picture.mHeight);
                if (cols * rows > 1)
                    size += " (" + std::to_string(cols) + "x" + std::to_string(rows) + " cels)";
                g.DrawString(size, x, y + kPreviewHeight + 26);
            } else {
                g.SetColor(Color(220, 40, 40));
                g.FillRect(x, y, kTileWidth, kPreviewHeight);
                caption += " MISSING";
            }
            g.SetFont(&label);
            g.SetColor(Color(255, 255, 255));
            g.DrawString(caption, x, y + kPreviewHeight + 13);
        }

        int y = imagesTop + imageRows * (kTileHeight + kMargin);
        for (const DataSet::ResourceEntry* entry : fonts) {
            g.SetFont(&label);
            g.SetColor(Color(255, 255, 255));
            g.DrawString(entry->mId, kMargin, y + 14);
            ImageFont font(&host, entry->mPath);
            if (font.mFontData != nullptr && font.mFontData->mInitialized) {
                g.SetFont(&font);
                g.SetColor(Color(255, 255, 255));
                g.DrawString("Quenmoor 1234 - The quick brown fox jumps!", 170, y + 40);
            } else {
                g.SetColor(Color(220, 40, 40));
                g.DrawString("MISSING", 170, y + 40);
            }
            y += fontRowHeight;
        }
        g.SetFont(nullptr);
    }
    if (!WriteWithVisionViews(output, sheet)) {
        std::fprintf(stderr, "contactsheet: cannot write '%s'\n", output.c_str());
        return 1;
    }

    std::string listingName = fs::path(output).replace_extension(".txt").string();
    std::ofstream listing(listingName);
    bool missing = false;
    for (const SoundLine& line : sounds) {
        char text[256];
        if (line.seconds < 0) {
            std::snprintf(text, sizeof(text), "%-36s %-32s MISSING\n", line.id.c_str(), line.file.c_str());
            missing = true;
        } else {
            std::snprintf(text, sizeof(text), "%-36s %-32s %7.2f s\n", line.id.c_str(), line.file.c_str(), line.seconds);
        }
        std::fputs(text, stdout);
        listing << text;
    }
    std::printf("contactsheet: wrote %s and %s\n", output.c_str(), listingName.c_str());
    return index.Errors().empty() && !missing ? 0 : 1;
}

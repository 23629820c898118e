// contactsheet: one picture of the whole data set for a person to look over.
//
//   contactsheet [data folder] [sheet.png]
//
// Mounts "main.pak", "other.pak" and "voice.pak" of the data folder (the executable's
// folder by default), reads every manifest the game reads, and draws every image (over a
// chequered ground, so transparency shows; cel sheets with their grid) and every image
// font (a line of sample text) with its id, into sheet.png ("contact_sheet.png" in the
// current folder by default). Prints every sound with its length, and writes the same
// listing beside the picture as a text file.
#include "framework/audio/SoundFileReaders.h"
#include "framework/files/PakInterface.h"
#include "framework/graphics/FontData.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/ImageFont.h"
#include "framework/graphics/ImageLib.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/SysFont.h"
#include "tools/dataset/DataSetIndex.h"
#include "tools/fontgen/FontSheetHost.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace Zorva;

namespace {

constexpr int kSheetWidth = 1280;
constexpr int kTileWidth = 156;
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
    const int height = 40 + imageRows * (kTileHeight + kMargin) + int(fonts.size()) * fontRowHeight + kMargin;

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

        for (size_t i = 0; i < images.size(); ++i) {
            const DataSet::ResourceEntry& entry = *images[i];
            int x = kMargin + int(i % columns) * (kTileWidth + kMargin);
            int y = 40 + int(i / columns) * (kTileHeight + kMargin);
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

        int y = 40 + imageRows * (kTileHeight + kMargin);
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
    if (!ImageLib::WritePNG(output, sheet.GetBits(), sheet.mWidth, sheet.mHeight)) {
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

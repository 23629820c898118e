// fuzz_seeds <output folder>: the seed corpus of every fuzz target, one folder each, made
// with the project's own writers (archives, settings, profiles, demos, levels) and small
// files put together here (images through their libraries, sounds byte by byte).

#include "framework/app/DemoRecorder.h"
#include "framework/files/Buffer.h"
#include "framework/files/PakArchiveWriter.h"
#include "fuzz/FuzzDemoApp.h"
#include "game/app/Profile.h"
#include "game/board/CellFlags.h"
#include "game/board/LevelLayout.h"
#include "platform/files/RegistryStore.h"
#include "platform/system/Clock.h"
#include "platform/window/WindowMessages.h"
#include "tests/support/XmlNesting.h"
#include "tools/imagefiles/ImageFixtures.h"
#include "xmlinput/TinyXmlInput.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Set by main from argv before any Make function runs; every seed goes to root/target/name.
fs::path gSeedRoot;

// Creates the target folder on demand and truncates any existing seed; a failed write ends the
// program with status 1.
void WriteSeed(const std::string& target, const std::string& name, const std::string& bytes)
{
    fs::create_directories(gSeedRoot / target);
    std::ofstream out(gSeedRoot / target / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out) {
        std::cerr << "fuzz_seeds: cannot write " << (gSeedRoot / target / name) << "\n";
        std::exit(1);
    }
}

std::string Bytes(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Low byte first: 0x1234 gives the bytes 0x34, 0x12.
std::string Le16(uint16_t value) { return {char(value & 0xFF), char(value >> 8)}; }
// Two little-endian halves, low half first: 0x12345678 gives 78 56 34 12.
std::string Le32(uint32_t value) { return Le16(uint16_t(value)) + Le16(uint16_t(value >> 16)); }
// High byte first, as the Sun audio header needs.
std::string Be32(uint32_t value) { return {char(value >> 24), char(value >> 16), char(value >> 8), char(value)}; }

// Four-character id, little-endian body length, then the body; no padding byte is added for odd
// lengths.
std::string Chunk(const std::string& id, const std::string& body) { return id + Le32(uint32_t(body.size())) + body; }

// A WAV file: format chunk, optional extra chunks, then the data.
std::string Wav(uint16_t channels, uint32_t rate, uint16_t bits, const std::string& samples,
                const std::string& extraChunks = "")
{
    // Bytes per frame: stereo 16-bit gives 2 * 16 / 8 = 4, so the byte rate at 44100 Hz is 176400.
    const uint16_t align = uint16_t(channels * bits / 8);
    const std::string format = Le16(1) + Le16(channels) + Le32(rate) + Le32(rate * align) + Le16(align) + Le16(bits);
    const std::string body = "WAVE" + Chunk("fmt ", format) + extraChunks + Chunk("data", samples);
    // The RIFF size counts everything after its own field: "WAVE" plus every chunk.
    return "RIFF" + Le32(uint32_t(body.size())) + body;
}

// Interleaved 16-bit samples with amplitude 8000, each channel's phase shifted by its index in
// radians.
std::string Sine16(size_t frames, int channels)
{
    std::string out;
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            out += Le16(uint16_t(int16_t(8000 * std::sin(double(i) * 0.3 + c))));
    return out;
}

// Row-major pixels with alpha 0xFF and the other channels derived from x and y.
std::vector<uint32_t> Pattern(int width, int height)
{
    std::vector<uint32_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back(0xFF000000u | uint32_t(x * 40) << 16 | uint32_t(y * 60) << 8 | uint32_t((x + y) * 20));
    return pixels;
}

// One archive with three entries (one at the top, one in a folder, one empty), the names the
// archive target opens by name, and one archive with no entries.
void MakeArchives()
{
    Zorva::PakArchiveWriter writer;
    const std::string text = "first line\r\nsecond line\r\n";
    writer.AddFile("a.txt", std::vector<uint8_t>(text.begin(), text.end()), 0x01D0000000000000ull);
    writer.AddFile("folder\\b.bin", {0, 1, 2, 3, 250, 251, 252, 253, 254, 255}, 0x01D0000000000001ull);
    writer.AddFile("images\\empty.png", {}, 0);
    std::vector<uint8_t> archive;
    if (!writer.Build(archive)) {
        std::cerr << "fuzz_seeds: " << writer.GetErrorText() << "\n";
        std::exit(1);
    }
    WriteSeed("pak", "three_files.pak", Bytes(archive));
    Zorva::PakArchiveWriter empty;
    std::vector<uint8_t> emptyArchive;
    empty.Build(emptyArchive);
    WriteSeed("pak", "empty.pak", Bytes(emptyArchive));
}

void MakeXml()
{
    // Exercises a comment, an unquoted attribute value, character entities, an empty element and a
    // processing instruction.
    const std::string document = "<?xml version=\"1.0\"?>\n<!-- c -->\n<Root a=\"1\" b=x>\n"
                                 "  <Child name=\"&lt;&amp;&gt;&quot;&apos;&nbsp;&cr;\">text  here</Child>\n"
                                 "  <Empty/>\n  <?target data?>\n</Root>\n";
    WriteSeed("xml", "plain.xml", document);
    // A byte-order mark in front, and an element after the root carrying multibyte UTF-8 text.
    WriteSeed("xml", "utf8_mark.xml", "\xEF\xBB\xBF" + document + "<T>\xC3\xA9\xE2\x82\xAC</T>");
    std::string utf16le = "\xFF\xFE";
    std::string utf16be = "\xFE\xFF";
    // The document is ASCII, so pairing each byte with a zero byte (after it for little-endian,
    // before for big-endian) gives valid UTF-16 behind each byte-order mark.
    for (char c : document) {
        utf16le += c;
        utf16le += '\0';
        utf16be += '\0';
        utf16be += c;
    }
    WriteSeed("xml", "utf16le.xml", utf16le);
    WriteSeed("xml", "utf16be.xml", utf16be);
}

// For every reader of XML: a document nested past the readers' limit (refused before it is
// parsed) and one cut just after a UTF-8 lead byte in an attribute value (the XML library
// steps past such a byte without looking). The ".pyro" one is the text with which fuzzing
// found the particle library reading past its buffer.
void MakeXmlLimits()
{
    const struct {
        const char* target;
        const char* root;
        const char* cut;
    } readers[] = {
        {"xml", "<e>", "<?xml version=\"1.0\"?><e a=\"1\" b=\"\xF0"},
        {"properties", "<Properties>", "\xEF\xBB\xBF<Properties><String id=\"\xE2\x82"},
        {"manifest", "<ResourceManifest>", "\xEF\xBB\xBF<ResourceManifest><Resources id=\"\xF0"},
        {"particles", "<particles>", "<?xml version=\"1.0\"?><particles><emission value=\"\xF0"},
        {"pyro", "<pyro version=\"1\">", "<?xml?><pyro c=\"1\" b=\"\xF0"},
        {"action_script", "<action>", "<?xml version=\"1.0\"?><action width=\"\xF0"},
        {"combinations", "<chipsets>", "<?xml version=\"1.0\"?><chipsets><chipset n=\"\xC3"},
    };
    for (const auto& reader : readers) {
        // kMaxNesting + 44 levels of the reader's own root tag, well past the limit.
        WriteSeed(reader.target, "nested_deep.xml", TestSupport::NestedXml(XmlInput::kMaxNesting + 44, reader.root));
        WriteSeed(reader.target, "cut_in_character.xml", reader.cut);
    }
}

// Seeds come from files the real store writes, so they carry its true layout and checksum.
void MakeRegistry()
{
    const fs::path work = gSeedRoot / "work";
    fs::create_directories(work);
    const std::string file = fs::absolute(work / "registry.dat").string();
    // Removes any leftover file so the store starts empty.
    std::remove(file.c_str());
    Platform::RegistryStore store(file);
    const std::string key = "SOFTWARE\\Talvenor Studio\\Quenmoor";
    store.WriteInteger(key, "Test3D", 1);
    store.WriteString(key, "LastUser", "Player one");
    const uint8_t blob[] = {1, 2, 3, 0, 255};
    store.Write(key + "\\Sub", "Blob", Platform::RegistryType::Binary, blob, sizeof blob);
    Platform::RegistryStore one(fs::absolute(work / "one.dat").string());
    one.WriteInteger("K", "V", 7);
    // The target's input: a flag byte, then the file; an odd flag has the target append the
    // checksum, so the seed leaves it out.
    const std::vector<std::pair<fs::path, std::string>> files = {{work / "registry.dat", "three_values"},
                                                                 {work / "one.dat", "one_value"}};
    for (const auto& [source, seed] : files) {
        std::ifstream in(source, std::ios::binary);
        const std::string bytes(std::istreambuf_iterator<char>(in), {});
        // Flag 1 with the last four bytes dropped; the target appends a checksum of four bytes for
        // odd flags, which rebuilds the stored file.
        WriteSeed("registry", seed + "_sealed.dat", std::string(1, '\1') + bytes.substr(0, bytes.size() - 4));
        // Flag 0 with the file whole, so the target reads it as stored.
        WriteSeed("registry", seed + ".dat", std::string(1, '\0') + bytes);
    }
    // Removes the work folder so only seeds remain under the root.
    fs::remove_all(work);
}

void MakeImages()
{
    using namespace ImageFixtures;
    const std::vector<uint32_t> pixels = Pattern(5, 4);
    WriteSeed("image_png", "rgba.png", PngOfPixels(5, 4, pixels));
    WriteSeed("image_png", "interlaced.png", PngOfPixels(5, 4, pixels, true));
    PngOptions paletted;
    paletted.colorType = PNG_COLOR_TYPE_PALETTE;
    paletted.palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    paletted.paletteAlpha = {255, 128};
    // Two rows of palette indices; only the first two palette entries get an alpha value.
    WriteSeed("image_png", "palette.png", PngBytes(3, 2, {std::string{0, 1, 2}, std::string{2, 1, 0}}, paletted));
    WriteSeed("image_jpeg", "colour.jpg", JpegBytes(8, 8, Pattern(8, 8), false));
    WriteSeed("image_jpeg", "grey.jpg", JpegBytes(5, 3, Pattern(5, 3), true, 50));
    WriteSeed("image_gif", "four_colours.gif", GifBytes(4, 3, {0, 1, 2, 3, 3, 2, 1, 0, 0, 0, 1, 1},
                                                        {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}));
    GifOptions interlaced;
    interlaced.interlaced = true;
    interlaced.transparent = 1;
    interlaced.localTable = true;
    WriteSeed("image_gif", "interlaced.gif", GifBytes(2, 5, {0, 1, 1, 0, 0, 1, 1, 0, 0, 1}, {0x102030, 0xF0E0D0}, interlaced));
    WriteSeed("image_tga", "plain24.tga", TgaBytes(5, 4, pixels, 24, false, 0x20));
    WriteSeed("image_tga", "runs32.tga", TgaBytes(5, 4, std::vector<uint32_t>(20, 0x80FF0000), 32, true, 0x08));
    const fs::path work = gSeedRoot / "work";
    fs::create_directories(work);
    // The JPEG-2000 writer takes a file name, so each form is written into the work folder and
    // read back as the seed; a failed write exits with status 1.
    for (bool jp2 : {false, true}) {
        const fs::path file = work / (jp2 ? "small.jp2" : "small.j2k");
        if (!WriteJ2K(file.string(), 6, 5, Pattern(6, 5), jp2)) {
            std::cerr << "fuzz_seeds: cannot write " << file << "\n";
            std::exit(1);
        }
        WriteSeed("image_j2k", file.filename().string(), ReadFile(file.string()));
    }
    fs::remove_all(work);
}

void MakeSounds()
{
    WriteSeed("sound_wav", "mono16.wav", Wav(1, 22050, 16, Sine16(64, 1)));
    WriteSeed("sound_wav", "stereo16.wav", Wav(2, 44100, 16, Sine16(32, 2)));
    // Unsigned 8-bit samples centred on 128 with amplitude 100, so every byte lies between 28 and
    // 228.
    std::string eight;
    for (int i = 0; i < 64; ++i)
        eight += char(128 + int(100 * std::sin(i * 0.4)));
    WriteSeed("sound_wav", "mono8.wav", Wav(1, 11025, 8, eight));
    // An unknown chunk with a one-byte body sits between the format and data chunks.
    WriteSeed("sound_wav", "scrambled.wav", Wav(1, 22050, 16, Sine16(16, 1), Chunk("xor ", "\x5A")));
    // The sound the ogg seed is encoded from (by oggenc, in the build).
    WriteSeed("ogg_source", "tone.wav", Wav(1, 22050, 16, Sine16(2205, 1)));

    // Sun audio: header, then 8-bit mu-law (encoding 1) or 8-bit linear (encoding 2).
    for (uint32_t encoding : {1u, 2u}) {
        std::string body;
        for (int i = 0; i < 48; ++i)
            body += char(encoding == 1 ? 0xFF - i : 128 + i);
        const std::string note = "seed";
        // Magic, data offset, data size, encoding, rate 8000, one channel; the offset 32 is the 24
        // fixed header bytes plus the 8-byte note ("seed" and four zeros).
        const std::string header = ".snd" + Be32(24 + 8) + Be32(uint32_t(body.size())) + Be32(encoding) + Be32(8000) +
                                   Be32(1) + note + std::string(4, '\0');
        WriteSeed("sound_au", encoding == 1 ? "mulaw.snd" : "linear8.snd", header + body);
    }
}

// A profile with one string, one integer and one buffer, as a whole file and as a bare payload,
// plus an empty profile's file.
void MakeProfiles()
{
    Profile profile;
    profile.SetString("user_name", "Seed Player");
    profile.SetInt("level", 12);
    Zorva::Buffer blob;
    blob.WriteInt32(5);
    blob.WriteString("board");
    profile.SetBuffer("game_board", &blob);
    WriteSeed("profile", "player.dat", Bytes(profile.FileBytes()));
    Zorva::Buffer payload;
    profile.Serialize(payload);
    WriteSeed("profile", "payload.bin",
              std::string(reinterpret_cast<const char*>(payload.GetData()), size_t(payload.GetSize())));
    WriteSeed("profile", "new.dat", Bytes(Profile().FileBytes()));
}

// Saved play: the mode byte, a stored board (as the play screen keeps it in the profile),
// then the colour count and colours.
void MakeSavedPlay()
{
    for (int mode = 0; mode < 3; ++mode) {
        // Widths 6, 7 and 8 by 5 rows, one layout per mode.
        LevelLayout layout(6 + mode, 5);
        for (int row = 0; row < 5; ++row)
            for (int column = 0; column < 6 + mode; ++column) {
                LevelLayoutCell& cell = layout.At(column, row);
                cell.mCellType = kCellTypeCell;
                // Row 2 holds code 0; the rest cycle through 2, 4, 6 and 8, the same codes as the
                // colour list written below.
                cell.mBrickCode = uint8_t(row == 2 ? 0 : 2 + 2 * ((row + column + mode) % 4));
            }
        Zorva::Buffer block;
        SaveLayout(&layout, &block);
        // The colour count, then one byte per colour, the order the saved-play target reads them.
        block.WriteByte(4);
        for (int color : {2, 4, 6, 8})
            block.WriteByte(uint8_t(color));
        // The mode byte comes first; the target takes it modulo 3, so 0, 1 and 2 map to
        // themselves.
        WriteSeed("saved_play", "mode" + std::to_string(mode) + ".bin",
                  std::string(1, char(mode)) +
                      std::string(reinterpret_cast<const char*>(block.GetData()), size_t(block.GetSize())));
    }
}

void MakeDemo()
{
    // The fake clock is installed before the app exists and restored only after the inner block,
    // so the app is destroyed while the fake clock is still current.
    Platform::FakeClock clock(1000);
    Platform::Clock* previous = Platform::SetClock(&clock);
    const fs::path work = fs::absolute(gSeedRoot / "work");
    fs::create_directories(work);
    {
        FuzzDemo::FuzzDemoApp app((work / "registry.dat").string());
        app.mDemoFileName = (work / "seed.dmo").string();
        app.mDemoRecording = true;
        using namespace Platform;
        for (int i = 0; i < 12; ++i) {
            // The app's update count advances by 9 each round before that round's messages are
            // recorded.
            app.mUpdateCount = i * 9;
            // Positions vary per round: i = 11 gives x = 143 % 300 = 143 and y = 319 % 200 = 119.
            app.mDemo->RecordMessage({app.Main(), WM_MOUSEMOVE, 0, MakeLParam(i * 13 % 300, i * 29 % 200)}, true, true);
            app.mDemo->RecordMessage({app.Main(), WM_KEYDOWN, uintptr_t('A' + i), 0}, true, true);
            app.mDemo->RecordMessage({app.Main(), WM_CHAR, uintptr_t('a' + i), 0}, true, true);
            app.mDemo->RecordMessage({app.Main(), WM_LBUTTONDOWN, 0, MakeLParam(5, 5)}, true, true);
            // A wheel delta of 120 sits in the high 16 bits of the wparam.
            app.mDemo->RecordMessage({app.Main(), WM_MOUSEWHEEL, uintptr_t(120) << 16, MakeLParam(5, 5)}, true, true);
            std::string text = "text";
            // The same SyncString, RegistryReadInteger and FileExists calls that
            // ReadingWidget::Update makes, plus a registry write.
            app.SyncString(text);
            app.RegistryWriteInteger("Count", i);
            int value = 0;
            app.RegistryReadInteger("Count", value);
            app.FileExists("nothing");
        }
        // A demo that cannot be written exits with status 1.
        if (!app.WriteDemoFile()) {
            std::cerr << "fuzz_seeds: cannot write the demo\n";
            std::exit(1);
        }
    }
    Platform::SetClock(previous);
    // Read only after the app's block has ended, once WriteDemoFile has written the file.
    std::ifstream in(work / "seed.dmo", std::ios::binary);
    WriteSeed("demo", "inputs.dmo", std::string(std::istreambuf_iterator<char>(in), {}));
    fs::remove_all(work);
}

// Metrics files of glyph strips: space width and ascent, then characters and their widths.
void MakeFontMetrics()
{
    // Space width 5 and ascent 11, then one character and its width per line.
    WriteSeed("font_metrics", "letters.txt", "5 11\nA 7\nb 6\nC 7\nx 5\ny 5\nz 5\n0 6\n1 4\n9 6\n! 3\n");
    // The same form on one line separated by spaces: space width 4, ascent 9, then digit and width
    // pairs.
    WriteSeed("font_metrics", "digits.txt", "4 9 0 5 1 3 2 5 3 5 4 5 5 5 6 5 7 5 8 5 9 5");
}

void MakeFormulas()
{
    // Includes names the formula target never sets (cell, loop), an assignment, a chained power
    // and a number with a leading dot.
    const char* formulas[] = {"cell/2", "x*2+3", "-(width-170)/2", "2^3^2", "(1+2)*(3-4)/5", "x = 4 + 1",
                              ".5*4", "t*loop-1"};
    int i = 0;
    for (const char* formula : formulas)
        WriteSeed("formula", "f" + std::to_string(i++) + ".txt", formula);
}

} // namespace

int main(int argc, char** argv)
{
    // Exits with status 2 unless exactly one output folder is given.
    if (argc != 2) {
        std::cerr << "usage: fuzz_seeds <output folder>\n";
        return 2;
    }
    // Dummy SDL video and audio drivers, so the demo app's hidden windows need no display or sound
    // device.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    gSeedRoot = argv[1];
    fs::create_directories(gSeedRoot);
    // MakeRegistry, MakeImages and MakeDemo each create and then remove root/work; they run one
    // after another, so none of them sees another's files.
    MakeArchives();
    MakeXml();
    MakeXmlLimits();
    MakeRegistry();
    MakeImages();
    MakeSounds();
    MakeProfiles();
    MakeSavedPlay();
    MakeDemo();
    MakeFontMetrics();
    MakeFormulas();
    return 0;
}

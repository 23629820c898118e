// Loading a resource group of 200 small PNG pictures and 50 sounds from an archive through
// the resource manager, beside decoding the same files directly with the image loader and
// the sound manager. Both report resources per second.

#include "framework/audio/DSoundManager.h"
#include "framework/files/PakArchiveWriter.h"
#include "framework/files/PakInterface.h"
#include "framework/graphics/ImageLib.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/resources/ResourceManager.h"
#include "framework/resources/StandaloneResourceHost.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/FakeAudioDevice.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace Zorva;

namespace {

constexpr int kImages = 200;
constexpr int kSounds = 50;
const void* const kWindow = &kImages; // any non-null window opens the sound output

// Little-endian: 0x1234 becomes the bytes 0x34, 0x12.
std::string Le16(uint32_t v) { return {char(v & 0xFF), char((v >> 8) & 0xFF)}; }
// Low half first, as RIFF needs.
std::string Le32(uint32_t v) { return Le16(v & 0xFFFF) + Le16(v >> 16); }

// A mono 16-bit WAV of a quarter second at 22050 Hz.
std::string Wav(int seed)
{
    std::string samples;
    // 5,512 samples at 22,050 Hz make the quarter second.
    for (int i = 0; i < 5512; ++i)
        samples += Le16(uint16_t(int16_t((i * (seed + 3)) % 20000 - 10000)));
    // Chunk size 16, PCM, one channel, 22,050 Hz, 44,100 bytes per second (22,050 × 2), 2-byte
    // frames, 16 bits.
    std::string fmt = "fmt " + Le32(16) + Le16(1) + Le16(1) + Le32(22050) + Le32(44100) + Le16(2) + Le16(16);
    std::string body = "WAVE" + fmt + "data" + Le32(uint32_t(samples.size())) + samples;
    // The RIFF size counts everything after the size field itself.
    return "RIFF" + Le32(uint32_t(body.size())) + body;
}

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

std::vector<uint8_t> ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return Bytes(buffer.str());
}

// The archive of the pictures, the sounds and their manifest, mounted once for the program.
class BenchData {
public:
    BenchData()
    {
        std::error_code ignored;
        // A random suffix keeps separate runs from sharing a folder.
        mFolder = fs::temp_directory_path() / ("resource_bench-" + std::to_string(std::random_device()()));
        fs::create_directories(mFolder, ignored);
        PakArchiveWriter writer;
        std::string manifest = "<ResourceManifest><Resources id=\"Bench\"><SetDefaults path=\"pics\"/>";
        std::vector<uint32_t> pixels(32 * 32);
        for (int i = 0; i < kImages; ++i) {
            for (size_t p = 0; p < pixels.size(); ++p)
                pixels[p] = 0xFF000000u | uint32_t(p * 2654435761u + uint32_t(i) * 40503u) % 0xFFFFFFu;
            // One scratch PNG is overwritten for each picture and read back into the writer.
            const fs::path png = mFolder / "p.png";
            ImageLib::WritePNG(png.string(), pixels.data(), 32, 32);
            std::string name = "p";
            name += std::to_string(i);
            writer.AddFile("pics\\" + name + ".png", ReadBytes(png), 0);
            manifest += "<Image path=\"" + name + ".png\" nopal=\"\"/>";
            mImageNames.push_back("pics/" + name + ".png");
        }
        manifest += "<SetDefaults path=\"snd\"/>";
        for (int i = 0; i < kSounds; ++i) {
            std::string name = "s";
            name += std::to_string(i);
            writer.AddFile("snd\\" + name + ".wav", Bytes(Wav(i)), 0);
            manifest += "<Sound path=\"" + name + "\"/>";
            mSoundNames.push_back("snd/" + name);
        }
        writer.AddFile("manifest.xml", Bytes(manifest + "</Resources></ResourceManifest>"), 0);
        writer.WriteFile((mFolder / "bench.pak").string());
        // Makes the relative "bench.pak" below resolve inside the new folder.
        fs::current_path(mFolder, ignored);
        GetPakInterface()->AddPakFile("bench.pak");
        // Installed here so it is in place before any DSoundManager is built, since each benchmark
        // calls Data() first.
        Platform::SetAudioDeviceOverride(std::make_shared<Platform::FakeAudioDevice>());
    }
    ~BenchData()
    {
        std::error_code ignored;
        // Runs when the static instance is destroyed at program exit.
        fs::remove_all(mFolder, ignored);
    }

    std::vector<std::string> mImageNames;
    std::vector<std::string> mSoundNames;

private:
    fs::path mFolder;
};

BenchData& Data()
{
    static BenchData data;
    return data;
}

void BM_ResourceManagerLoadGroup(benchmark::State& state)
{
    // Called for its side effects: archive mounted, working folder set and fake audio device
    // installed.
    Data();
    DSoundManager sounds(kWindow, false);
    for (auto _ : state) {
        // A fresh host and manager each iteration, so the whole group is parsed and loaded from
        // scratch every time.
        StandaloneResourceHost host(&sounds);
        ResourceManager manager(&host);
        if (!manager.ParseResourcesFile("manifest.xml") || !manager.LoadResources("Bench")) {
            state.SkipWithError(manager.GetErrorText().c_str());
            // Stops the loop after reporting the manager's error.
            break;
        }
        benchmark::DoNotOptimize(manager.FindImage("p0").GetImage());
    }
    // 250 resources per iteration, so the reported rate is resources per second.
    state.SetItemsProcessed(state.iterations() * (kImages + kSounds));
    state.SetLabel("resources");
}
BENCHMARK(BM_ResourceManagerLoadGroup)->Unit(benchmark::kMillisecond);

// Reading the group's manifest alone (250 resource elements), in resources per second.
void BM_ParseManifest(benchmark::State& state)
{
    Data();
    // A host with no sound manager; only parsing is timed.
    StandaloneResourceHost host;
    for (auto _ : state) {
        ResourceManager manager(&host);
        if (!manager.ParseResourcesFile("manifest.xml")) {
            state.SkipWithError(manager.GetErrorText().c_str());
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * (kImages + kSounds));
    state.SetLabel("resources");
}
BENCHMARK(BM_ParseManifest)->Unit(benchmark::kMillisecond);

// The same files decoded without the manager: the image loader into memory images and the
// sound manager straight into ids.
void BM_DecodeSameFilesDirectly(benchmark::State& state)
{
    BenchData& data = Data();
    DSoundManager sounds(kWindow, false);
    for (auto _ : state) {
        std::vector<std::unique_ptr<MemoryImage>> images;
        for (const std::string& name : data.mImageNames) {
            std::unique_ptr<ImageLib::Image> decoded = ImageLib::LoadImageFile(name, true);
            auto image = std::make_unique<MemoryImage>();
            image->SetBits(decoded->GetBits(), decoded->mWidth, decoded->mHeight, true);
            images.push_back(std::move(image));
        }
        int id = 0;
        // Ids 0 to 49; ReleaseAllSounds frees them, so the next iteration reuses the same ids.
        for (const std::string& name : data.mSoundNames)
            sounds.LoadSound(id++, name);
        sounds.ReleaseAllSounds();
        benchmark::DoNotOptimize(images.data());
    }
    state.SetItemsProcessed(state.iterations() * (kImages + kSounds));
    state.SetLabel("resources");
}
BENCHMARK(BM_DecodeSameFilesDirectly)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

// Reads every file of a generated 50 MB archive of mixed file sizes through PakRead,
// and copies the same bytes with memcpy for comparison.
#include "framework/files/MersenneTwister.h"
#include "framework/files/PakArchiveWriter.h"
#include "framework/files/PakInterface.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

using namespace Zorva;

namespace {

// Built once and shared by both benchmarks: the mounted archive, each file's name and size in
// creation order, and the same bytes in plain, so the memcpy run copies identical amounts.
struct Archive {
    PakInterface layer;
    std::vector<std::string> names;
    std::vector<size_t> sizes;
    std::vector<uint8_t> plain; // every file's bytes back to back, for memcpy
    std::vector<uint8_t> destination;
    size_t totalBytes = 0;

    Archive()
    {
        // 50u << 20 is 52,428,800 bytes, which the loop fills exactly.
        constexpr size_t kTotal = 50u << 20;
        MersenneTwister random(1234);
        PakArchiveWriter writer;
        // File sizes spread evenly on a log scale from 64 bytes to 4 MB.
        while (totalBytes < kTotal) {
            // If Next() spans 0 to 0x7FFFFFFF, the exponent runs from 6 to 22; a draw at half the
            // range gives 14, a 16,384-byte file.
            double exponent = 6.0 + 16.0 * (random.Next() / double(0x7FFFFFFF));
            // The last file is cut to what remains, so totalBytes ends at exactly kTotal; with
            // 1,000 bytes left, a 4 MB draw becomes 1,000.
            size_t size = std::min(size_t(std::pow(2.0, exponent)), kTotal - totalBytes);
            std::vector<uint8_t> bytes(size);
            uint32_t x = random.Next();
            for (uint8_t& b : bytes) {
                // One linear congruential step per byte, keeping the top byte because the low bits
                // of such a generator repeat with short periods.
                x = x * 1664525u + 1013904223u;
                b = uint8_t(x >> 24);
            }
            std::string name = "data\\file" + std::to_string(names.size()) + ".bin";
            // Appended before the move below hands bytes to the writer.
            plain.insert(plain.end(), bytes.begin(), bytes.end());
            writer.AddFile(name, std::move(bytes), 0);
            names.push_back(name);
            sizes.push_back(size);
            totalBytes += size;
        }
        std::string folder = (std::filesystem::temp_directory_path() / "zorva-bench-XXXXXX").string();
        // mkdtemp replaces the trailing XXXXXX in place, so it needs the string's own writable
        // buffer.
        if (mkdtemp(folder.data()) == nullptr)
            std::abort();
        std::string path = folder + "/bench.pak";
        if (!writer.WriteFile(path) || !layer.AddPakFile(path))
            std::abort();
        // The mapping keeps the file's bytes.
        std::filesystem::remove_all(folder);
        // Sized to the largest file, so every Read and memcpy fits.
        destination.resize(*std::max_element(sizes.begin(), sizes.end()));
    }
};

Archive& TheArchive()
{
    static Archive archive;
    return archive;
}

void BM_PakReadEveryFile(benchmark::State& state)
{
    Archive& a = TheArchive();
    for (auto _ : state) {
        for (size_t i = 0; i < a.names.size(); ++i) {
            // Each file is opened, read and closed inside the timed loop, so per-file lookup and
            // handle costs count as well.
            PakFileHandle* h = a.layer.Open(a.names[i], "rb");
            size_t read = a.layer.Read(a.destination.data(), 1, a.sizes[i], h);
            a.layer.Close(h);
            benchmark::DoNotOptimize(read);
            benchmark::ClobberMemory();
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(a.totalBytes));
    state.counters["files"] = double(a.names.size());
}
BENCHMARK(BM_PakReadEveryFile)->Unit(benchmark::kMillisecond);

void BM_MemcpyEveryFile(benchmark::State& state)
{
    Archive& a = TheArchive();
    for (auto _ : state) {
        size_t offset = 0;
        for (size_t i = 0; i < a.names.size(); ++i) {
            // offset walks plain in the order the files were appended, so each copy takes that
            // file's own bytes.
            std::memcpy(a.destination.data(), a.plain.data() + offset, a.sizes[i]);
            offset += a.sizes[i];
            benchmark::ClobberMemory();
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(a.totalBytes));
}
BENCHMARK(BM_MemcpyEveryFile)->Unit(benchmark::kMillisecond);

} // namespace

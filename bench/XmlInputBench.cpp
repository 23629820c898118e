// The nesting guard against TinyXML: the guard's scan alone and a whole parse through it
// beside TinyXML's parse alone, on the data set's largest TinyXML file (the flower); and the
// scan of deeply nested texts without a limit, whose time per byte stays flat with the depth
// (TinyXML's own time grows with the square of the depth, until its stack overflows).
#include "xmlinput/TinyXmlInput.h"
#include "xmlinput/XmlNestingScan.h"

#include <benchmark/benchmark.h>

#include <climits>
#include <fstream>
#include <iterator>
#include <string>
#include <tinyxml.h>
#include <vector>

namespace {

const std::string& FlowerFile()
{
    static const std::string bytes = [] {
        std::ifstream in(ZORVA_DATA_SOURCE "/properties/flower.xml", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    return bytes;
}

void BM_ScanDataFile(benchmark::State& state)
{
    const std::vector<char> text = XmlInput::TextForParsing(FlowerFile().data(), FlowerFile().size());
    for (auto _ : state)
        benchmark::DoNotOptimize(XmlInput::ScanNesting(text.data(), text.size(), XmlInput::kMaxNesting));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ScanDataFile);

void BM_ParseDataFileThroughTheGuard(benchmark::State& state)
{
    for (auto _ : state) {
        TiXmlDocument document;
        benchmark::DoNotOptimize(XmlInput::ParseDocument(document, FlowerFile().data(), FlowerFile().size()));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(FlowerFile().size()));
}
BENCHMARK(BM_ParseDataFileThroughTheGuard);

void BM_ParseDataFileByTinyXmlAlone(benchmark::State& state)
{
    const std::vector<char> text = XmlInput::TextForParsing(FlowerFile().data(), FlowerFile().size());
    for (auto _ : state) {
        TiXmlDocument document;
        document.Parse(text.data(), nullptr, TIXML_DEFAULT_ENCODING);
        benchmark::DoNotOptimize(document.Error());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(FlowerFile().size()));
}
BENCHMARK(BM_ParseDataFileByTinyXmlAlone);

void BM_ScanNestedWithoutLimit(benchmark::State& state)
{
    std::string nested;
    for (int64_t i = 0; i < state.range(0); ++i)
        nested += "<n a=\"1\">\n";
    for (int64_t i = 0; i < state.range(0); ++i)
        nested += "</n>";
    const std::vector<char> text = XmlInput::TextForParsing(nested.data(), nested.size());
    for (auto _ : state)
        benchmark::DoNotOptimize(XmlInput::ScanNesting(text.data(), text.size(), INT_MAX));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ScanNestedWithoutLimit)->Arg(256)->Arg(4096)->Arg(60000);

} // namespace

BENCHMARK_MAIN();

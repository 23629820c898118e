// Archives: the directory of a mounted archive, then every file it lists read, sought and
// read by lines.

#include "fuzz/FuzzSupport.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = FuzzSupport::WriteScratchFile("input.pak", data, size);
    FuzzSupport::ScopedFileLayer files;
    Zorva::PakInterface& pak = files.Layer();
    if (!pak.AddPakFile(path))
        return 0;

    // Archive matches come first, in key order; the disk's follow and are not wanted.
    std::vector<std::string> names;
    Zorva::PakFindData found;
    Zorva::PakSearch* search = pak.FindFirst("*", &found);
    for (bool more = search != nullptr; more && names.size() < 64; more = pak.FindNext(search, &found)) {
        if (found.attributes != 0)
            break;
        names.push_back(found.fileName);
    }
    pak.FindClose(search);
    names.push_back("a.txt");
    names.push_back("folder\\b.bin");

    std::vector<uint8_t> bytes(4096);
    char line[64];
    for (const std::string& name : names) {
        Zorva::PakFileHandle* file = pak.Open(name, "rb");
        if (file == nullptr || file->entry == nullptr) {
            if (file != nullptr)
                pak.Close(file);
            continue;
        }
        while (pak.Read(bytes.data(), 1, bytes.size(), file) == bytes.size()) {
        }
        pak.Seek(file, -3, 2);
        pak.GetChar(file);
        pak.UngetChar('x', file);
        pak.Seek(file, 1, 0);
        while (pak.GetString(line, sizeof line, file) != nullptr) {
        }
        pak.AtEnd(file);
        pak.Tell(file);
        pak.Close(file);
    }
    return 0;
}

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

    // Archive matches come first, in key order, by name without folder (so files in
    // folders are opened by the names below); the disk's follow and end the walk.
    std::vector<uint8_t> bytes(4096);
    char line[64];
    auto readWhole = [&](Zorva::PakFileHandle* file) {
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
    };
    Zorva::PakFindData found;
    Zorva::PakSearch* search = pak.FindFirst("*", &found);
    int listed = 0;
    for (bool more = search != nullptr; more && listed < 64; more = pak.FindNext(search, &found), ++listed) {
        Zorva::PakFileHandle* file = pak.Open(found.fileName, "rb");
        if (file == nullptr)
            continue;
        const bool archived = file->entry != nullptr;
        if (archived)
            readWhole(file);
        pak.Close(file);
        if (!archived)
            break;
    }
    pak.FindClose(search);
    for (const char* name : {"a.txt", "folder\\b.bin", "images\\empty.png"}) {
        if (Zorva::PakFileHandle* file = pak.Open(name, "rb")) {
            if (file->entry != nullptr)
                readWhole(file);
            pak.Close(file);
        }
    }
    return 0;
}

// The settings file: read as found, then (when it parses) rewritten with one value more and
// read back. The first input byte chooses the file: odd, the rest sealed with its checksum
// as a writer would (so the fuzzer reaches the values behind it); even, the rest as it is.

#include "fuzz/FuzzSupport.h"
#include "platform/files/RegistryStore.h"

#include <cstdio>
#include <vector>
#include <zlib.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    std::vector<uint8_t> file(data + 1, data + size);
    if ((data[0] & 1) != 0) {
        const uint32_t crc = uint32_t(crc32(crc32(0L, Z_NULL, 0), file.data(), uInt(file.size())));
        for (int i = 0; i < 4; ++i)
            file.push_back(uint8_t(crc >> (8 * i)));
    }
    const std::string path = FuzzSupport::WriteScratchFile("registry.dat", file.data(), file.size());
    std::remove((path + ".corrupt").c_str());
    Platform::RegistryStore store(path);
    store.Read("SOFTWARE\\Talvenor Studio\\Quenmoor", "Test3D");
    store.ReadString("SOFTWARE\\Talvenor Studio\\Quenmoor", "LastUser");
    if (store.LastFileState() != Platform::RegistryStore::FileState::Good)
        return 0;
    if (!store.WriteInteger("Fuzz", "Value", 1234))
        std::abort();
    if (store.ReadInteger("Fuzz", "Value") != 1234u)
        std::abort();
    return 0;
}

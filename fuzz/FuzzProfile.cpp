// Profiles: whole files (signature, checksum, payload) and bare payloads; what reads must
// write and read back the same.

#include "game/app/Profile.h"

namespace {

void CheckRoundTrip(const Profile& profile)
{
    std::vector<uint8_t> bytes = profile.FileBytes();
    if (bytes.empty())
        return; // an entry too long to be stored again
    Profile again;
    std::string error;
    if (!again.LoadFromFileBytes(bytes.data(), bytes.size(), &error))
        std::abort();
    if (again.Strings() != profile.Strings() || again.Integers() != profile.Integers() ||
        again.Buffers().size() != profile.Buffers().size())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string error;
    Profile fromFile;
    if (fromFile.LoadFromFileBytes(data, size, &error))
        CheckRoundTrip(fromFile);
    // Few inputs carry a matching checksum: the payload reader on its own too.
    Profile fromPayload;
    if (fromPayload.Deserialize(data, size, &error))
        CheckRoundTrip(fromPayload);
    return 0;
}

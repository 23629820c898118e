/*
 * Keeps a player's profile in three key-ordered maps and moves it to and from a file. Serialize
 * writes the payload and scrambles it, FileBytes wraps it in the signature and a CRC, and
 * SaveToFile writes those bytes atomically. LoadFromFile reads at most one byte past the largest
 * valid file, and LoadFromFileBytes checks the signature, size and checksum. Deserialize then
 * unscrambles the payload and parses it through PayloadReader into a copy, which replaces the maps
 * only when every field reads cleanly. ScrambleProfilePayload is its own inverse, so both
 * directions call it.
 */
#include "game/app/Profile.h"

#include "framework/app/ZorvaAppBase.h"
#include "framework/files/DiskFileFunctions.h"
#include "framework/files/StringFunctions.h"
#include "framework/files/SystemFunctions.h"
#include "game/app/GlobalLookups.h"
#include "platform/files/AtomicFileWriter.h"

#include <cstdio>
#include <cstring>

using namespace Zorva;

namespace {

// Four bytes, as the signature array has four elements.
constexpr size_t kSignatureBytes = sizeof(Profile::kSignature);
constexpr size_t kChecksumBytes = 4;
// The smallest stored entries: a key and an empty text; a key and an int32 or a count.
constexpr size_t kMinStringEntry = 2 + 2;
constexpr size_t kMinIntegerEntry = 2 + 4;
constexpr size_t kMinBlobEntry = 2 + 4;

// The keys ResetGame empties or zeroes. The blob keys become empty blobs rather than being
// removed.
const char* const kResetBlobs[] = {"stored_game_field_1", "stored_game_field_2", "stored_game_field_3",
                                   "game_progress", "town_info"};
const char* const kResetIntegers[] = {"town_offset",       "game_current_level", "game_need_next_level",
                                      "score_total",       "score_level_bricks", "score_level_bonus",
                                      "score_level_combo", "flower"};

// Least significant byte first: 0x01020304 is appended as 04 03 02 01.
void PutInt32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

// The reverse of PutInt32. The caller must have four readable bytes at p.
uint32_t GetUInt32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Reads the unscrambled payload. A field that would start at the payload's end reads as 0
// (a payload may stop early: the empty one is a valid profile), but a field cut in two, a
// count that the bytes left cannot hold or a length past the end is an error.
class PayloadReader {
public:
    PayloadReader(const uint8_t* bytes, size_t size) : mBytes(bytes), mSize(size) {}

    bool Failed() const { return !mError.empty(); }
    const std::string& Error() const { return mError; }
    size_t Left() const { return mSize - mPos; }

    // Past the end it yields 0 without failing.
    uint8_t Byte()
    {
        if (Failed() || Left() == 0)
            return 0;
        return mBytes[mPos++];
    }
    int32_t Int32(const char* what)
    {
        // At the payload's end, a wholly missing field reads as 0 without error. Only 1 to 3
        // remaining bytes fail.
        if (Failed() || Left() == 0)
            return 0;
        if (Left() < 4)
            return Fail(what, "is cut off"), 0;
        const uint32_t value = GetUInt32(mBytes + mPos);
        mPos += 4;
        return int32_t(value);
    }
    // A count of entries, each at least minEntry bytes long.
    int32_t Count(const char* what, size_t minEntry)
    {
        // Example: with 10 bytes left and minEntry 4, a count of 3 would need 12 bytes and fails,
        // so a damaged count cannot drive a long loop. The 64-bit product cannot overflow for any
        // int32 count.
        const int32_t count = Int32(what);
        if (count < 0)
            Fail(what, "is negative");
        else if (uint64_t(count) * minEntry > Left())
            Fail(what, "is more than the file holds");
        return Failed() ? 0 : count;
    }
    std::string Text(const char* what)
    {
        if (Failed())
            return std::string();
        // Unlike Int32, a text at the very end fails, so a key or value is never implied.
        if (Left() < 2)
            return Fail(what, "is cut off"), std::string();
        // The length is two bytes, low byte first. It can reach 65535, which is why kMaxEntryBytes
        // bounds it.
        const size_t length = size_t(mBytes[mPos]) | size_t(mBytes[mPos + 1]) << 8;
        mPos += 2;
        if (length > Profile::kMaxEntryBytes)
            return Fail(what, "is too long"), std::string();
        if (length > Left())
            return Fail(what, "runs past the end"), std::string();
        std::string text(reinterpret_cast<const char*>(mBytes + mPos), length);
        mPos += length;
        return text;
    }
    bool Block(const char* what, std::vector<uint8_t>& bytes)
    {
        // A block length at the payload's end reads as 0, so such a block is stored empty.
        const int32_t length = Int32(what);
        if (Failed())
            return false;
        if (length < 0 || size_t(length) > Profile::kMaxEntryBytes)
            return Fail(what, "has an impossible length"), false;
        if (size_t(length) > Left())
            return Fail(what, "runs past the end"), false;
        bytes.assign(mBytes + mPos, mBytes + mPos + length);
        mPos += size_t(length);
        return true;
    }

private:
    void Fail(const char* what, const char* why)
    {
        // Only the first failure is kept. The position in the message is where the reader stood
        // when it failed, which for a text that is too long is just past its length bytes.
        if (mError.empty())
            mError = FormatString("%s %s (at payload byte %zu)", what, why, mPos);
    }

    const uint8_t* mBytes;
    size_t mSize;
    size_t mPos = 0;
    std::string mError;
};

// Always false, so callers can write return SetError(...).
bool SetError(std::string* error, const std::string& text)
{
    if (error != nullptr)
        *error = text;
    return false;
}

} // namespace

int GameTypeMovesSetting()
{
    // The static is set on the first call only, so a later change of the setting is not seen.
    static const int moves =
        gZorvaApp != nullptr ? gZorvaApp->GetInteger("set_game_type_moves", 10) : 10;
    return moves;
}

void ScrambleProfilePayload(uint8_t* bytes, size_t size)
{
    // Each byte's mask comes from its index alone. Scrambling twice restores the bytes, and one
    // changed byte in the file changes one payload byte.
    for (size_t i = 0; i < size; ++i)
        bytes[i] ^= uint8_t(0xA5u ^ (i * 0x3Du) ^ (i >> 8) ^ (i >> 16));
}

Profile::Profile()
{
    mStrings["user_name"] = GetLocalizedString("window_profiles_default_user_name");
    mIntegers["progress_type"] = 2;
    mIntegers["game_type"] = 2;
    // Without an application, voice defaults to on.
    mIntegers["voice"] = (gZorvaApp == nullptr || gZorvaApp->GetBoolean("voice_current", true)) ? 1 : 0;
    mIntegers["story"] = 1;
    mIntegers["hints_mask1"] = 0;
    mIntegers["hints_mask2"] = 0;
    // ResetGame runs last, so the progress keys start from the same values a reset gives.
    ResetGame();
}

Profile::~Profile() = default;

Profile::Profile(const Profile& other) : mStrings(other.mStrings), mIntegers(other.mIntegers)
{
    // Blobs are held by unique_ptr, so each is copied through SetBuffer rather than shared.
    // Deserialize relies on this copy for its scratch profile.
    for (const auto& [key, blob] : other.mBuffers)
        SetBuffer(key, blob.get());
}

int32_t Profile::GetInt(const std::string& key) const
{
    auto it = mIntegers.find(key);
    return it == mIntegers.end() ? 0 : it->second;
}

std::string Profile::GetString(const std::string& key) const
{
    auto it = mStrings.find(key);
    return it == mStrings.end() ? std::string() : it->second;
}

Buffer* Profile::GetBuffer(const std::string& key)
{
    auto it = mBuffers.find(key);
    if (it == mBuffers.end())
        return nullptr;
    // Rewinding on each call lets every caller read the blob from its start.
    it->second->RewindRead();
    return it->second.get();
}

void Profile::SetInt(const std::string& key, int32_t value) { mIntegers[key] = value; }

void Profile::SetString(const std::string& key, const std::string& value) { mStrings[key] = value; }

void Profile::SetBuffer(const std::string& key, const Buffer* source)
{
    auto blob = std::make_unique<Buffer>();
    if (source != nullptr && source->GetSize() > 0)
        blob->SetData(source->GetData(), source->GetSize());
    // Assigning replaces any blob already under the key, so a pointer taken from an earlier
    // GetBuffer for that key no longer points at the profile's blob.
    mBuffers[key] = std::move(blob);
}

void Profile::ClearBuffers() { mBuffers.clear(); }

void Profile::ResetGame()
{
    mIntegers["game_type_moves"] = GameTypeMovesSetting();
    for (const char* key : kResetBlobs)
        SetBuffer(key, nullptr);
    for (const char* key : kResetIntegers)
        mIntegers[key] = 0;
}

bool Profile::Serialize(Buffer& buffer) const
{
    buffer.Clear();
    // Clearing on every refusal means the caller never sees a partial payload.
    auto refuse = [&buffer]() {
        buffer.Clear();
        return false;
    };
    buffer.WriteByte(kVersion);
    buffer.WriteInt32(0);
    buffer.WriteInt32(int32_t(mStrings.size()));
    for (const auto& [key, value] : mStrings)
        if (!buffer.WriteString(key) || !buffer.WriteString(value))
            return refuse();
    buffer.WriteInt32(int32_t(mIntegers.size()));
    for (const auto& [key, value] : mIntegers) {
        if (!buffer.WriteString(key))
            return refuse();
        buffer.WriteInt32(value);
    }
    buffer.WriteInt32(int32_t(mBuffers.size()));
    for (const auto& [key, blob] : mBuffers) {
        std::vector<uint8_t> bytes;
        if (blob->GetSize() > 0)
            bytes.assign(blob->GetData(), blob->GetData() + blob->GetSize());
        if (!buffer.WriteString(key) || !buffer.WriteByteVector(bytes))
            return refuse();
    }
    buffer.WriteInt32(0);
    // This is the same limit Deserialize checks, so every payload written here can be read back.
    if (size_t(buffer.GetSize()) > kMaxPayloadBytes)
        return refuse();
    // Scrambled in place: the buffer was written from the start, so its array is the payload.
    std::vector<uint8_t> bytes(buffer.GetData(), buffer.GetData() + buffer.GetSize());
    ScrambleProfilePayload(bytes.data(), bytes.size());
    buffer.Clear();
    buffer.WriteBytes(bytes.data(), int(bytes.size()));
    return true;
}

bool Profile::Deserialize(const uint8_t* bytes, size_t size, std::string* error)
{
    if (size > kMaxPayloadBytes)
        return SetError(error, "the profile is too large");
    // The caller's bytes are const, so unscrambling works on a copy.
    std::vector<uint8_t> plain(bytes, bytes + size);
    ScrambleProfilePayload(plain.data(), plain.size());

    // Read into a copy, so a payload that turns out bad changes nothing.
    Profile scratch(*this);
    PayloadReader reader(plain.data(), plain.size());
    reader.Byte(); // version, not checked
    reader.Int32("reserved field");
    const int32_t strings = reader.Count("text count", kMinStringEntry);
    for (int32_t i = 0; i < strings && !reader.Failed(); ++i) {
        std::string key = reader.Text("text key");
        std::string value = reader.Text("text value");
        if (!reader.Failed())
            scratch.mStrings[std::move(key)] = std::move(value);
    }
    const int32_t integers = reader.Count("number count", kMinIntegerEntry);
    for (int32_t i = 0; i < integers && !reader.Failed(); ++i) {
        std::string key = reader.Text("number key");
        const int32_t value = reader.Int32("number value");
        if (!reader.Failed())
            scratch.mIntegers[std::move(key)] = value;
    }
    // Blobs are emptied before reading, so the payload's blobs replace them. Texts and integers
    // missing from the payload keep their current values.
    scratch.ClearBuffers();
    const int32_t blobs = reader.Count("block count", kMinBlobEntry);
    std::vector<uint8_t> block;
    for (int32_t i = 0; i < blobs && !reader.Failed(); ++i) {
        std::string key = reader.Text("block key");
        // A failed block stops the loop, and its error is reported below.
        if (!reader.Block("block", block))
            break;
        Buffer source;
        source.SetDataVector(block);
        scratch.SetBuffer(key, &source);
    }
    reader.Int32("end marker"); // its value means nothing
    if (reader.Failed())
        return SetError(error, "the profile's " + reader.Error());

    // Swapping only after every read succeeded changes the profile in one step. Example: an empty
    // payload reads every field as 0 and succeeds with no entries. It therefore keeps all texts
    // and integers but removes every blob.
    mStrings.swap(scratch.mStrings);
    mIntegers.swap(scratch.mIntegers);
    mBuffers.swap(scratch.mBuffers);
    return true;
}

std::vector<uint8_t> Profile::FileBytes() const
{
    Buffer payload;
    if (!Serialize(payload))
        return {};
    // The signature is always present, so an empty result can only mean that Serialize refused.
    std::vector<uint8_t> bytes(std::begin(kSignature), std::end(kSignature));
    if (payload.GetSize() > 0)
        bytes.insert(bytes.end(), payload.GetData(), payload.GetData() + payload.GetSize());
    // The checksum covers the payload as scrambled and is appended little-endian.
    PutInt32(bytes, payload.Crc32OfBytes(0));
    return bytes;
}

bool Profile::SaveToFile(const std::string& path, std::string* error) const
{
    const std::vector<uint8_t> bytes = FileBytes();
    if (bytes.empty())
        return SetError(error, "The profile is too large to be saved to '" + path + "'");
    const std::string diskPath = ToDiskSeparators(path);
    // One writer at a time (the main thread), so a fixed temporary name: a crash leaves at
    // most one stale temporary file, which the next save replaces.
    Platform::AtomicFileWriter::Options options;
    options.fixedTemporaryName = true;
    options.permissions = 0600;
    std::string reason;
    if (!Platform::WriteFileAtomically(diskPath, bytes, &reason, options))
        return SetError(error, reason);
    AllowEveryoneAccess(diskPath);
    return true;
}

bool Profile::LoadFromFileBytes(const uint8_t* bytes, size_t size, std::string* error)
{
    // A file holding the signature alone is too short.
    if (size <= kSignatureBytes)
        return SetError(error, "the file is too short");
    if (std::memcmp(bytes, kSignature, kSignatureBytes) != 0)
        return SetError(error, "the file is not a profile (wrong signature)");
    // This is checked before subtracting, so the unsigned payload size cannot wrap. A 6-byte file
    // fails here, and an 8-byte file gives an empty payload.
    if (size < kSignatureBytes + kChecksumBytes || size - kSignatureBytes - kChecksumBytes > kMaxPayloadBytes)
        return SetError(error, "the file has an impossible size");
    const size_t payloadSize = size - kSignatureBytes - kChecksumBytes;
    const uint8_t* payload = bytes + kSignatureBytes;
    const uint32_t stored = GetUInt32(payload + payloadSize);
    // The checksum is recomputed over the payload bytes as they lie in the file, still scrambled.
    if (UpdateCrc32(int(payloadSize), 0, payload) != stored)
        return SetError(error, "the file is damaged (checksum mismatch)");
    return Deserialize(payload, payloadSize, error);
}

bool Profile::LoadFromFile(const std::string& path, std::string* error)
{
    const std::string diskPath = ToDiskSeparators(path);
    std::FILE* file = std::fopen(diskPath.c_str(), "rb");
    if (file == nullptr)
        return SetError(error, "Cannot open the profile '" + path + "'");
    // Never more than the largest valid file plus one byte: enough to tell it is too large.
    constexpr size_t kReadLimit = kSignatureBytes + kMaxPayloadBytes + kChecksumBytes + 1;
    std::vector<uint8_t> bytes(kReadLimit);
    // A short read at end of file is normal; ferror separates a real read failure. Example: a file
    // larger than the limit reads 102409 bytes, which gives a payload of 102401 and fails as an
    // impossible size.
    const size_t size = std::fread(bytes.data(), 1, bytes.size(), file);
    const bool readError = std::ferror(file) != 0;
    // The file is closed before parsing, so no path below leaves it open.
    std::fclose(file);
    if (readError)
        return SetError(error, "Cannot read the profile '" + path + "'");
    std::string reason;
    if (!LoadFromFileBytes(bytes.data(), size, &reason))
        return SetError(error, "Profile '" + path + "': " + reason);
    return true;
}

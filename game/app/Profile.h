#pragma once

#include "framework/files/Buffer.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// One player's stored progress and options: named texts, named 32-bit integers and named
// byte blocks ("blobs"). Keys order byte-wise (unsigned), which is the order a profile
// file lists them in.
//
// The profile file: the signature AA FF AA FF, the scrambled payload, and the CRC-32 of
// the scrambled payload (little-endian). Payload: version byte 1, a reserved int32 0, then
// the strings (count, key and value), the integers (count, key and int32), the blobs
// (count, key, int32 byte count and the bytes), and an int32 end marker 0; integers are
// little-endian and texts carry a 16-bit length.
class Profile {
public:
    // Texts and blobs longer than this cannot be stored: their lengths are 16-bit.
    static constexpr size_t kMaxEntryBytes = 32767;
    // The largest payload a profile file may hold.
    static constexpr size_t kMaxPayloadBytes = 102400;
    static constexpr uint8_t kSignature[4] = {0xAA, 0xFF, 0xAA, 0xFF};
    static constexpr uint8_t kVersion = 1;

    // The defaults ("user_name", "progress_type", "game_type", "voice", "story", the hint
    // masks), then the progress reset.
    Profile();
    virtual ~Profile();
    Profile(const Profile& other);
    Profile& operator=(const Profile&) = delete;

    // 0 or "" when missing; never inserts.
    int32_t GetInt(const std::string& key) const;
    std::string GetString(const std::string& key) const;
    // The profile's own blob, rewound for reading, or null when missing. The caller must
    // not delete it.
    Zorva::Buffer* GetBuffer(const std::string& key);
    void SetInt(const std::string& key, int32_t value);
    void SetString(const std::string& key, const std::string& value);
    // Stores a copy of the source's bytes (an empty blob for null); the caller keeps the
    // source.
    void SetBuffer(const std::string& key, const Zorva::Buffer* source);
    void ClearBuffers();
    // Game progress back to a new game: the stored boards, the HUD state and town blobs
    // empty, the level, scores, town scroll and flower count 0, the mode-change counter
    // full. Name, way of play, mode, voice, story and hint masks stay.
    void ResetGame();

    // Appends the scrambled payload to an empty buffer. False, with the buffer left empty,
    // when an entry or the whole payload is too long to be read back.
    bool Serialize(Zorva::Buffer& buffer) const;
    // Reads a scrambled payload: texts and integers of the payload laid over this profile's,
    // blobs replaced by the payload's. False, with this profile unchanged and the reason in
    // *error, when the payload does not hold what its counts and lengths claim.
    bool Deserialize(const uint8_t* bytes, size_t size, std::string* error = nullptr);

    // Replaces the file at the disk path whole (a temporary file renamed over it), so a
    // failure or a crash leaves the old file or the new one, never a mix. False with the
    // reason in *error.
    bool SaveToFile(const std::string& path, std::string* error = nullptr) const;
    // Reads a profile file into this profile. False, with the profile unchanged and the
    // reason in *error, for a missing or unreadable file, a wrong signature or size, a
    // checksum that does not match or a payload that cannot be read.
    bool LoadFromFile(const std::string& path, std::string* error = nullptr);

    // The whole file's bytes; empty when the profile cannot be serialised.
    std::vector<uint8_t> FileBytes() const;
    // Reads a whole file's bytes (as LoadFromFile does after reading the file).
    bool LoadFromFileBytes(const uint8_t* bytes, size_t size, std::string* error = nullptr);

    const std::map<std::string, std::string>& Strings() const { return mStrings; }
    const std::map<std::string, int32_t>& Integers() const { return mIntegers; }
    const std::map<std::string, std::unique_ptr<Zorva::Buffer>>& Buffers() const { return mBuffers; }

private:
    std::map<std::string, std::string> mStrings;
    std::map<std::string, int32_t> mIntegers;
    std::map<std::string, std::unique_ptr<Zorva::Buffer>> mBuffers;
};

// The "set_game_type_moves" setting (10 without it), read at the first call of the process.
int GameTypeMovesSetting();

// Combines every payload byte with a mask that depends only on its index; applying it
// twice gives the bytes back.
void ScrambleProfilePayload(uint8_t* bytes, size_t size);

/*
 * Tests the profile's save file. A fixed sample profile must serialize to a known byte image and
 * load back equal. Files that are damaged, truncated, oversized or built by hand with bad counts
 * must be refused with an error message, and must leave the profile's saved bytes unchanged. The
 * helpers build the sample, turn hex into bytes and compare the text, number and block maps.
 * PayloadBuilder and Reseal frame payloads with the signature and a matching CRC-32, so a
 * payload's own parsing checks are reached past the checksum. Further tests cover disk round
 * trips, key order, refusals on save, and resetting a game.
 */
#include "game/app/Profile.h"

#include "framework/files/Buffer.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using namespace Zorva;

namespace {

// A profile with texts, numbers and blocks of every kind: an empty block, bytes above 127,
// a negative number, a text of code page 1252 letters.
Profile MakeSampleProfile()
{
    Profile profile;
    profile.SetString("user_name", "ANNA");
    profile.SetString("zeta", "\xe9t\xe9");
    profile.SetInt("progress_type", 1);
    profile.SetInt("game_type", 3);
    profile.SetInt("story", 0);
    profile.SetInt("hints_mask1", 5);
    profile.SetInt("game_current_level", 12);
    profile.SetInt("score_total", -5);
    Buffer progress;
    progress.WriteByte(1);
    progress.WriteByte(2);
    progress.WriteByte(3);
    profile.SetBuffer("game_progress", &progress);
    Buffer town;
    town.WriteByte(0xFF);
    town.WriteByte(0x00);
    profile.SetBuffer("town_info", &town);
    return profile;
}

// The file of MakeSampleProfile, byte for byte: signature, scrambled payload of 440 bytes,
// checksum.
const char* const kSampleFileHex =
    "aaffaaffa498df125196cb0e4d89c74f0ad981691bc9824765a4da90531193ca7329f7a706785686d87babee2d66a7fc"
    "b57324f3a7084f82c1167bd99c5d12f58a5911d480b66b0dfdb17d2be1cc077ab9e83311d4854a3dcf81be7a02feb272"
    "3dd3af6333dd933271b4eb276dc786b77c03e7af652d8cc20144b4fe5a11da8f7618da96404732fda7713884cd0047b1"
    "f9541ad8815b30cf8057706f98d0174a82cc6b2feb8c4c2ddc9558059fe0271a5991d36627e7a87024f7886109c9874f"
    "68ace3267458ecb17e26ee916125f19f5523d1995b1ddce221645b8cdd6334e5bb691ceaa04e1adeae5619c78e4b145a"
    "99dc134795bb6c2df3a16412d8865206f68f4c0bc6f6de135095c10f3fe2a9491de2865800c882d89f5a65da1c22e2a4"
    "7a3482c70479b5f3441add81730ec0fdab782697d4094e86c07315d69f5477abe82d67a7e4d91353f7b4672ad3b17414"
    "df8f5704c7ea2e63a0e4d81c4f91a57f27ffa7631bde9f5e15ea8c4609cd8284295d92d7145a8eb0742ac89a582ed18a"
    "4508fd814d7c32f78f274a8fcc0155bb8b491dc5914d31c481487f00fab87327ec92314784f93e7ab0814518c2be4f75"
    "3ef2d017548931034085fa3f74b786a2";

// Reads two hex digits at a time with std::stoi in base 16, so "aaff" gives {0xAA, 0xFF}. The i +
// 1 < size bound drops a trailing odd digit.
std::vector<uint8_t> FromHex(const std::string& hex)
{
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// Copies a stored block into a vector so blocks can be compared with EXPECT_EQ. An empty block
// returns an empty vector without calling GetData. at() throws std::out_of_range for a missing
// key, so callers check presence first.
std::vector<uint8_t> BlobBytes(const Profile& profile, const std::string& key)
{
    const Buffer* blob = profile.Buffers().at(key).get();
    if (blob->GetSize() == 0)
        return {};
    return std::vector<uint8_t>(blob->GetData(), blob->GetData() + blob->GetSize());
}

// The block maps must have equal sizes before the loop. Then finding every key of a in b means the
// two key sets are the same, and only then are block bytes compared.
void ExpectSameContent(const Profile& a, const Profile& b)
{
    EXPECT_EQ(a.Strings(), b.Strings());
    EXPECT_EQ(a.Integers(), b.Integers());
    ASSERT_EQ(a.Buffers().size(), b.Buffers().size());
    for (const auto& [key, blob] : a.Buffers()) {
        ASSERT_EQ(b.Buffers().count(key), 1u) << key;
        EXPECT_EQ(BlobBytes(a, key), BlobBytes(b, key)) << key;
    }
}

// A payload built by hand, then scrambled and sealed into a file with a correct checksum,
// so only the reader's own checks stand between it and the profile.
struct PayloadBuilder {
    // The payload before scrambling, in the order the calls were chained.
    std::vector<uint8_t> bytes;
    PayloadBuilder& Byte(uint8_t v)
    {
        bytes.push_back(v);
        return *this;
    }
    // Appends 32 bits with the low byte first: Int(258) appends 02 01 00 00. Going through
    // uint32_t makes Int(-1) append four 0xFF bytes.
    PayloadBuilder& Int(int32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(uint32_t(v) >> (8 * i)));
        return *this;
    }
    // A 16-bit length, low byte first: Length16(0x8001) appends 01 80.
    PayloadBuilder& Length16(uint16_t length)
    {
        bytes.push_back(uint8_t(length));
        bytes.push_back(uint8_t(length >> 8));
        return *this;
    }
    // A 16-bit length prefix, then the raw bytes with no terminator. The size is cast to uint16_t,
    // so only texts up to 65535 bytes are described correctly.
    PayloadBuilder& Text(const std::string& text)
    {
        Length16(uint16_t(text.size()));
        bytes.insert(bytes.end(), text.begin(), text.end());
        return *this;
    }
    // The byte 1 and a 32-bit zero that open every hand-built payload here. The payloads below
    // then give a text section, a number section and a block section, each led by a 32-bit count.
    PayloadBuilder& Header() { return Byte(1).Int(0); }
    // Scrambles a copy of the payload and frames it as signature, scrambled payload, and then the
    // CRC-32 of the scrambled bytes with the low byte first. The checksum covers the bytes after
    // scrambling, which is also what Reseal recomputes.
    std::vector<uint8_t> File() const
    {
        std::vector<uint8_t> payload = bytes;
        ScrambleProfilePayload(payload.data(), payload.size());
        std::vector<uint8_t> file(4 + payload.size() + 4);
        std::copy(std::begin(Profile::kSignature), std::end(Profile::kSignature), file.begin());
        std::copy(payload.begin(), payload.end(), file.begin() + 4);
        const uint32_t crc = UpdateCrc32(int(payload.size()), 0, payload.data());
        for (size_t i = 0; i < 4; ++i)
            file[4 + payload.size() + i] = uint8_t(crc >> (8 * i));
        return file;
    }
};

// Seals a whole file's payload again after it was changed, so the checksum passes.
std::vector<uint8_t> Reseal(std::vector<uint8_t> file)
{
    // A file shorter than the signature plus the checksum has no payload to seal, so it is
    // returned unchanged.
    if (file.size() < 8)
        return file;
    // n is the length of the payload between the 4-byte signature and the 4-byte checksum; for the
    // 448-byte sample it is 440.
    const size_t n = file.size() - 8;
    const uint32_t crc = UpdateCrc32(int(n), 0, file.data() + 4);
    for (int i = 0; i < 4; ++i)
        file[4 + n + size_t(i)] = uint8_t(crc >> (8 * i));
    return file;
}

} // namespace

TEST(ProfileTest, SampleProfileWritesTheFixedBytesAndReadsBackEqual)
{
    const Profile sample = MakeSampleProfile();
    const std::vector<uint8_t> expected = FromHex(kSampleFileHex);
    // The bytes are pinned exactly, so any change to the scrambling, the checksum or the field
    // order fails here first.
    EXPECT_EQ(sample.FileBytes(), expected);

    Profile loaded;
    // The target starts with no blocks and a different user_name. An equal result therefore shows
    // that loading replaced them.
    loaded.ClearBuffers();
    loaded.SetString("user_name", "SOMEONE ELSE");
    std::string error;
    ASSERT_TRUE(loaded.LoadFromFileBytes(expected.data(), expected.size(), &error)) << error;
    ExpectSameContent(loaded, sample);
    EXPECT_EQ(loaded.FileBytes(), expected); // and so saving twice gives the same file
}

TEST(ProfileTest, FileOnDiskRoundTripsAndKeysKeepByteOrder)
{
    TestSupport::TempDir dir;
    Profile sample = MakeSampleProfile();
    // Both keys share the prefix "score_level_b", so their order is decided by the next byte: 'o'
    // before 'r' puts bonus first.
    sample.SetInt("score_level_bricks", 7);
    sample.SetInt("score_level_bonus", 8);
    ASSERT_TRUE(sample.SaveToFile(dir.File("slot0.profile")));

    Profile loaded;
    ASSERT_TRUE(loaded.LoadFromFile(dir.File("slot0.profile")));
    ExpectSameContent(loaded, sample);

    // "score_level_bonus" before "score_level_bricks", "game_type" before "game_type_moves",
    // and a key with a byte above 127 after every ASCII key.
    std::vector<std::string> keys;
    for (const auto& [key, value] : loaded.Integers())
        keys.push_back(key);
    // The position of a key in map order. A missing key gives keys.size(), which would fail the
    // comparisons below.
    auto at = [&keys](const std::string& k) { return std::find(keys.begin(), keys.end(), k) - keys.begin(); };
    EXPECT_LT(at("score_level_bonus"), at("score_level_bricks"));
    // A key sorts before any longer key that it prefixes.
    EXPECT_LT(at("game_type"), at("game_type_moves"));
    EXPECT_EQ(loaded.Strings().rbegin()->first, "zeta");
    // 0xE9 sorts after 'z' (0x7A), which shows that keys compare as unsigned byte values.
    Profile high;
    high.SetString("\xe9", "x");
    high.SetString("z", "y");
    EXPECT_EQ(high.Strings().rbegin()->first, "\xe9");
}

TEST(ProfileTest, EmptyPayloadLoadsWithDefaultsAndNoBlocks)
{
    // A file of only the signature and a zero checksum, with no payload bytes at all.
    const std::vector<uint8_t> file = {0xAA, 0xFF, 0xAA, 0xFF, 0, 0, 0, 0};
    Profile profile;
    profile.SetInt("story", 0);
    ASSERT_TRUE(profile.LoadFromFileBytes(file.data(), file.size()));
    EXPECT_EQ(profile.GetInt("story"), 0); // kept: not in the file
    // This profile never set game_type_moves, so 10 comes from the profile's own defaults.
    EXPECT_EQ(profile.GetInt("game_type_moves"), 10);
    // Blocks are replaced by the file's set even when the file holds none. Numbers missing from
    // the file keep their earlier values instead.
    EXPECT_TRUE(profile.Buffers().empty());
    EXPECT_EQ(profile.GetBuffer("game_progress"), nullptr);
}

TEST(ProfileTest, MissingKeysKeepDefaultsWhileMissingBlocksAreGone)
{
    // The payload holds one text (extra = kept), one number (flower = 9) and one block
    // game_progress of length 2 holding 7 and 8, followed by a trailing zero count.
    const std::vector<uint8_t> file = PayloadBuilder()
                                          .Header()
                                          .Int(1).Text("extra").Text("kept")
                                          .Int(1).Text("flower").Int(9)
                                          .Int(1).Text("game_progress").Int(2).Byte(7).Byte(8)
                                          .Int(0)
                                          .File();
    Profile profile;
    ASSERT_TRUE(profile.LoadFromFileBytes(file.data(), file.size()));
    EXPECT_EQ(profile.GetInt("flower"), 9);
    // progress_type is not in the file, so 2 is the value the profile held before the load.
    EXPECT_EQ(profile.GetInt("progress_type"), 2);
    EXPECT_EQ(profile.GetString("extra"), "kept"); // unknown keys stay and are written back
    // stored_game_field_1 is absent from the file. Unlike a missing number, a missing block is not
    // kept.
    EXPECT_EQ(profile.GetBuffer("stored_game_field_1"), nullptr);
    Buffer* progress = profile.GetBuffer("game_progress");
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->ReadByte(), 7);
    EXPECT_EQ(profile.GetBuffer("game_progress")->ReadByte(), 7); // rewound on every fetch

    // An empty block stays present and empty through a save.
    profile.SetBuffer("stored_game_field_2", nullptr);
    // The file is saved and then reread into a profile with its blocks cleared. The block found
    // there therefore came from the file, which shows that a null SetBuffer stores an empty block.
    const std::vector<uint8_t> again = profile.FileBytes();
    Profile reread;
    reread.ClearBuffers();
    ASSERT_TRUE(reread.LoadFromFileBytes(again.data(), again.size()));
    ASSERT_NE(reread.GetBuffer("stored_game_field_2"), nullptr);
    EXPECT_EQ(reread.GetBuffer("stored_game_field_2")->GetSize(), 0);
    EXPECT_EQ(reread.GetString("extra"), "kept");
}

TEST(ProfileTest, BadFilesAreRefusedAndLeaveTheProfileAsItWas)
{
    const std::vector<uint8_t> good = FromHex(kSampleFileHex);
    // A copy of the sample with bit 0x10 toggled at the given offset.
    auto flipped = [&good](size_t at) {
        std::vector<uint8_t> bytes = good;
        bytes[at] ^= 0x10;
        return bytes;
    };
    // The first size bytes of the sample.
    auto cut = [&good](size_t size) { return std::vector<uint8_t>(good.begin(), good.begin() + long(size)); };
    // A correctly signed file with 102401 zero payload bytes. It is resealed in the table, so only
    // its size can make it fail.
    std::vector<uint8_t> huge = {0xAA, 0xFF, 0xAA, 0xFF};
    huge.resize(4 + 102401 + 4, 0);
    // The hand-built cases carry valid checksums, so they reach the reader's count and length
    // checks rather than failing on the CRC.
    const struct {
        const char* name;
        std::vector<uint8_t> file;
    } cases[] = {
        {"empty", {}},
        {"signature only", cut(4)},
        {"five bytes", cut(5)},
        {"seven bytes", cut(7)},
        {"wrong signature", flipped(1)},
        {"flipped payload byte", flipped(100)},
        {"flipped checksum byte", flipped(good.size() - 1)},
        {"truncated checksum", cut(good.size() - 2)},
        {"truncated payload", cut(200)},
        {"payload over the limit", Reseal(huge)},
        {"text count past the end", PayloadBuilder().Header().Int(1000000).File()},
        {"negative text count", PayloadBuilder().Header().Int(-1).Int(0).Int(0).Int(0).File()},
        {"text length past the end", PayloadBuilder().Header().Int(1).Length16(500).Byte('a').Byte('b').Byte('c').Byte('d').File()},
        {"text length with the top bit", PayloadBuilder().Header().Int(1).Length16(0x8001).Text("").Int(0).Int(0).Int(0).File()},
        {"number cut in two", PayloadBuilder().Header().Int(0).Int(1).Text("a").Byte(1).Byte(2).File()},
        {"block length past the end", PayloadBuilder().Header().Int(0).Int(0).Int(1).Text("b").Int(0x7FFFFFFF).Int(0).File()},
        {"negative block length", PayloadBuilder().Header().Int(0).Int(0).Int(1).Text("b").Int(-3).Int(0).File()},
        {"block count past the end", PayloadBuilder().Header().Int(0).Int(0).Int(0x40000000).Int(0).File()},
    };
    // Each case starts from a fresh sample. Comparing FileBytes before and after the load shows
    // that a refused load changed nothing that would be saved.
    for (const auto& c : cases) {
        Profile profile = MakeSampleProfile();
        const std::vector<uint8_t> before = profile.FileBytes();
        std::string error;
        EXPECT_FALSE(profile.LoadFromFileBytes(c.file.data(), c.file.size(), &error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
        EXPECT_EQ(profile.FileBytes(), before) << c.name;
    }
}

TEST(ProfileTest, MutatedFilesGiveACleanAnswerAndAFailureChangesNothing)
{
    const std::vector<uint8_t> good = FromHex(kSampleFileHex);
    // A fixed seed makes the 2000 mutations the same on every run, so a reported round number can
    // be reproduced.
    std::mt19937 random(12345);
    for (int round = 0; round < 2000; ++round) {
        std::vector<uint8_t> file = good;
        // Kind 0 truncates and kind 1 overwrites bytes. Kinds 2 and 3 do the same and then reseal.
        const int kind = round % 4;
        if (kind == 0) {
            // random() % size gives a length from 0 to size - 1, so the file always ends up
            // shorter than the sample.
            file.resize(random() % file.size());
        } else {
            const int flips = 1 + int(random() % 8);
            // Overwrites 1 to 8 bytes at offsets from 4 to size - 5, which keeps the signature and
            // the checksum intact. Two writes may land on the same byte.
            for (int i = 0; i < flips; ++i)
                file[4 + random() % (file.size() - 8)] = uint8_t(random());
        }
        // Half the rounds pass the checksum, so the payload's own checks are reached.
        if (kind >= 2)
            file = Reseal(file);
        Profile profile = MakeSampleProfile();
        const std::vector<uint8_t> before = profile.FileBytes();
        std::string error;
        // A mutated file may still load, so only failures are checked: they must give a message
        // and leave the saved bytes as they were.
        if (!profile.LoadFromFileBytes(file.data(), file.size(), &error)) {
            EXPECT_FALSE(error.empty());
            EXPECT_EQ(profile.FileBytes(), before) << "round " << round;
        }
    }
}

TEST(ProfileTest, WhatCouldNotBeReadBackIsNotWritten)
{
    TestSupport::TempDir dir;
    const std::string path = dir.File("slot1.profile");
    ASSERT_TRUE(MakeSampleProfile().SaveToFile(path));
    // The saved file's content, used below to show that refused saves never touch it.
    const std::string before = dir.ReadFile("slot1.profile");

    Buffer big;
    Buffer tooBig;
    // big receives 32767 bytes (values 0 to 32766 truncated to uint8_t) and tooBig receives one
    // more.
    for (int i = 0; i < 32768; ++i) {
        if (i < 32767)
            big.WriteByte(uint8_t(i));
        tooBig.WriteByte(uint8_t(i));
    }

    Profile longest;
    // A 32767-byte text and a 32767-byte block serialize. Below, 32768 bytes of either are
    // refused, and so is a 32768-byte key.
    longest.SetString("name", std::string(32767, 'x'));
    longest.SetBuffer("block", &big);
    Buffer payload;
    EXPECT_TRUE(longest.Serialize(payload));

    Profile longText;
    longText.SetString("name", std::string(32768, 'x'));
    Profile longKey;
    longKey.SetInt(std::string(32768, 'k'), 1);
    Profile longBlock;
    longBlock.SetBuffer("block", &tooBig);
    Profile largePayload; // four blocks that fit one by one but not together
    for (int i = 0; i < 4; ++i)
        largePayload.SetBuffer("block" + std::to_string(i), &big);
    // Every refusal must fail Serialize, fail SaveToFile with a message, and leave the file on
    // disk byte for byte as before.
    for (const Profile* refused : {&longText, &longKey, &longBlock, &largePayload}) {
        EXPECT_FALSE(refused->Serialize(payload));
        // payload still holds the bytes from the successful Serialize above, so a size of 0 shows
        // that a refused Serialize empties it.
        EXPECT_EQ(payload.GetSize(), 0);
        std::string error;
        EXPECT_FALSE(refused->SaveToFile(path, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(dir.ReadFile("slot1.profile"), before);
    }
}

TEST(ProfileTest, SaveIntoAMissingFolderFailsAndLeavesNothing)
{
    TestSupport::TempDir dir;
    std::string error;
    // The save's error names the missing folder. Loading from the same path then fails with an
    // error naming the file.
    EXPECT_FALSE(MakeSampleProfile().SaveToFile(dir.File("missing/slot0.profile"), &error));
    EXPECT_NE(error.find("missing"), std::string::npos) << error;
    Profile profile;
    EXPECT_FALSE(profile.LoadFromFile(dir.File("missing/slot0.profile"), &error));
    EXPECT_NE(error.find("slot0.profile"), std::string::npos) << error;
}

TEST(ProfileTest, ResetGameClearsProgressAndKeepsThePlayer)
{
    Profile profile = MakeSampleProfile();
    // These are set to nonzero values so the reset has something to clear. game_type_moves = 3
    // must return to 10.
    profile.SetInt("town_offset", 300);
    profile.SetInt("flower", 4);
    profile.SetInt("game_type_moves", 3);
    profile.ResetGame();
    // Numbers of the game in progress go to 0 and game_type_moves goes back to 10. Every listed
    // block exists but is empty, while the player's name and choices checked below are kept.
    for (const char* key : {"town_offset", "game_current_level", "game_need_next_level", "score_total",
                            "score_level_bricks", "score_level_bonus", "score_level_combo", "flower"})
        EXPECT_EQ(profile.GetInt(key), 0) << key;
    EXPECT_EQ(profile.GetInt("game_type_moves"), 10);
    for (const char* key :
         {"stored_game_field_1", "stored_game_field_2", "stored_game_field_3", "game_progress", "town_info"}) {
        ASSERT_NE(profile.GetBuffer(key), nullptr) << key;
        EXPECT_EQ(profile.GetBuffer(key)->GetSize(), 0) << key;
    }
    EXPECT_EQ(profile.GetString("user_name"), "ANNA");
    EXPECT_EQ(profile.GetInt("progress_type"), 1);
    EXPECT_EQ(profile.GetInt("game_type"), 3);
    EXPECT_EQ(profile.GetInt("hints_mask1"), 5);
    EXPECT_EQ(profile.GetInt("story"), 0);
}

/*
 * Collects files for a scrambled archive and then writes it. AddFile and AddDiskFile validate each
 * name and reject duplicates through the sorted upper-case key list. They also keep a running
 * archive size, so an archive that would be too large is refused when a file is added rather than
 * when it is written. Emit produces the directory and then the file bytes, in the order files were
 * added, through one sink, scrambling every buffer by its archive offset. Build collects that
 * stream in memory; WriteFile hands it to an atomic file writer.
 */
#include "framework/files/PakArchiveWriter.h"

#include "framework/files/PakFormat.h"
#include "framework/files/StringFunctions.h"

#include "platform/files/AtomicFileWriter.h"
#include "platform/files/FileSystem.h"

#include <algorithm>
#include <cstdio>

namespace Zorva {

namespace {

constexpr uint64_t kHeaderSize = 8;
// Bytes per directory record besides the name: flags byte, name length byte, 32-bit size and
// 64-bit time.
constexpr uint64_t kRecordFixedSize = 1 + 1 + 4 + 8;
// Files reach the sink in pieces of at most 64 KiB.
constexpr size_t kChunkSize = 1 << 16;

// Least significant byte first, as the format requires.
void PutU32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

void PutU64(std::vector<uint8_t>& out, uint64_t value)
{
    for (int i = 0; i < 8; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

// Whether a part of a stored name can be asked for. The file layer drops empty parts of a
// request and reads two dots after a separator as a step up, whatever follows them
// ("..", "...", "..foo"); a first part beginning with two dots would be found only when
// asked for with nothing before it, so such parts are refused anywhere, as is ".".
bool IsFindablePart(const std::string& part)
{
    return !part.empty() && part != "." && part.rfind("..", 0) != 0;
}

} // namespace

bool PakArchiveWriter::Fail(const std::string& text)
{
    mError = text;
    return false;
}

bool PakArchiveWriter::CheckName(const std::string& name, std::string& stored)
{
    stored = name;
    // Separators are unified before any check, so "a/b" and "a\b" are the same name with the same
    // length.
    std::replace(stored.begin(), stored.end(), '/', '\\');
    if (stored.empty() || stored.size() > kPakMaxNameLength)
        return Fail("Invalid archive name '" + name + "'");
    size_t start = 0;
    // Using <= makes a trailing separator produce a final empty part, so "a\" is rejected; "\a" is
    // rejected through its empty first part.
    while (start <= stored.size()) {
        size_t end = stored.find('\\', start);
        if (end == std::string::npos)
            end = stored.size();
        std::string part = stored.substr(start, end - start);
        if (!IsFindablePart(part))
            return Fail("Invalid archive name '" + name + "'");
        start = end + 1;
    }
    std::string key = StringToUpper(stored);
    auto place = std::lower_bound(mKeys.begin(), mKeys.end(), key);
    if (place != mKeys.end() && *place == key)
        return Fail("Duplicate archive name '" + name + "'");
    return true;
}

bool PakArchiveWriter::AddFile(const std::string& name, std::vector<uint8_t> bytes, uint64_t time)
{
    Item item;
    if (!CheckName(name, item.name))
        return false;
    uint64_t added = kRecordFixedSize + item.name.size() + bytes.size();
    // The first file also pays for the 8-byte header and the 1-byte end flag. Example: a first
    // file "a" of 10 bytes gives base 9 and added 14 + 1 + 10 = 25, so mTotalSize becomes 34.
    uint64_t base = mTotalSize == 0 ? kHeaderSize + 1 : mTotalSize;
    // The check on the size alone keeps the later cast to a 32-bit size from truncating.
    if (bytes.size() > kPakMaxArchiveSize || base + added > kPakMaxArchiveSize)
        return Fail("Archive too large at '" + name + "'");
    item.time = time;
    item.size = uint32_t(bytes.size());
    item.bytes = std::move(bytes);
    std::string key = StringToUpper(item.name);
    mKeys.insert(std::lower_bound(mKeys.begin(), mKeys.end(), key), key);
    mItems.push_back(std::move(item));
    mTotalSize = base + added;
    return true;
}

bool PakArchiveWriter::AddDiskFile(const std::string& name, const std::string& diskPath)
{
    std::optional<Platform::FileStatus> info = Platform::GetFileStatus(diskPath);
    if (!info || !info->IsFile())
        return Fail("Cannot read '" + diskPath + "'");
    if (info->size > kPakMaxArchiveSize)
        return Fail("Archive too large at '" + name + "'");
    // The file is first registered with no bytes, so the name checks and the record size are
    // shared with AddFile; its data size is added below.
    if (!AddFile(name, {}, UnixTimeToFileTime(info->modifiedSeconds, info->modifiedNanoseconds)))
        return false;
    // Account for the bytes that will be read later.
    Item& item = mItems.back();
    uint64_t size = info->size;
    // If the disk size pushes the archive over the limit, the item and its key are removed again.
    if (mTotalSize + size > kPakMaxArchiveSize) {
        mKeys.erase(std::lower_bound(mKeys.begin(), mKeys.end(), StringToUpper(item.name)));
        mItems.pop_back();
        return Fail("Archive too large at '" + name + "'");
    }
    item.size = uint32_t(size);
    item.diskPath = diskPath;
    mTotalSize += size;
    return true;
}

bool PakArchiveWriter::Emit(const std::function<bool(const uint8_t*, size_t)>& sink)
{
    uint64_t offset = 0;
    // Scrambles the buffer in place with the running offset, so every byte gets the key of its
    // position in the finished archive. The caller's buffer is changed.
    auto put = [&](std::vector<uint8_t>& bytes) {
        PakScrambleBytes(bytes.data(), bytes.data(), bytes.size(), offset);
        offset += bytes.size();
        return sink(bytes.data(), bytes.size());
    };

    std::vector<uint8_t> directory;
    PutU32(directory, kPakMagic);
    PutU32(directory, kPakVersion);
    for (const Item& item : mItems) {
        // Flags of a file record: bit 7 clear marks it as not the end.
        directory.push_back(0);
        // Fits in a byte because CheckName caps names at 255.
        directory.push_back(uint8_t(item.name.size()));
        directory.insert(directory.end(), item.name.begin(), item.name.end());
        PutU32(directory, item.size);
        PutU64(directory, item.time);
    }
    directory.push_back(kPakEndFlag);
    if (!put(directory))
        return Fail("Write failed");

    std::vector<uint8_t> chunk;
    for (const Item& item : mItems) {
        if (item.diskPath.empty()) {
            // A memory file with no bytes writes nothing.
            for (size_t at = 0; at < item.bytes.size(); at += kChunkSize) {
                size_t n = std::min(kChunkSize, item.bytes.size() - at);
                chunk.assign(item.bytes.begin() + at, item.bytes.begin() + at + n);
                if (!put(chunk))
                    return Fail("Write failed");
            }
            continue;
        }
        // Disk files are opened only now, by the exact path given to AddDiskFile, with no case
        // resolution.
        FILE* file = fopen(item.diskPath.c_str(), "rb");
        if (file == nullptr)
            return Fail("Cannot read '" + item.diskPath + "'");
        uint64_t done = 0;
        bool ok = true;
        for (;;) {
            chunk.resize(kChunkSize);
            size_t n = fread(chunk.data(), 1, chunk.size(), file);
            if (n == 0)
                break;
            chunk.resize(n);
            done += n;
            // Stops as soon as more bytes arrive than the size recorded when the file was added,
            // before they reach the sink, because the directory already promised that size.
            if (done > item.size || !put(chunk)) {
                ok = false;
                break;
            }
        }
        bool readError = ferror(file) != 0;
        fclose(file);
        // A file that shrank, grew or failed to read ends the whole write, because the directory
        // already sent would no longer match the data.
        if (!ok || readError || done != item.size)
            return Fail("'" + item.diskPath + "' changed or could not be read while the archive was written");
    }
    return true;
}

bool PakArchiveWriter::Build(std::vector<uint8_t>& archive)
{
    archive.clear();
    // This sink never fails, so only reading a disk file can make Build return false.
    return Emit([&](const uint8_t* bytes, size_t count) {
        archive.insert(archive.end(), bytes, bytes + count);
        return true;
    });
}

bool PakArchiveWriter::WriteFile(const std::string& path)
{
    Platform::AtomicFileWriter writer(path);
    if (!writer.Begin())
        return Fail(writer.ErrorText());
    // On failure Commit is never called.
    if (!Emit([&](const uint8_t* bytes, size_t count) { return writer.Write(bytes, count); })) {
        // A failed write has the system's reason; a failed read has Emit's own.
        if (writer.GetFailure() != Platform::AtomicFileWriter::Failure::None)
            mError = writer.ErrorText();
        return false;
    }
    if (!writer.Commit())
        return Fail(writer.ErrorText());
    return true;
}

} // namespace Zorva

#include "platform/files/RegistryStore.h"

#include "platform/files/AtomicFileWriter.h"
#include "platform/files/Folders.h"
#include "platform/system/DebugOutput.h"
#include "platform/files/UniqueFd.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace Platform {

// Settings file layout, all integers little-endian:
//   8 bytes  magic "ZRVSTORE"
//   u32      format version (1)
//   u32      number of values
//   per value: u8 type, u32 key path size, key path bytes, u32 name size, name bytes,
//              u32 data size, data bytes
//   u32      CRC-32 (zlib's) of every byte before it
namespace {

constexpr char kMagic[8] = {'Z', 'R', 'V', 'S', 'T', 'O', 'R', 'E'};
constexpr uint32_t kVersion = 1;
// 16 bytes: the 8-byte magic, the version and the value count.
constexpr size_t kHeaderSize = sizeof(kMagic) + 4 + 4;
constexpr size_t kCrcSize = 4;

bool IsKnownType(RegistryType type)
{
    // Any other type byte makes Load treat the file as corrupt.
    return type == RegistryType::Integer || type == RegistryType::String || type == RegistryType::Binary;
}

// "\A\\B\" and "A\B" name the same key.
std::string NormalizeKeyPath(const std::string& keyPath)
{
    std::string result;
    size_t start = 0;
    // The `<=` lets the last component, after the final backslash, be taken. An empty path ends
    // after one pass with an empty result.
    while (start <= keyPath.size()) {
        size_t end = keyPath.find('\\', start);
        if (end == std::string::npos)
            end = keyPath.size();
        if (end > start) {
            if (!result.empty())
                result += '\\';
            result.append(keyPath, start, end - start);
        }
        start = end + 1;
    }
    return result;
}

std::string FoldCase(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}

void PutU32(std::vector<uint8_t>& out, uint32_t value)
{
    // The low byte comes first, giving the little-endian layout that GetU32 reads back.
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(uint8_t(value >> shift));
}

uint32_t GetU32(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

void PutBytes(std::vector<uint8_t>& out, const void* data, size_t size)
{
    // The size is cut to 32 bits. Sizes reaching here come from entries bounded by the k…Size
    // limits, far below 2^32.
    PutU32(out, uint32_t(size));
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    out.insert(out.end(), bytes, bytes + size);
}

uint32_t Crc32(const uint8_t* data, size_t size)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    while (size > 0) {
        // crc32 takes a uInt length, so large buffers are fed in 1 GiB pieces.
        uInt chunk = size > (1u << 30) ? uInt(1u << 30) : uInt(size);
        crc = crc32(crc, data, chunk);
        data += chunk;
        size -= chunk;
    }
    return uint32_t(crc);
}

// Reads the bounded fields of the file in order; every read checks what is left.
class Reader {
public:
    Reader(const uint8_t* data, uint64_t size) : mData(data), mSize(size) {}
    // mPos never passes mSize, because each read checks Left() first.
    uint64_t Left() const { return mSize - mPos; }
    bool U8(uint8_t& value)
    {
        if (Left() < 1)
            return false;
        value = mData[mPos++];
        return true;
    }
    bool U32(uint32_t& value)
    {
        if (Left() < 4)
            return false;
        value = GetU32(mData + mPos);
        mPos += 4;
        return true;
    }
    // A size-prefixed run of at most maxSize bytes.
    bool Bytes(uint64_t maxSize, const uint8_t*& bytes, uint32_t& size)
    {
        // The length prefix is consumed before the bounds test. A failure leaves the reader
        // part-way, and every caller abandons the load then.
        if (!U32(size) || size > maxSize || size > Left())
            return false;
        bytes = mData + mPos;
        mPos += size;
        return true;
    }

private:
    const uint8_t* mData;
    uint64_t mSize;
    uint64_t mPos = 0;
};

bool IsAbsolute(const std::string& path) { return !path.empty() && path[0] == '/'; }

std::string ParentFolder(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    // "/a" gives "/", "a/b" gives "a", and "a" gives ".".
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

RegistryStore::RegistryStore(std::string filePath) : mFilePath(std::move(filePath)) {}

RegistryStore::FileState RegistryStore::Load(Entries& entries)
{
    entries.clear();
    if (!IsAbsolute(mFilePath))
        return FileState::Unreadable;
    UniqueFd fd(::open(mFilePath.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.Valid())
        return errno == ENOENT ? FileState::Missing : FileState::Unreadable;
    struct stat info;
    if (::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode))
        return FileState::Unreadable;
    if (uint64_t(info.st_size) > kMaxFileSize)
        return FileState::Corrupt;

    // Read to the end rather than trusting the size seen before: the file may change.
    std::vector<uint8_t> file;
    // One spare byte lets a file that has grown since fstat be noticed: reading 101 bytes of a
    // 100-byte file fills the buffer, which then doubles to 202.
    file.resize(size_t(info.st_size) + 1);
    size_t used = 0;
    for (;;) {
        if (used == file.size()) {
            if (file.size() > kMaxFileSize)
                return FileState::Corrupt;
            file.resize(file.size() * 2);
        }
        ssize_t got = ::read(fd.Get(), file.data() + used, file.size() - used);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return FileState::Unreadable;
        }
        if (got == 0)
            break;
        used += size_t(got);
    }
    file.resize(used);

    if (file.size() < kHeaderSize + kCrcSize || std::memcmp(file.data(), kMagic, sizeof(kMagic)) != 0)
        return FileState::Corrupt;
    size_t body = file.size() - kCrcSize;
    // The CRC is checked before the version and count, so no field of a damaged file is trusted.
    if (Crc32(file.data(), body) != GetU32(file.data() + body))
        return FileState::Corrupt;
    if (GetU32(file.data() + sizeof(kMagic)) != kVersion)
        return FileState::Corrupt;
    uint32_t count = GetU32(file.data() + sizeof(kMagic) + 4);

    // Each value takes at least 13 bytes, so a bad count ends at the end of the data.
    Reader reader(file.data() + kHeaderSize, body - kHeaderSize);
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t type = 0;
        const uint8_t* key = nullptr;
        const uint8_t* name = nullptr;
        const uint8_t* data = nullptr;
        uint32_t keySize = 0, nameSize = 0, dataSize = 0;
        if (!reader.U8(type) || !IsKnownType(RegistryType(type)) || !reader.Bytes(kMaxKeySize, key, keySize) ||
            !reader.Bytes(kMaxNameSize, name, nameSize) || !reader.Bytes(kMaxValueSize, data, dataSize)) {
            entries.clear();
            return FileState::Corrupt;
        }
        Entry entry;
        // Key paths are normalised on load, so keys written with extra or surrounding backslashes
        // land on the same id as Write would give.
        entry.keyPath = NormalizeKeyPath(std::string(reinterpret_cast<const char*>(key), keySize));
        entry.name.assign(reinterpret_cast<const char*>(name), nameSize);
        entry.value.type = RegistryType(type);
        entry.value.data.assign(data, data + dataSize);
        if (entry.value.type == RegistryType::Integer && dataSize != 4) {
            entries.clear();
            return FileState::Corrupt;
        }
        auto id = std::make_pair(FoldCase(entry.keyPath), FoldCase(entry.name));
        // Two values that differ only in letter case, such as "A" with "x" and "a" with "X", fold
        // to one id and make the file corrupt.
        if (!entries.emplace(std::move(id), std::move(entry)).second) {
            entries.clear();
            return FileState::Corrupt;
        }
    }
    // Bytes left after the last counted value also mean corruption.
    if (reader.Left() != 0) {
        entries.clear();
        return FileState::Corrupt;
    }
    return FileState::Good;
}

bool RegistryStore::Save(const Entries& entries, bool keepAside)
{
    std::vector<uint8_t> file(kMagic, kMagic + sizeof(kMagic));
    PutU32(file, kVersion);
    PutU32(file, uint32_t(entries.size()));
    for (const auto& [id, entry] : entries) {
        file.push_back(uint8_t(entry.value.type));
        PutBytes(file, entry.keyPath.data(), entry.keyPath.size());
        PutBytes(file, entry.name.data(), entry.name.size());
        PutBytes(file, entry.value.data.data(), entry.value.data.size());
        // Checked after each value, so a store that would pass kMaxFileSize is refused before any
        // file is touched.
        if (file.size() + kCrcSize > kMaxFileSize)
            return false;
    }
    // The CRC covers every byte written before it, header included, as Load expects.
    PutU32(file, Crc32(file.data(), file.size()));

    AtomicFileWriter::Options options;
    options.permissions = 0600;
    // Writers take turns through the lock file, so one temporary name serves them all.
    options.fixedTemporaryName = true;
    AtomicFileWriter writer(mFilePath, options);
    const bool replaced = writer.Begin() && writer.Write(file.data(), file.size()) && writer.Commit([&] {
        // A damaged file gets a second name before the new one takes its place: the
        // settings file is never missing and the damaged bytes are never lost.
        if (keepAside && !KeepDamagedFileAside())
            return false;
        if (mBeforeReplace)
            mBeforeReplace();
        return true;
    });
    // The callback's false from a failed keep-aside ends up here with the failure reported.
    if (!replaced) {
        DebugOutput("Settings not saved: " + writer.ErrorText() + "\n");
        return false;
    }
    // When FolderFlushFailed is set, only its text is logged and the save still returns true.
    if (writer.FolderFlushFailed())
        DebugOutput(writer.ErrorText() + "\n");
    return true;
}

bool RegistryStore::KeepDamagedFileAside()
{
    // For example, "/home/u/.config/A/P/registry.dat" is kept as
    // "/home/u/.config/A/P/registry.dat.corrupt".
    const std::string aside = mFilePath + ".corrupt";
    // Only the newest damaged file is kept.
    if ((::unlink(aside.c_str()) == 0 || errno == ENOENT) && ::link(mFilePath.c_str(), aside.c_str()) == 0) {
        DebugOutput("Damaged settings file kept as " + aside + "\n");
        return true;
    }
    // ENOENT while the settings file is absent means it is already gone, so there is nothing to
    // keep and the save may go on.
    if (errno == ENOENT && ::access(mFilePath.c_str(), F_OK) != 0)
        return true; // no damaged file left to keep
    DebugOutput("Cannot keep the damaged settings file as " + aside + ": " + std::strerror(errno) + "\n");
    return false;
}

bool RegistryStore::Modify(const std::function<Change(Entries&)>& change)
{
    if (!IsAbsolute(mFilePath)) {
        mLastState = FileState::Unreadable;
        return false;
    }
    std::string lockPath = mFilePath + ".lock";
    // O_NOFOLLOW keeps the lock from opening through a symbolic link at the lock path.
    UniqueFd lock(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    // ENOENT here usually means the settings folder does not exist yet. It is created and the open
    // is tried once more.
    if (!lock.Valid() && errno == ENOENT && MakeFolders(ParentFolder(mFilePath)))
        lock.Reset(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!lock.Valid())
        return false;
    // Blocks until this process holds the exclusive lock, retrying when a signal interrupts the
    // wait.
    while (::flock(lock.Get(), LOCK_EX) != 0)
        if (errno != EINTR)
            return false;

    Entries entries;
    FileState state = Load(entries);
    mLastState = state;
    // A corrupt file is reported and read as empty. The change then applies to no entries, and
    // Save keeps the damaged file aside.
    if (state == FileState::Corrupt)
        ReportCorrupt();
    if (state == FileState::Unreadable)
        return false;
    // Refused and Unchanged both return before Save, so the file is rewritten only for Changed.
    switch (change(entries)) {
    case Change::Refused:
        return false;
    case Change::Unchanged:
        return true;
    case Change::Changed:
        break;
    }
    if (!Save(entries, state == FileState::Corrupt))
        return false;
    mLastState = FileState::Good;
    return true;
}

void RegistryStore::ReportCorrupt()
{
    DebugOutput("Settings file " + mFilePath + " is damaged; it reads as empty\n");
}

bool RegistryStore::Write(const std::string& keyPath, const std::string& name, RegistryType type, const void* data,
                          size_t size)
{
    std::string key = NormalizeKeyPath(keyPath);
    // Limits are checked on the normalised key, before the mutex and the file lock are taken. Any
    // non-empty size needs a data pointer.
    if (!IsKnownType(type) || key.size() > kMaxKeySize || name.size() > kMaxNameSize || size > kMaxValueSize ||
        (type == RegistryType::Integer && size != 4) || (size > 0 && data == nullptr))
        return false;
    Entry entry;
    entry.keyPath = key;
    entry.name = name;
    entry.value.type = type;
    if (size > 0)
        entry.value.data.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);

    std::lock_guard<std::mutex> guard(mMutex);
    return Modify([&](Entries& entries) {
        auto id = std::make_pair(FoldCase(key), FoldCase(name));
        auto found = entries.find(id);
        // A stored value counts as unchanged only with the same spelling. A key or name that
        // differs only in case is rewritten with the new spelling.
        if (found != entries.end() && found->second.keyPath == entry.keyPath && found->second.name == entry.name &&
            found->second.value.type == entry.value.type && found->second.value.data == entry.value.data)
            return Change::Unchanged;
        entries[id] = std::move(entry);
        return Change::Changed;
    });
}

std::optional<RegistryValue> RegistryStore::Read(const std::string& keyPath, const std::string& name)
{
    std::lock_guard<std::mutex> guard(mMutex);
    Entries entries;
    FileState state = Load(entries);
    // A corrupt file is reported only on the change into Corrupt, so repeated reads of the same
    // damaged file log once.
    if (state == FileState::Corrupt && mLastState != FileState::Corrupt)
        ReportCorrupt();
    mLastState = state;
    auto found = entries.find(std::make_pair(FoldCase(NormalizeKeyPath(keyPath)), FoldCase(name)));
    if (found == entries.end())
        return std::nullopt;
    // The entries are local to this call, so their value can be moved out.
    return std::move(found->second.value);
}

bool RegistryStore::Delete(const std::string& keyPath, const std::string& name)
{
    std::lock_guard<std::mutex> guard(mMutex);
    auto id = std::make_pair(FoldCase(NormalizeKeyPath(keyPath)), FoldCase(name));
    // An absent value is Refused, so Delete returns false and leaves the file untouched.
    return Modify([&](Entries& entries) { return entries.erase(id) > 0 ? Change::Changed : Change::Refused; });
}

bool RegistryStore::WriteInteger(const std::string& keyPath, const std::string& name, uint32_t value)
{
    // Stored little-endian, matching GetU32 in ReadInteger.
    uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    return Write(keyPath, name, RegistryType::Integer, bytes, sizeof(bytes));
}

std::optional<uint32_t> RegistryStore::ReadInteger(const std::string& keyPath, const std::string& name)
{
    std::optional<RegistryValue> value = Read(keyPath, name);
    if (!value || value->type != RegistryType::Integer || value->data.size() != 4)
        return std::nullopt;
    return GetU32(value->data.data());
}

bool RegistryStore::WriteString(const std::string& keyPath, const std::string& name, const std::string& text)
{
    // The size adds one so that the terminating zero is stored with the text.
    return Write(keyPath, name, RegistryType::String, text.c_str(), text.size() + 1);
}

std::optional<std::string> RegistryStore::ReadString(const std::string& keyPath, const std::string& name)
{
    std::optional<RegistryValue> value = Read(keyPath, name);
    if (!value || value->type != RegistryType::String)
        return std::nullopt;
    std::string text(value->data.begin(), value->data.end());
    // With no zero byte, find gives npos and all the bytes are returned. Stored "ab\0cd" reads as
    // "ab".
    return text.substr(0, text.find('\0'));
}

RegistryStore::FileState RegistryStore::LastFileState()
{
    std::lock_guard<std::mutex> guard(mMutex);
    // The mutex makes this read consistent with a Read or Modify running on another thread.
    return mLastState;
}

void RegistryStore::SetBeforeReplaceHook(std::function<void()> hook)
{
    std::lock_guard<std::mutex> guard(mMutex);
    mBeforeReplace = std::move(hook);
}

} // namespace Platform

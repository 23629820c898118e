/*
 * A file layer that serves reads from memory-mapped scrambled archives and everything else from
 * the disk. AddPakFile maps an archive, and ReadDirectory indexes its files in mEntries under
 * upper-case keys with backslash separators, the same form NormalizePakPath gives any request. A
 * handle holds either an archive entry with a position, read by descrambling straight out of the
 * mapped view, or a FILE*; the shared handle functions branch on which it is. Searches list
 * matching archive entries first, then disk files. The first PakInterface built becomes the
 * process-wide layer that the Pak* free functions route through.
 */
#include "framework/files/PakInterface.h"

#include "framework/files/DiskFileFunctions.h"
#include "framework/files/PakFormat.h"
#include "framework/files/PathFunctions.h"
#include "framework/files/StringFunctions.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

namespace Zorva {

// State of one FindFirst/FindNext sequence: the archive phase resumes after lastKey, then the disk
// phase hands out diskMatches in order.
struct PakSearch {
    std::string pattern; // normalised
    std::optional<std::string> lastKey; // of the last archive entry reported
    bool diskPhase = false;
    std::vector<PakFindData> diskMatches;
    size_t nextDiskMatch = 0;
};

namespace {

// Set by the first PakInterface constructed, or by SetPakInterface.
std::atomic<PakInterface*> gPakInterface{nullptr};

bool IsSeparator(char c) { return c == '/' || c == '\\'; }
char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

// Whether text begins with prefix, letters compared without case and '/' equal to '\'.
bool HasFolderPrefix(const std::string& text, const std::string& prefix)
{
    if (prefix.empty() || text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char a = text[i], b = prefix[i];
        if (IsSeparator(a) && IsSeparator(b))
            continue;
        if (AsciiUpper(a) != AsciiUpper(b))
            return false;
    }
    return true;
}

bool IsReadingMode(const char* mode)
{
    std::string upper;
    for (const char* c = mode; *c != '\0'; ++c)
        upper += AsciiUpper(*c);
    // Only plain reading modes qualify, in any letter case. "r+" and every writing mode go to the
    // disk, so archive entries are never opened for writing.
    return upper == "R" || upper == "RB" || upper == "RT";
}

// The handle operations serve the file layer and the pak-or-disk functions alike, so a
// handle behaves the same whichever of them opened it.

int CloseHandle(PakFileHandle* handle)
{
    if (handle == nullptr)
        return EOF;
    // An archive handle owns no FILE, so closing it only frees the handle and returns 0.
    int result = handle->file != nullptr ? fclose(handle->file) : 0;
    delete handle;
    return result;
}

int SeekHandle(PakFileHandle* handle, int32_t offset, int origin)
{
    if (handle == nullptr)
        return -1;
    if (handle->entry == nullptr)
        return handle->file != nullptr ? fseek(handle->file, offset, origin) : -1;
    int64_t size = handle->entry->size;
    int64_t position = handle->position;
    // Origins 0, 1 and 2 act as SEEK_SET, SEEK_CUR and SEEK_END; any other origin leaves the
    // position where it is.
    if (origin == 0)
        position = offset;
    else if (origin == 1)
        position += offset;
    else if (origin == 2)
        position = size + offset;
    // The position is clamped to the file and the seek still succeeds. Example: with a size of
    // 100, offset -10 from the start gives 0, and offset 50 from the end gives 100.
    handle->position = std::clamp<int64_t>(position, 0, size);
    return 0;
}

long TellHandle(PakFileHandle* handle)
{
    if (handle == nullptr)
        return -1;
    if (handle->entry == nullptr)
        return handle->file != nullptr ? ftell(handle->file) : -1;
    return long(handle->position);
}

size_t ReadHandle(void* destination, size_t elementSize, size_t count, PakFileHandle* handle)
{
    if (handle == nullptr || elementSize == 0 || count == 0)
        return 0;
    if (handle->entry == nullptr)
        return handle->file != nullptr ? fread(destination, elementSize, count, handle->file) : 0;
    const PakEntry& entry = *handle->entry;
    uint64_t wanted;
    // A product that overflows saturates; the read is still bounded by the bytes left.
    if (__builtin_mul_overflow(uint64_t(elementSize), uint64_t(count), &wanted))
        wanted = UINT64_MAX;
    // Never negative, because Seek clamps the position to [0, size] and reads stop at size.
    uint64_t left = uint64_t(entry.size) - uint64_t(handle->position);
    uint64_t n = std::min(wanted, left);
    uint64_t fileOffset = uint64_t(entry.offset) + uint64_t(handle->position);
    // Descrambles straight from the mapped archive, keying each byte by its offset in the archive
    // file.
    PakDescrambleBytes(static_cast<uint8_t*>(destination), entry.archive->view + fileOffset, size_t(n), fileOffset);
    // Example: 3 elements of 4 bytes with 10 bytes left reads all 10, advances the position by 10
    // and reports 2 elements.
    handle->position += int64_t(n);
    // Bytes of a partial last element are consumed all the same.
    return size_t(n / elementSize);
}

// The next plain byte of an archived file, or -1 at its end.
int NextArchivedByte(PakFileHandle* handle)
{
    const PakEntry& entry = *handle->entry;
    if (handle->position >= int64_t(entry.size))
        return -1;
    uint64_t fileOffset = uint64_t(entry.offset) + uint64_t(handle->position);
    ++handle->position;
    return entry.archive->view[fileOffset] ^ PakScrambleKey(fileOffset);
}

int GetCharHandle(PakFileHandle* handle)
{
    if (handle == nullptr)
        return -1;
    if (handle->entry == nullptr)
        return handle->file != nullptr ? fgetc(handle->file) : -1;
    // Archive text drops every '\r', so CRLF lines read as LF; disk handles get every byte from
    // fgetc.
    int c;
    do {
        c = NextArchivedByte(handle);
    } while (c == '\r');
    return c;
}

int UngetCharHandle(int character, PakFileHandle* handle)
{
    if (handle == nullptr)
        return EOF;
    if (handle->entry == nullptr)
        return handle->file != nullptr ? ungetc(character, handle->file) : EOF;
    // The character passed is not stored. The position steps back one byte and that byte is read
    // again; at position 0 nothing changes.
    if (handle->position > 0)
        --handle->position;
    return character;
}

char* GetStringHandle(char* destination, int capacity, PakFileHandle* handle)
{
    if (handle == nullptr || destination == nullptr || capacity <= 0)
        return nullptr;
    if (handle->entry == nullptr)
        return handle->file != nullptr ? fgets(destination, capacity, handle->file) : nullptr;
    int stored = 0;
    // Works like fgets: stops when only the terminator's room is left, after a '\n' (which is
    // kept), or at the end of the file. '\r' bytes are dropped and take no space.
    while (stored < capacity - 1) {
        int c = NextArchivedByte(handle);
        if (c < 0)
            break;
        if (c == '\r')
            continue;
        destination[stored++] = char(c);
        if (c == '\n')
            break;
    }
    destination[stored] = '\0';
    // Reading nothing means end of file, as with fgets; with capacity 1 the empty string is
    // returned instead.
    if (stored == 0 && capacity > 1)
        return nullptr;
    return destination;
}

int AtEndHandle(PakFileHandle* handle)
{
    if (handle == nullptr)
        return 1;
    if (handle->entry == nullptr)
        return handle->file != nullptr ? feof(handle->file) : 1;
    return handle->position >= int64_t(handle->entry->size) ? 1 : 0;
}

PakFileHandle* OpenDiskHandle(const std::string& name, const char* mode)
{
    // OpenDiskFile resolves the name without regard to case for reading modes.
    FILE* file = OpenDiskFile(name, mode);
    if (file == nullptr)
        return nullptr;
    auto* handle = new PakFileHandle;
    handle->file = file;
    return handle;
}

// A bounded reader of an archive's directory: a read that would run past the end of
// the mapped view reads nothing and reports failure.
class DirectoryCursor {
public:
    explicit DirectoryCursor(const PakArchiveRecord& archive) : mArchive(archive) {}

    bool ReadBytes(void* destination, size_t count)
    {
        // Written as a subtraction so position plus count cannot wrap, and mPosition never exceeds
        // size. A failed read moves to the end, so every later read fails too.
        if (mArchive.size - mPosition < count) {
            mPosition = mArchive.size;
            return false;
        }
        // The directory starts at archive offset 0, so the cursor position is also the scrambling
        // offset.
        PakDescrambleBytes(static_cast<uint8_t*>(destination), mArchive.view + mPosition, count, mPosition);
        mPosition += count;
        return true;
    }
    bool ReadU8(uint8_t& value) { return ReadBytes(&value, 1); }
    bool ReadU32(uint32_t& value)
    {
        uint8_t b[4];
        if (!ReadBytes(b, 4))
            return false;
        value = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
        return true;
    }
    bool ReadU64(uint64_t& value)
    {
        uint32_t low, high;
        if (!ReadU32(low) || !ReadU32(high))
            return false;
        value = uint64_t(high) << 32 | low;
        return true;
    }
    uint64_t Position() const { return mPosition; }

private:
    const PakArchiveRecord& mArchive;
    uint64_t mPosition = 0;
};

} // namespace

std::string NormalizePakPath(const std::string& name)
{
    size_t start = 0;
    if (!name.empty() && IsSeparator(name[0])) {
        // Only an absolute name that begins with the current folder plus a separator loses that
        // prefix; any other name keeps its leading separator.
        std::string current = GetCurrentDir();
        if (!current.empty()) {
            std::string prefix = AddTrailingSlash(current, false);
            if (HasFolderPrefix(name, prefix))
                start = prefix.size();
        }
    }

    std::string out;
    out.reserve(name.size() - start);
    bool afterSeparator = false;
    for (size_t i = start; i < name.size(); ++i) {
        char c = name[i];
        if (IsSeparator(c)) {
            if (!afterSeparator)
                out += '\\';
            afterSeparator = true;
        } else if (c == '.' && afterSeparator && i + 1 < name.size() && name[i + 1] == '.') {
            // Step up: cut back to just after the separator before the last component.
            if (!out.empty() && out.back() == '\\')
                out.pop_back();
            size_t previous = out.rfind('\\');
            out.resize(previous == std::string::npos ? 0 : previous + 1);
            // Skips the second dot. afterSeparator stays set, so a following separator is not
            // doubled and a further pair of dots steps up again.
            ++i;
        } else {
            out += AsciiUpper(c);
            afterSeparator = false;
        }
    }
    return out;
}

PakInterface::PakInterface()
{
    PakInterface* none = nullptr;
    // Registers this instance only if none is registered, so the first one built stays the layer.
    gPakInterface.compare_exchange_strong(none, this);
}

PakInterface::~PakInterface()
{
    PakInterface* self = this;
    // Clears the global only if it still points here, leaving any other registered layer in place.
    gPakInterface.compare_exchange_strong(self, nullptr);
}

bool PakInterface::AddPakFile(const std::string& path)
{
    Platform::MappedFile mapping;
    // The path is resolved without regard to case, and kPakMaxArchiveSize is passed as the
    // mapping's limit.
    if (!mapping.Open(ResolveDiskPath(path), kPakMaxArchiveSize))
        return false;
    const uint64_t size = mapping.Size();

    // Entries keep a pointer to this record, so it must stay at its address while they exist.
    PakArchiveRecord& archive = mArchives.emplace_back();
    archive.path = path;
    archive.view = mapping.Data();
    archive.size = size;
    archive.mapping = std::move(mapping);

    // The archive itself is an entry too, so it can be read through the layer.
    PakEntry& self = mEntries[NormalizePakPath(path)];
    self.archive = &archive;
    self.name = path;
    std::replace(self.name.begin(), self.name.end(), '/', '\\');
    self.time = 0;
    self.offset = 0;
    self.size = uint32_t(size);

    return ReadDirectory(archive);
}

bool PakInterface::ReadDirectory(PakArchiveRecord& archive)
{
    DirectoryCursor cursor(archive);
    uint32_t magic = 0, version = 0;
    // Both the magic and the version must match, or the archive adds no entries.
    if (!cursor.ReadU32(magic) || magic != kPakMagic || !cursor.ReadU32(version) || version != kPakVersion)
        return false;

    struct Record {
        std::string name;
        uint32_t size;
        uint64_t time;
        uint64_t dataOffset; // relative to the end of the directory
    };
    std::vector<Record> records;
    uint64_t running = 0;
    for (;;) {
        uint8_t flags, nameLength;
        // Reading stops at the end flag or at a record cut short by the end of the file; the
        // records read before that are kept.
        if (!cursor.ReadU8(flags) || (flags & kPakEndFlag) != 0)
            break;
        Record record;
        if (!cursor.ReadU8(nameLength))
            break;
        record.name.resize(nameLength);
        if (!cursor.ReadBytes(record.name.data(), nameLength) || !cursor.ReadU32(record.size) ||
            !cursor.ReadU64(record.time))
            break;
        // Data offsets are running sums of sizes in directory order, held in 64 bits so they
        // cannot wrap.
        record.dataOffset = running;
        running += record.size;
        records.push_back(std::move(record));
    }

    // File data begins where the directory reading stopped, normally just after the end flag.
    uint64_t dataStart = cursor.Position();
    for (Record& record : records) {
        uint64_t begin = dataStart + record.dataOffset;
        // Checked without overflow. Example: with an archive of 100 bytes, data starting at 40 and
        // a record at relative offset 50 of 20 bytes, begin is 90 and only 10 bytes remain, so the
        // record is skipped.
        if (begin > archive.size || archive.size - begin < record.size) {
            DebugPrintf("Archive %s: '%s' lies past the end of the file; skipped\n", archive.path.c_str(),
                        record.name.c_str());
            continue;
        }
        // operator[] overwrites, so a name already added from an earlier archive, in any letter
        // case, now reads from this one.
        PakEntry& entry = mEntries[StringToUpper(record.name)];
        entry.archive = &archive;
        entry.name = std::move(record.name);
        entry.time = record.time;
        entry.offset = uint32_t(begin);
        entry.size = record.size;
    }
    return true;
}

PakFileHandle* PakInterface::Open(const std::string& name, const char* mode)
{
    if (mode == nullptr)
        return nullptr;
    // Archive entries serve only reading modes; other modes, and names found in no archive, go to
    // the disk.
    if (IsReadingMode(mode)) {
        auto found = mEntries.find(NormalizePakPath(name));
        if (found != mEntries.end()) {
            auto* handle = new PakFileHandle;
            handle->entry = &found->second;
            return handle;
        }
    }
    return OpenDiskHandle(name, mode);
}

int PakInterface::Close(PakFileHandle* handle)
{
    CloseHandle(handle);
    return 0;
}

int PakInterface::Seek(PakFileHandle* handle, int32_t offset, int origin) { return SeekHandle(handle, offset, origin); }

long PakInterface::Tell(PakFileHandle* handle) { return TellHandle(handle); }

size_t PakInterface::Read(void* destination, size_t elementSize, size_t count, PakFileHandle* handle)
{
    return ReadHandle(destination, elementSize, count, handle);
}

int PakInterface::GetChar(PakFileHandle* handle) { return GetCharHandle(handle); }

int PakInterface::UngetChar(int character, PakFileHandle* handle) { return UngetCharHandle(character, handle); }

size_t PakInterface::Write(const void* source, size_t elementSize, size_t count, PakFileHandle* handle)
{
    // Archive handles are read-only: writing to one, or to no handle, stores nothing and returns
    // 0.
    if (handle == nullptr || handle->entry != nullptr || handle->file == nullptr)
        return 0;
    return fwrite(source, elementSize, count, handle->file);
}

char* PakInterface::GetString(char* destination, int capacity, PakFileHandle* handle)
{
    return GetStringHandle(destination, capacity, handle);
}

int PakInterface::AtEnd(PakFileHandle* handle) { return AtEndHandle(handle); }

PakSearch* PakInterface::FindFirst(const std::string& pattern, PakFindData* data)
{
    // Archive matches come first, then disk matches. If there are neither, the search is freed and
    // null is returned; a non-null search must be released with FindClose.
    auto* search = new PakSearch;
    search->pattern = NormalizePakPath(pattern);
    if (FindNextInArchive(search, data) || StartDiskPhase(search, data))
        return search;
    delete search;
    return nullptr;
}

bool PakInterface::FindNext(PakSearch* search, PakFindData* data)
{
    if (search == nullptr)
        return false;
    if (search->diskPhase) {
        if (search->nextDiskMatch >= search->diskMatches.size())
            return false;
        if (data != nullptr)
            *data = search->diskMatches[search->nextDiskMatch];
        ++search->nextDiskMatch;
        return true;
    }
    return FindNextInArchive(search, data) || StartDiskPhase(search, data);
}

int PakInterface::FindClose(PakSearch* search)
{
    delete search;
    return 1;
}

bool PakInterface::FindNextInArchive(PakSearch* search, PakFindData* data)
{
    // Archive entries match only patterns with a star: the text before the first star
    // is a prefix of the key, and the key ends with the text after it (".*" and nothing
    // match any ending). Further stars and question marks are ordinary characters.
    size_t star = search->pattern.find('*');
    // Without a star the archive phase yields nothing, and the search goes straight to the disk.
    if (star == std::string::npos)
        return false;
    std::string prefix = search->pattern.substr(0, star);
    std::string tail = search->pattern.substr(star + 1);
    bool anyTail = tail.empty() || tail == ".*";

    // mEntries is ordered by key, so the first candidate is the first key not below the prefix.
    auto it = mEntries.lower_bound(prefix);
    // A later call resumes after the key reported last; if that key has gone, the archive phase
    // ends.
    if (search->lastKey) {
        it = mEntries.find(*search->lastKey);
        if (it == mEntries.end())
            return false;
        ++it;
    }
    for (; it != mEntries.end(); ++it) {
        const std::string& key = it->first;
        if (key.compare(0, prefix.size(), prefix) != 0)
            break; // keys with the prefix are contiguous
        if (!anyTail && (key.size() < prefix.size() + tail.size() ||
                         key.compare(key.size() - tail.size(), tail.size(), tail) != 0))
            continue;
        const PakEntry& entry = it->second;
        if (data != nullptr) {
            size_t separator = entry.name.rfind('\\');
            // The stored name keeps its original case, and only the part after its last '\' is
            // reported.
            data->fileName = separator == std::string::npos ? entry.name : entry.name.substr(separator + 1);
            data->size = entry.size;
            // Archive entries report no attributes, so they are never read-only or folders.
            data->attributes = 0;
            data->time = entry.time;
        }
        search->lastKey = key;
        return true;
    }
    return false;
}

bool PakInterface::StartDiskPhase(PakSearch* search, PakFindData* data)
{
    search->diskPhase = true;
    // The normalised, upper-cased pattern is passed on; FindDiskFiles matches names and resolves
    // folders without regard to case.
    search->diskMatches = FindDiskFiles(search->pattern);
    search->nextDiskMatch = 0;
    return FindNext(search, data);
}

// The process's file layer, made before main and destroyed at exit.
static PakInterface gProcessPakInterface;

PakInterface* GetPakInterface() { return gPakInterface.load(); }

// Returns the previous layer; setting null makes the Pak* functions work on handles directly.
PakInterface* SetPakInterface(PakInterface* pakInterface) { return gPakInterface.exchange(pakInterface); }

PakFileHandle* PakOpen(const std::string& name, const char* mode)
{
    if (PakInterface* layer = GetPakInterface())
        return layer->Open(name, mode);
    // With no layer, names go to the disk and archive entries cannot be opened.
    return OpenDiskHandle(name, mode);
}

int PakClose(PakFileHandle* handle)
{
    if (PakInterface* layer = GetPakInterface())
        return layer->Close(handle);
    // Unlike PakInterface::Close, this returns the fclose result.
    return CloseHandle(handle);
}

int PakSeek(PakFileHandle* handle, int32_t offset, int origin)
{
    if (handle == nullptr)
        return -1;
    if (PakInterface* layer = GetPakInterface())
        return layer->Seek(handle, offset, origin);
    return SeekHandle(handle, offset, origin);
}

long PakTell(PakFileHandle* handle)
{
    if (PakInterface* layer = GetPakInterface())
        return layer->Tell(handle);
    return TellHandle(handle);
}

size_t PakRead(void* destination, size_t elementSize, size_t count, PakFileHandle* handle)
{
    if (PakInterface* layer = GetPakInterface())
        return layer->Read(destination, elementSize, count, handle);
    return ReadHandle(destination, elementSize, count, handle);
}

int PakGetChar(PakFileHandle* handle)
{
    if (PakInterface* layer = GetPakInterface())
        return layer->GetChar(handle);
    return GetCharHandle(handle);
}

int PakUngetChar(int character, PakFileHandle* handle)
{
    if (PakInterface* layer = GetPakInterface())
        return layer->UngetChar(character, handle);
    return UngetCharHandle(character, handle);
}

} // namespace Zorva

#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Platform {

// Kinds of stored value. The numbers are written into the settings file: never renumber.
enum class RegistryType : uint8_t {
    Integer = 1, // 32 bits, stored as 4 bytes, little-endian
    String = 2,  // bytes as given (text from WriteString ends with one zero byte)
    Binary = 3,  // any bytes
};

struct RegistryValue {
    RegistryType type = RegistryType::Binary;
    std::vector<uint8_t> data;
};

// The user's settings: typed values under key paths such as
// "SOFTWARE\Talvenor Studio\Quenmoor\Test3D", all kept in one settings file.
//
// Key paths and value names are data inside the file and never become file paths; any
// bytes may appear in them. Key components are separated by '\' and empty components are
// ignored; keys and names compare without regard to ASCII letter case, as Windows keys do.
//
// Every operation reads the file anew, so what another process wrote is seen. A change
// replaces the file atomically: the new contents go to "<file>.tmp" in the same folder,
// are flushed to the disk and renamed over the settings file, then the folder is flushed.
// A crash at any point leaves the old or the new file whole; a left-over temporary file
// is ignored by readers and replaced by the next writer. Writers in different processes
// take turns through an flock on "<file>.lock".
//
// A settings file that does not parse (truncated, damaged, foreign) reads as empty and is
// reported to the debug output. The next change keeps it as "<file>.corrupt" (a second
// name, made before the new file replaces it, so its bytes are never lost and the settings
// file is never missing); when it cannot be kept, the change fails and the file stays. A settings file that exists but cannot be read
// (permissions, I/O error, not a regular file) is never replaced: changes fail.
//
// Safe from several threads; the application uses it from its main thread.
class RegistryStore {
public:
    // What one value may hold; a settings file that breaks a limit is corrupt.
    static constexpr size_t kMaxKeySize = 32767;         // bytes of a key path
    static constexpr size_t kMaxNameSize = 16383;        // bytes of a value name
    static constexpr size_t kMaxValueSize = 1u << 20;    // bytes of one value's data
    static constexpr uint64_t kMaxFileSize = 64u << 20;  // bytes of the settings file

    // The settings file's name inside the application's config folder (Folders.h).
    static constexpr const char* kFileName = "registry.dat";

    // What the last look at the settings file found.
    enum class FileState { Missing, Good, Corrupt, Unreadable };

    // filePath: the settings file; its folder is created when a change needs it. A path
    // that is not absolute (such as an empty folder name before kFileName) gives a store
    // that holds nothing and refuses every change.
    explicit RegistryStore(std::string filePath);

    const std::string& FilePath() const { return mFilePath; }

    // Stores a value, replacing any value of that key and name whatever its type. False,
    // with nothing changed, when a size breaks the limits, an integer is not 4 bytes long,
    // or the file cannot be written.
    bool Write(const std::string& keyPath, const std::string& name, RegistryType type, const void* data,
               size_t size);
    // The value, or nothing when it is absent or the file cannot be read.
    std::optional<RegistryValue> Read(const std::string& keyPath, const std::string& name);
    // Removes a value. True when it was there and the file was rewritten without it.
    bool Delete(const std::string& keyPath, const std::string& name);

    // Typed forms; a value of another type reads as absent.
    bool WriteInteger(const std::string& keyPath, const std::string& name, uint32_t value);
    std::optional<uint32_t> ReadInteger(const std::string& keyPath, const std::string& name);
    // Stores the text followed by one zero byte; reading gives the bytes before the first zero.
    bool WriteString(const std::string& keyPath, const std::string& name, const std::string& text);
    std::optional<std::string> ReadString(const std::string& keyPath, const std::string& name);

    FileState LastFileState();

    // For tests: runs when the temporary file is complete and flushed and a damaged file
    // has been kept aside, just before the new file replaces the settings file.
    void SetBeforeReplaceHook(std::function<void()> hook);

private:
    struct Entry {
        std::string keyPath;
        std::string name;
        RegistryValue value;
    };
    // Keyed by the letter-case-folded key path and name.
    using Entries = std::map<std::pair<std::string, std::string>, Entry>;
    // What a change did to the entries.
    enum class Change { Changed, Unchanged, Refused };

    FileState Load(Entries& entries);
    bool Save(const Entries& entries, bool keepAside);
    bool KeepDamagedFileAside();
    bool Modify(const std::function<Change(Entries&)>& change);
    void ReportCorrupt();

    std::string mFilePath;
    std::mutex mMutex;
    FileState mLastState = FileState::Missing;
    std::function<void()> mBeforeReplace;
};

} // namespace Platform

#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Platform {

// Replaces a file so that a crash or a failure at any point leaves either the old file or
// the new one whole under its name, never a mix and never neither.
//
// The bytes go to a temporary file in the same folder, which is flushed to the disk and
// renamed over the file; then the folder is flushed so that the rename lasts too. On a
// failure before the rename the temporary file is removed and the old file is untouched.
class AtomicFileWriter {
public:
    struct Options {
        // Of the new file, set as given (the process's umask does not apply).
        unsigned permissions = 0644;
        // false: a temporary name of its own ("<file>.XXXXXX"), so writers need not take
        // turns. true: always "<file>.tmp", removed first if a crash left one; for writers
        // that take turns through a lock, so crashes never leave more than one.
        bool fixedTemporaryName = false;
    };

    enum class Failure {
        None,
        Create,   // the temporary file could not be made
        Write,    // writing or flushing the temporary file failed
        Cancelled, // the caller's step before the replacement said no
        Replace,  // the rename failed
    };

    explicit AtomicFileWriter(std::string path);
    AtomicFileWriter(std::string path, Options options);
    // Abandons an uncommitted file.
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // Makes the temporary file. False after any failure.
    bool Begin();
    // Appends bytes (all of them: short writes and interruptions are carried on).
    bool Write(const void* data, size_t size);
    // Flushes the temporary file, runs beforeReplace (if given; false gives up), renames it
    // over the file and flushes the folder. True when the new file is in place. A folder
    // that cannot be flushed leaves the new file in place: Commit is true and
    // FolderFlushFailed() tells it.
    bool Commit(const std::function<bool()>& beforeReplace = {});
    // Removes the temporary file; the old file stays as it was.
    void Abandon();

    const std::string& Path() const { return mPath; }
    const std::string& TemporaryPath() const { return mTemporary; }
    Failure GetFailure() const { return mFailure; }
    // What failed, with the system's reason; empty without failure.
    const std::string& ErrorText() const { return mError; }
    bool FolderFlushFailed() const { return mFolderFlushFailed; }

private:
    bool Fail(Failure failure, const std::string& what);

    std::string mPath;
    Options mOptions;
    std::string mTemporary;
    int mFd = -1;
    bool mCommitted = false;
    bool mFolderFlushFailed = false;
    Failure mFailure = Failure::None;
    std::string mError;
};

// The whole file in one call. False with the reason in *error (when given) on failure;
// the old file, if any, is then unchanged.
bool WriteFileAtomically(const std::string& path, const void* data, size_t size, std::string* error = nullptr,
                         AtomicFileWriter::Options options = {});
bool WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error = nullptr,
                         AtomicFileWriter::Options options = {});

} // namespace Platform

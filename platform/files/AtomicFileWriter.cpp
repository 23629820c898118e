/*
 * Replaces a file by writing a temporary file beside it, flushing and closing it, optionally
 * asking the caller, renaming it over the target and flushing the parent folder. Begin, Write and
 * Commit must run in that order on one writer. Any failure goes through Fail, which keeps only the
 * first reason and calls Abandon to close and remove the temporary file. After a successful
 * rename, mCommitted stops Abandon from removing the new file.
 */
#include "platform/files/AtomicFileWriter.h"

#include "platform/files/UniqueFd.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

// "a/b" gives "a", "/b" gives "/", and a bare "b" gives ".".
std::string ParentFolder(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

AtomicFileWriter::AtomicFileWriter(std::string path) : AtomicFileWriter(std::move(path), Options{}) {}

AtomicFileWriter::AtomicFileWriter(std::string path, Options options) : mPath(std::move(path)), mOptions(options) {}

AtomicFileWriter::~AtomicFileWriter() { Abandon(); }

bool AtomicFileWriter::Fail(Failure failure, const std::string& what)
{
    // errno is read first, since building the message could change it. A zero errno gives a
    // message without a system reason.
    const int reason = errno;
    if (mFailure == Failure::None) {
        mFailure = failure;
        mError = what + (reason != 0 ? std::string(": ") + std::strerror(reason) : std::string());
    }
    Abandon();
    return false;
}

bool AtomicFileWriter::Begin()
{
    // A writer is single-use: it refuses to begin again after a failure, while a file is open or
    // after a commit.
    if (mFailure != Failure::None || mFd >= 0 || mCommitted)
        return false;
    // An embedded NUL would cut the path short at c_str, and a trailing slash names no file.
    if (mPath.empty() || mPath.back() == '/' || mPath.find('\0') != std::string::npos) {
        errno = EINVAL;
        return Fail(Failure::Create, "Cannot write '" + mPath + "'");
    }
    if (mOptions.fixedTemporaryName) {
        mTemporary = mPath + ".tmp";
        ::unlink(mTemporary.c_str());
        // O_EXCL with O_NOFOLLOW makes the open fail if the name reappears or is a symbolic link
        // after the unlink, instead of writing through it.
        mFd = ::open(mTemporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    } else {
        std::string pattern = mPath + ".XXXXXX";
        // mkostemp fills in the X's in place, so pattern becomes the temporary name.
        mFd = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (mFd >= 0)
            mTemporary = pattern;
    }
    if (mFd < 0) {
        const int reason = errno;
        mTemporary.clear();
        errno = reason;
        return Fail(Failure::Create, "Cannot create a temporary file beside '" + mPath + "'");
    }
    // fchmod sets the permissions exactly, without the umask that the 0600 create mode went
    // through.
    if (::fchmod(mFd, mode_t(mOptions.permissions)) != 0)
        return Fail(Failure::Create, "Cannot set the permissions of '" + mTemporary + "'");
    return true;
}

bool AtomicFileWriter::Write(const void* data, size_t size)
{
    if (mFd < 0)
        return false;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    while (size > 0) {
        ssize_t written = ::write(mFd, bytes, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return Fail(Failure::Write, "Cannot write '" + mTemporary + "'");
        }
        // A write of zero bytes is reported as a full disk, so the loop cannot spin forever.
        if (written == 0) {
            errno = ENOSPC;
            return Fail(Failure::Write, "Cannot write '" + mTemporary + "'");
        }
        bytes += written;
        size -= size_t(written);
    }
    return true;
}

bool AtomicFileWriter::Commit(const std::function<bool()>& beforeReplace)
{
    if (mFd < 0)
        return false;
    if (::fsync(mFd) != 0)
        return Fail(Failure::Write, "Cannot flush '" + mTemporary + "'");
    const int fd = mFd;
    // The descriptor is cleared before close, so if close fails, Abandon does not close it a
    // second time; it still removes the temporary file.
    mFd = -1;
    if (::close(fd) != 0)
        return Fail(Failure::Write, "Cannot write '" + mTemporary + "'");
    if (beforeReplace && !beforeReplace()) {
        errno = 0;
        return Fail(Failure::Cancelled, "Replacing '" + mPath + "' was given up");
    }
    if (::rename(mTemporary.c_str(), mPath.c_str()) != 0)
        return Fail(Failure::Replace, "Cannot replace '" + mPath + "'");
    // From here, Abandon leaves the renamed file alone.
    mTemporary.clear();
    mCommitted = true;

    // The rename reaches the disk only with the folder. File systems that cannot flush a
    // folder say EINVAL; they have nothing to flush.
    UniqueFd folder(::open(ParentFolder(mPath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // A folder flush failure sets mError but leaves mFailure at None, and Commit still returns
    // true.
    if (!folder.Valid() || (::fsync(folder.Get()) != 0 && errno != EINVAL && errno != ENOTSUP)) {
        mFolderFlushFailed = true;
        mError = "Cannot flush the folder of '" + mPath + "': " + std::strerror(errno);
    }
    return true;
}

void AtomicFileWriter::Abandon()
{
    if (mFd >= 0) {
        ::close(mFd);
        mFd = -1;
    }
    if (!mCommitted && !mTemporary.empty()) {
        ::unlink(mTemporary.c_str());
        mTemporary.clear();
    }
}

bool WriteFileAtomically(const std::string& path, const void* data, size_t size, std::string* error,
                         AtomicFileWriter::Options options)
{
    AtomicFileWriter writer(path, options);
    // The calls short-circuit at the first failure. The writer's destructor removes any temporary
    // file left behind.
    const bool ok = writer.Begin() && writer.Write(data, size) && writer.Commit();
    if (error != nullptr)
        *error = ok ? std::string() : writer.ErrorText();
    return ok;
}

bool WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error,
                         AtomicFileWriter::Options options)
{
    return WriteFileAtomically(path, bytes.data(), bytes.size(), error, options);
}

} // namespace Platform

#pragma once

// Helpers of the file-layer tests: archives built in memory, a file layer of the test's
// own, and a current folder for the length of a test.

#include "framework/files/PakArchiveWriter.h"
#include "framework/files/PakInterface.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace PakTest {

using FileList = std::vector<std::pair<std::string, std::string>>;

inline std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// The bytes of an archive holding the files (name, content) in the order given.
inline std::string BuildArchive(const FileList& files)
{
    Zorva::PakArchiveWriter writer;
    for (const auto& [name, content] : files)
        EXPECT_TRUE(writer.AddFile(name, Bytes(content), 0x01D0000012345678ull)) << writer.GetErrorText();
    std::vector<uint8_t> archive;
    EXPECT_TRUE(writer.Build(archive)) << writer.GetErrorText();
    return std::string(archive.begin(), archive.end());
}

inline void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// A file layer that is the process's own while the object lives.
class ScopedPakInterface {
public:
    ScopedPakInterface() : mPrevious(Zorva::SetPakInterface(&mLayer)) {}
    ~ScopedPakInterface() { Zorva::SetPakInterface(mPrevious); }
    Zorva::PakInterface& operator*() { return mLayer; }
    Zorva::PakInterface* operator->() { return &mLayer; }

private:
    Zorva::PakInterface mLayer;
    Zorva::PakInterface* mPrevious;
};

// No file layer at all while the object lives: the pak-or-disk functions use the disk.
class ScopedNoPakInterface {
public:
    ScopedNoPakInterface() : mPrevious(Zorva::SetPakInterface(nullptr)) {}
    ~ScopedNoPakInterface() { Zorva::SetPakInterface(mPrevious); }

private:
    Zorva::PakInterface* mPrevious;
};

// Makes a folder the current one while the object lives.
class ScopedCurrentDir {
public:
    explicit ScopedCurrentDir(const std::string& path)
    {
        char buffer[4096];
        mPrevious = getcwd(buffer, sizeof(buffer)) ? buffer : "/";
        EXPECT_EQ(chdir(path.c_str()), 0);
    }
    ~ScopedCurrentDir() { EXPECT_EQ(chdir(mPrevious.c_str()), 0); }

private:
    std::string mPrevious;
};

// Everything left to read from a handle.
inline std::string ReadAll(Zorva::PakFileHandle* handle)
{
    std::string out;
    char buffer[4096];
    size_t n;
    while ((n = Zorva::PakRead(buffer, 1, sizeof(buffer), handle)) > 0)
        out.append(buffer, n);
    return out;
}

} // namespace PakTest

/*
 * The constructor creates a uniquely named folder with mkdtemp below the system temporary folder.
 * The destructor removes it with all its contents. WriteFile and ReadFile reach files in it by
 * relative name through File.
 */
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace TestSupport {

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "zorva-test-XXXXXX").string();
    // mkdtemp overwrites the trailing XXXXXX in place, so pattern holds the real path afterwards.
    // A failure throws, so no object exists without its folder.
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    mPath = pattern;
}

TempDir::~TempDir()
{
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(mPath, ignored);
}

void TempDir::WriteFile(const std::string& name, const std::string& bytes) const
{
    std::filesystem::path path = File(name);
    // Subfolders in the name, as in "a/b.wav", are created first so that the stream can open.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

std::string TempDir::ReadFile(const std::string& name) const
{
    std::ifstream in(File(name), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace TestSupport

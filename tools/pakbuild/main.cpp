// pakbuild: builds an archive from a folder.
//
//   pakbuild <folder> <archive>
//
// Every regular file below the folder is stored under its path relative to the folder,
// with backslash separators, in byte order of the stored names. The archive is written
// through a temporary file, so a failed run leaves no half-written archive.
#include "framework/files/PakArchiveWriter.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: pakbuild <folder> <archive>\n");
        return 2;
    }
    fs::path folder = argv[1];
    fs::path output = argv[2];

    std::error_code error;
    if (!fs::is_directory(folder, error)) {
        std::fprintf(stderr, "pakbuild: '%s' is not a folder\n", argv[1]);
        return 1;
    }
    fs::path outputAbsolute = fs::weakly_canonical(output, error);

    struct File {
        std::string name;
        fs::path path;
    };
    std::vector<File> files;
    fs::recursive_directory_iterator it(folder, fs::directory_options::none, error);
    for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (!it->is_regular_file(error))
            continue;
        // The archive being written never goes into itself, nor do left-over temporaries.
        fs::path absolute = fs::weakly_canonical(it->path(), error);
        std::string generic = absolute.generic_string();
        std::string target = outputAbsolute.generic_string();
        if (absolute == outputAbsolute || generic.rfind(target + ".", 0) == 0)
            continue;
        std::string name = it->path().lexically_relative(folder).generic_string();
        std::replace(name.begin(), name.end(), '/', '\\');
        files.push_back({name, it->path()});
    }
    if (error) {
        std::fprintf(stderr, "pakbuild: cannot list '%s': %s\n", argv[1], error.message().c_str());
        return 1;
    }
    std::sort(files.begin(), files.end(), [](const File& a, const File& b) { return a.name < b.name; });

    Zorva::PakArchiveWriter writer;
    for (const File& file : files) {
        if (!writer.AddDiskFile(file.name, file.path.string())) {
            std::fprintf(stderr, "pakbuild: %s\n", writer.GetErrorText().c_str());
            return 1;
        }
    }
    if (!writer.WriteFile(output.string())) {
        std::fprintf(stderr, "pakbuild: %s\n", writer.GetErrorText().c_str());
        return 1;
    }
    std::printf("pakbuild: %zu files written to %s\n", writer.GetFileCount(), argv[2]);
    return 0;
}

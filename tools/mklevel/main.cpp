// mklevel <source.txt> <output.level>: builds a level file from its readable source,
// refusing a level it cannot make sound (data/levels/README.md has the format).

#include "tools/mklevel/LevelSource.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: mklevel <source.txt> <output.level>\n");
        return 2;
    }
    std::string error;
    if (!BuildLevelFile(argv[1], argv[2], &error)) {
        std::fprintf(stderr, "mklevel: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

// Leaks on purpose, for the sanitizer build's leak check: "own" loses memory the program
// allocated itself, "system" memory fontconfig allocated. Started as a person would, with no
// sanitizer options in the environment, the first must be reported and the second not.
#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <cstring>

namespace {

void* volatile gLost;

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "own") == 0) {
        gLost = new char[64];
        gLost = nullptr;
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "system") == 0) {
        gLost = FcPatternCreate();
        gLost = nullptr;
        return 0;
    }
    std::fprintf(stderr, "usage: %s own|system\n", argv[0]);
    return 2;
}

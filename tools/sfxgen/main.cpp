// sfxgen: renders a sound effect description into a 16-bit mono WAV file.
//
//   sfxgen <description.sfx> <output.wav>
//
// The description format is in tools/synth/SoundEffect.h.
#include "tools/synth/AudioFileWriter.h"
#include "tools/synth/SoundEffect.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: sfxgen <description.sfx> <output.wav>\n");
        return 2;
    }
    std::ifstream input(argv[1], std::ios::binary);
    if (!input) {
        std::fprintf(stderr, "sfxgen: cannot read '%s'\n", argv[1]);
        return 1;
    }
    std::stringstream text;
    text << input.rdbuf();
    Synth::SoundEffect effect;
    std::string error;
    if (!effect.Parse(text.str(), error)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
        return 1;
    }
    Synth::StereoBuffer buffer;
    effect.Render(buffer);
    if (!Synth::WriteWav(argv[2], buffer, true, error)) {
        std::fprintf(stderr, "sfxgen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

// sequencer: renders a song of note patterns into a seamlessly looping 16-bit stereo WAV
// file (the data build encodes it to Ogg Vorbis).
//
//   sequencer <song.txt> <output.wav>
//
// The song format is in tools/synth/Song.h.
#include "tools/synth/AudioFileWriter.h"
#include "tools/synth/Song.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

int main(int argc, char** argv)
{
    const int first = 1;
    if (argc != 3) {
        std::fprintf(stderr, "usage: sequencer <song.txt> <output.wav>\n");
        return 2;
    }
    const std::string source = argv[first];
    const std::string output = argv[first + 1];
    std::ifstream input(source, std::ios::binary);
    if (!input) {
        std::fprintf(stderr, "sequencer: cannot read '%s'\n", source.c_str());
        return 1;
    }
    std::stringstream text;
    text << input.rdbuf();
    Synth::Song song;
    std::string error;
    if (!song.Parse(text.str(), error)) {
        std::fprintf(stderr, "%s: %s\n", source.c_str(), error.c_str());
        return 1;
    }
    Synth::StereoBuffer buffer;
    song.Render(buffer, true);
    if (!Synth::WriteWav(output, buffer, false, error)) {
        std::fprintf(stderr, "sequencer: %s\n", error.c_str());
        return 1;
    }
    std::printf("sequencer: %s, %.1f seconds\n", output.c_str(), double(buffer.Frames()) / Synth::kSampleRate);
    return 0;
}

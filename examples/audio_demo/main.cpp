// Plays a piece of music that fades in, two sound effects (left, then right an octave
// higher) and a fade-out, on the program's audio output, through the sound manager and
// the music back end the application uses.
//
//   audio_demo [music file]
//
// Without an argument the music is a chord written to a temporary WAV file; any WAV or
// OGG file may be given instead. With SDL_AUDIODRIVER=disk the output goes to the file
// named by SDL_DISKAUDIOFILE as raw 44100 Hz 16-bit stereo, to be measured.

#include "framework/audio/BassMusicInterface.h"
#include "framework/audio/DSoundManager.h"
#include "framework/audio/SoundInstance.h"

#include "platform/system/Clock.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

void PutU16(std::string& out, uint16_t value)
{
    out += char(value & 0xFF);
    out += char(value >> 8);
}

void PutU32(std::string& out, uint32_t value)
{
    PutU16(out, uint16_t(value & 0xFFFF));
    PutU16(out, uint16_t(value >> 16));
}

// A 16-bit PCM WAV file of the samples (interleaved when stereo).
bool WriteWav(const std::string& path, uint16_t channels, uint32_t rate, const std::vector<int16_t>& samples)
{
    std::string data;
    for (int16_t sample : samples)
        PutU16(data, uint16_t(sample));
    std::string file = "RIFF";
    PutU32(file, uint32_t(36 + data.size()));
    file += "WAVEfmt ";
    PutU32(file, 16);
    PutU16(file, 1);
    PutU16(file, channels);
    PutU32(file, rate);
    PutU32(file, rate * channels * 2);
    PutU16(file, uint16_t(channels * 2));
    PutU16(file, 16);
    file += "data";
    PutU32(file, uint32_t(data.size()));
    file += data;
    std::ofstream out(path, std::ios::binary);
    out.write(file.data(), std::streamsize(file.size()));
    return bool(out);
}

// Six seconds of an A minor chord at a steady level, stereo 44100 Hz.
std::vector<int16_t> Chord()
{
    const double frequencies[] = {220.0, 261.63, 329.63};
    const size_t frames = 44100 * 6;
    std::vector<int16_t> samples(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        double t = double(i) / 44100.0;
        double value = 0.0;
        for (double frequency : frequencies)
            value += std::sin(2.0 * M_PI * frequency * t);
        samples[i * 2] = samples[i * 2 + 1] = int16_t(std::lround(value / 3.0 * 9000.0));
    }
    return samples;
}

// A quarter second of a 1 kHz tone that dies away, mono 22050 Hz.
std::vector<int16_t> Click()
{
    const size_t frames = 22050 / 4;
    std::vector<int16_t> samples(frames);
    for (size_t i = 0; i < frames; ++i) {
        double t = double(i) / 22050.0;
        samples[i] = int16_t(std::lround(std::sin(2.0 * M_PI * 1000.0 * t) * std::exp(-t * 12.0) * 24000.0));
    }
    return samples;
}

} // namespace

int main(int argc, char** argv)
{
    std::filesystem::path folder = std::filesystem::temp_directory_path() / "zorva-audio-demo";
    std::filesystem::create_directories(folder);
    std::string musicFile = argc > 1 ? argv[1] : (folder / "chord.wav").string();
    if (argc <= 1 && !WriteWav(musicFile, 2, 44100, Chord())) {
        std::fprintf(stderr, "Cannot write %s\n", musicFile.c_str());
        return 1;
    }
    const std::string clickName = (folder / "click").string();
    if (!WriteWav(clickName + ".wav", 1, 22050, Click())) {
        std::fprintf(stderr, "Cannot write %s.wav\n", clickName.c_str());
        return 1;
    }

    // Any non-null window asks for the output device.
    static const int window = 0;
    Zorva::DSoundManager sounds(&window, false);
    Zorva::BassMusicInterface music(&window);
    if (!sounds.IsInitialized())
        std::printf("No sound device: everything stays silent\n");
    if (!sounds.LoadSound(1, clickName))
        std::printf("The click did not load\n");
    if (!music.LoadMusic(0, musicFile))
        std::printf("The music %s did not load\n", musicFile.c_str());

    // The game's timeline in 10 ms update ticks; the game hands fade speeds over as floats.
    std::printf("0.00 s  music fades in at 0.01 per tick\n");
    music.FadeIn(0, 0, 0.01f, false);
    const uint32_t start = Platform::TickCount();
    for (int tick = 1; tick <= 500; ++tick) {
        music.Update();
        if (tick == 150 || tick == 200) {
            Zorva::SoundInstance* click = sounds.GetSoundInstance(1);
            if (click != nullptr) {
                click->SetPan(tick == 150 ? -3000 : 3000);
                click->AdjustPitch(tick == 150 ? 0 : 12);
                click->Play(false, true);
            }
            std::printf("%.2f s  click %s\n", tick / 100.0, tick == 150 ? "left" : "right, an octave up");
        }
        if (tick == 250) {
            std::printf("2.50 s  music fades out at 0.005 per tick and stops\n");
            music.FadeOut(0, true, 0.005f);
        }
        // Keep to real time: tick n is due n x 10 ms after the start.
        int32_t wait = int32_t(start + uint32_t(tick) * 10 - Platform::TickCount());
        if (wait > 0)
            Platform::Sleep(uint32_t(wait));
    }
    std::printf("5.00 s  end; music %s\n", music.IsPlaying(0) ? "still playing" : "stopped");
    return 0;
}

/*
 * Parses song and sound-effect scripts, renders them into stereo sample buffers, and checks the
 * results. The checks cover buffer lengths, a smooth seam when a song loops, and error messages
 * that name the offending line. Further tests cover note-name frequencies and WAV files that the
 * game's own decoder reads back. Two helpers measure smoothness by the largest first and second
 * difference between neighbouring samples. A looped render's wrap-around is judged against these
 * as if the last sample were followed by the first.
 */
#include "tools/synth/AudioFileWriter.h"
#include "tools/synth/Song.h"
#include "tools/synth/SoundEffect.h"

#include "framework/audio/SoundFileReaders.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace Synth;

namespace {

// Largest step between neighbouring samples inside the buffer.
float LargestStep(const std::vector<float>& samples)
{
    // Starts at zero, so a buffer of fewer than two samples reports no step at all.
    float largest = 0;
    for (size_t i = 1; i < samples.size(); ++i)
        largest = std::max(largest, std::fabs(samples[i] - samples[i - 1]));
    return largest;
}

// Largest bend (second difference) inside the buffer: a click is a bend far above it.
float LargestBend(const std::vector<float>& samples)
{
    // Needs three samples for a bend; shorter buffers report zero.
    float largest = 0;
    for (size_t i = 2; i < samples.size(); ++i)
        largest = std::max(largest, std::fabs(samples[i] - 2 * samples[i - 1] + samples[i - 2]));
    return largest;
}

std::vector<uint8_t> ReadFile(const std::string& path)
{
    // Binary mode, so the bytes reach the decoder exactly as written, with no line-end
    // translation.
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A bar whose last note and the echo ring on past the end of the song.
const char* const kLoopingSong = R"(
tempo 120
steps_per_beat 4
echo 0.2 0.4
instrument pad wave=saw attack=0.05 decay=0.2 sustain=0.6 release=0.8 volume=0.4 lowpass=2000
instrument bell wave=bell attack=0.001 decay=0.5 sustain=0.2 release=0.6 volume=0.3
pattern a
  pad   C4,E4,G4 - - - - - - - | A3,C4,E4 - - - - - - -
  bell  C6 . . . G5 . . . | E5 . . . . . . G5
end
song a*2
)";

} // namespace

TEST(SongTest, LengthIsStepsTimesFramesPerStep)
{
    Song song;
    std::string error;
    ASSERT_TRUE(song.Parse(kLoopingSong, error)) << error;
    // 120 beats a minute, 4 steps a beat: 0.125 s a step, 32 steps.
    EXPECT_EQ(song.FramesPerStep(), 5513);
    // The pattern has two bars of 8 steps, 16 in all, and "song a*2" plays it twice: 32.
    EXPECT_EQ(song.TotalSteps(), 32);
    StereoBuffer buffer;
    // The second argument asks for a looping render, which the next test relies on to wrap the
    // release and echo tails round to the start.
    song.Render(buffer, true);
    // The tails ringing past the end do not lengthen the buffer; it is exactly steps times frames
    // per step.
    EXPECT_EQ(buffer.Frames(), size_t(32 * 5513));
}

TEST(SongTest, LoopSeamIsAsSmoothAsTheMusic)
{
    Song song;
    std::string error;
    ASSERT_TRUE(song.Parse(kLoopingSong, error)) << error;
    StereoBuffer buffer;
    song.Render(buffer, true);
    for (const std::vector<float>* channel : {&buffer.mLeft, &buffer.mRight}) {
        // The step the player makes when it jumps from the last sample back to the first.
        float seam = std::fabs(channel->front() - channel->back());
        // Sound is playing across the seam (the release and echo came round)...
        EXPECT_GT(std::fabs(channel->front()), 1e-4f);
        // ...and the last sample runs on into the first as smoothly as the samples inside.
        const std::vector<float>& c = *channel;
        size_t n = c.size();
        // The 1% margin only absorbs float rounding; the seam may be no rougher than the roughest
        // step inside the music.
        EXPECT_LE(seam, LargestStep(c) * 1.01f);
        // The two second differences that span the wrap: samples (n-2, n-1, 0) and (n-1, 0, 1).
        float bendAcross = std::max(std::fabs(c[0] - 2 * c[n - 1] + c[n - 2]), std::fabs(c[1] - 2 * c[0] + c[n - 1]));
        EXPECT_LE(bendAcross, LargestBend(c) * 1.01f);
    }
}

TEST(SongTest, WithoutLoopTheTailIsCutNotWrapped)
{
    Song song;
    std::string error;
    // The only note falls on the last step, and release=0 gives it no tail to carry into a
    // following step.
    ASSERT_TRUE(song.Parse("tempo 60\ninstrument p wave=sine release=0\npattern a\n p . . . C4\nend\nsong a\n", error))
        << error;
    StereoBuffer buffer;
    // Without looping, anything ringing past the end is dropped rather than added to the start, so
    // the silent first step stays exactly zero.
    song.Render(buffer, false);
    EXPECT_EQ(buffer.mLeft.front(), 0.0f);
}

TEST(SongTest, FurtherLinesOfAnInstrumentContinueIt)
{
    // Two lines of "p" make one 8-step line whose last note is held across the break;
    // "q" alone is shorter, so the pattern has 8 steps.
    Song split;
    Song whole;
    std::string error;
    ASSERT_TRUE(split.Parse("instrument p\ninstrument q\npattern a\n p C4 . . E4\n q G4\n p - - . C5\nend\nsong a\n",
                            error))
        << error;
    ASSERT_TRUE(whole.Parse("instrument p\ninstrument q\npattern a\n p C4 . . E4 - - . C5\n q G4\nend\nsong a\n", error))
        << error;
    // The pattern length is the longest instrument line, p's 8 steps, not q's single step.
    EXPECT_EQ(split.TotalSteps(), 8);
    StereoBuffer a;
    StereoBuffer b;
    split.Render(a, true);
    whole.Render(b, true);
    // Equal left channels, sample for sample, show the split "p" lines render as one line. The
    // leading "- -" of the second line holds E4 across the break.
    EXPECT_EQ(a.mLeft, b.mLeft);
}

TEST(SongTest, ErrorsNameTheLine)
{
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"tempo fast\n", "line 1: tempo needs one positive number"},
        {"instrument p wave=kazoo\n", "line 1: unknown wave 'kazoo'"},
        {"instrument p\npattern a\n q C4\nend\n", "line 3: unknown instrument 'q'"},
        {"instrument p\npattern a\n p H4\nend\n", "line 3: not a note: 'H4'"},
        {"instrument p\npattern a\n p - C4\nend\n", "line 3: '-' holds no note"},
        {"instrument p\npattern a\n p C4\n", "line 3: pattern without 'end'"},
        {"song nothing\n", "line 1: unknown pattern 'nothing'"},
        {"instrument p\npattern a\nend\nsong a\n", "the song plays no steps"},
        {"echo 0.1 1\n", "line 1: echo needs a delay (seconds) and a feedback below 1"},
    };
    // A fresh Song for each case, so no state from an earlier failure reaches the next parse.
    for (const Case& c : cases) {
        Song song;
        std::string error;
        EXPECT_FALSE(song.Parse(c.text, error)) << c.text;
        // The text must match exactly. The song-level error has no "line N:" prefix because it
        // belongs to no single line.
        EXPECT_EQ(error, c.message) << c.text;
    }
}

TEST(NoteFrequencyTest, NamesAndOctaves)
{
    double f = 0;
    ASSERT_TRUE(NoteFrequency("A4", f));
    // A4 is the reference pitch and must come out exactly 440, not merely near it.
    EXPECT_DOUBLE_EQ(f, 440.0);
    ASSERT_TRUE(NoteFrequency("C4", f));
    EXPECT_NEAR(f, 261.63, 0.01);
    ASSERT_TRUE(NoteFrequency("Bb3", f));
    EXPECT_NEAR(f, 233.08, 0.01);
    ASSERT_TRUE(NoteFrequency("F#5", f));
    // A '#' inside a word such as F#5 stays part of the note, while a '#' standing as its own word
    // starts a comment that runs to the line's end.
    EXPECT_EQ(SplitWords("p F#5 - # comment"), (std::vector<std::string>{"p", "F#5", "-"}));
    EXPECT_NEAR(f, 739.99, 0.01);
    // Rejected: empty text, a missing octave, octave 9, an unknown letter, a sharp with no octave,
    // a lowercase letter and a two-digit octave.
    for (const char* bad : {"", "A", "A9", "H4", "A#", "a4", "C44"})
        EXPECT_FALSE(NoteFrequency(bad, f)) << bad;
}

TEST(SoundEffectTest, RendersToItsLengthAndEndsInSilence)
{
    SoundEffect effect;
    std::string error;
    // The first layer's hold of 0.3 s runs past the 0.25 s length, so the render has to cut the
    // note off itself.
    ASSERT_TRUE(effect.Parse("length 0.25\necho 0.05 0.3\n"
                             "layer at=0 hold=0.3 note=A5 wave=square sustain=1 release=0.2\n"
                             "layer at=0.1 hold=0.02 wave=noise lowpass=3000 volume=0.4\n",
                             error))
        << error;
    StereoBuffer buffer;
    effect.Render(buffer);
    // Length in seconds times the sample rate, rounded to whole frames.
    ASSERT_EQ(buffer.Frames(), size_t(std::llround(0.25 * kSampleRate)));
    EXPECT_EQ(buffer.mLeft.front(), 0.0f); // the attack starts at zero
    EXPECT_EQ(buffer.mLeft.back(), 0.0f);  // the held note is faded out at the end
    float peak = 0;
    for (float v : buffer.mLeft)
        peak = std::max(peak, std::fabs(v));
    // The peak is pinned within 1e-4 rather than bounded, so any change to layer mixing or volume
    // shows up here.
    EXPECT_NEAR(peak, 0.7f, 1e-4f);
}

TEST(SoundEffectTest, Errors)
{
    const std::pair<const char*, const char*> cases[] = {
        {"layer note=A4\n", "the sound needs a length"},
        {"length 1\n", "the sound has no layer"},
        {"length 1\nlayer note=Q4\n", "line 2: not a note: 'Q4'"},
        {"length 1\nlayer hold=-1\n", "line 2: hold needs a number from 0: '-1'"},
        {"length 1\nlayer volume\n", "line 2: expected name=value: 'volume'"},
        {"length 1\nlayer shimmer=2\n", "line 2: unknown parameter 'shimmer'"},
        {"loudness 1\n", "line 1: unknown keyword 'loudness'"},
    };
    // A fresh SoundEffect for each case keeps every parse independent.
    for (const auto& [text, message] : cases) {
        SoundEffect effect;
        std::string error;
        EXPECT_FALSE(effect.Parse(text, error)) << text;
        EXPECT_EQ(error, message) << text;
    }
}

TEST(AudioFileWriterTest, WavDecodesWithTheGamesReader)
{
    TestSupport::TempDir folder;
    Song song;
    std::string error;
    ASSERT_TRUE(song.Parse(kLoopingSong, error)) << error;
    StereoBuffer buffer;
    song.Render(buffer, true);

    // Both channel layouts go through the same writer and decoder.
    for (bool mono : {false, true}) {
        std::string path = folder.File(mono ? "mono.wav" : "stereo.wav");
        ASSERT_TRUE(WriteWav(path, buffer, mono, error)) << error;
        Zorva::DecodedSound wav;
        ASSERT_TRUE(Zorva::DecodeWavSound(ReadFile(path), wav));
        EXPECT_EQ(wav.format.channels, mono ? 1 : 2);
        EXPECT_EQ(wav.format.sampleRate, uint32_t(kSampleRate));
        // 16-bit samples: 2 bytes a frame for mono, 4 for stereo.
        ASSERT_EQ(wav.data.size(), buffer.Frames() * (mono ? 2 : 4));
        // Little-endian: the low byte comes first.
        int16_t first = int16_t(wav.data[0] | (wav.data[1] << 8));
        // Mono writes the average of the two channels. Stereo's first sample is the left channel.
        // Both are scaled by 32767 and rounded.
        EXPECT_EQ(first, int16_t(std::lround(mono ? (buffer.mLeft[0] + buffer.mRight[0]) * 0.5f * 32767.0f
                                                  : buffer.mLeft[0] * 32767.0f)));
    }
}

TEST(AudioFileWriterTest, UnwritablePathLeavesNothing)
{
    StereoBuffer buffer;
    buffer.Resize(100);
    std::string error;
    // The parent folder does not exist, so the file cannot be opened. The error quotes the path as
    // given.
    EXPECT_FALSE(WriteWav("/nonexistent-folder/x.wav", buffer, true, error));
    EXPECT_EQ(error, "cannot write '/nonexistent-folder/x.wav'");
}

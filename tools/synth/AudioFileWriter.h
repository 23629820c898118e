#pragma once

// Writes rendered sound as a 16-bit WAV file, through a temporary file that is renamed at
// the end, so a failed run leaves no half-written file. (The data build encodes music to
// Ogg Vorbis with oggenc: the encoder library cannot share a program with the game's
// integer decoder, whose symbols have the same names.)

#include "tools/synth/Instrument.h"

#include <string>

namespace Synth {

// 16-bit PCM; mono mixes both channels.
bool WriteWav(const std::string& path, const StereoBuffer& buffer, bool mono, std::string& error);

} // namespace Synth

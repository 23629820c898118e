/*
 * Drives the mixer by hand: before each block of at most 1024 frames it feeds the sources, then
 * renders onto the end of the recording.
 */
#include "platform/audio/FakeAudioDevice.h"

#include <algorithm>

namespace Platform {

void FakeAudioDevice::Render(size_t frames)
{
    constexpr size_t kBlock = 1024;
    while (frames > 0) {
        size_t block = std::min(frames, kBlock);
        Mixer().FeedSources();
        size_t start = mRecording.size();
        // Growing the vector first leaves room for the mixer to write the new frames in place.
        mRecording.resize(start + block * 2);
        Mixer().Render(mRecording.data() + start, block);
        frames -= block;
    }
}

} // namespace Platform

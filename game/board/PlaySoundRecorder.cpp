/*
 * While it lives, replaces the play sound services with ones that record rather than play. Ids are
 * numbered in first-seen order, and a play by number or through an instance appends the id, pitch
 * and pan to a list that CountPlayed counts. The destructor puts back the services captured at
 * construction, so recorders alive at the same time must be destroyed in reverse order of
 * creation.
 */
#include "game/board/PlaySoundRecorder.h"

#include "framework/audio/SoundInstance.h"

#include <algorithm>

namespace {
// When 64 instances are kept, the oldest 32 are destroyed before the next one is added, and
// pointers to them stop being valid.
constexpr size_t kKeptInstances = 64;
} // namespace

// One pitched play: gathers pitch and pan, records when played.
class PlaySoundRecorder::Instance : public Zorva::SoundInstance {
public:
    Instance(PlaySoundRecorder* owner, int number) : mOwner(owner), mNumber(number) {}
    void Release() override {}
    void SetBaseVolume(double) override {}
    void SetBasePan(int) override {}
    // Pitch adds up over calls, and the total is recorded when Play is called.
    void AdjustPitch(double semitones) override { mPitch += semitones; }
    void SetVolume(double) override {}
    void SetPan(int pan) override { mPan = pan; }
    bool Play(bool, bool) override
    {
        mOwner->Record(mNumber, float(mPitch), mPan);
        return true;
    }
    void Stop() override {}
    bool IsPlaying() override { return false; }
    bool IsReleased() override { return true; }
    double GetVolume() override { return 1; }

private:
    PlaySoundRecorder* mOwner;
    int mNumber;
    double mPitch = 0;
    int mPan = 0;
};

// Every other service stays as it was; only the three sound entries are replaced.
PlaySoundRecorder::PlaySoundRecorder() : mPrevious(GetGamePlayServices())
{
    GamePlayServices services = mPrevious;
    services.mSoundNumberById = [this](const std::string& id) { return Number(id); };
    services.mPlaySoundByNumber = [this](int number) { Record(number, 0, 0); };
    services.mSoundInstance = [this](int number) { return NewInstance(number); };
    SetGamePlayServices(services);
}

PlaySoundRecorder::~PlaySoundRecorder() { SetGamePlayServices(mPrevious); }

// Linear search, so numbers stay stable indices into mIds: ids "a", "b", "a" get 0, 1, 0.
int PlaySoundRecorder::Number(const std::string& id)
{
    auto it = std::find(mIds.begin(), mIds.end(), id);
    if (it != mIds.end())
        return int(it - mIds.begin());
    mIds.push_back(id);
    return int(mIds.size()) - 1;
}

void PlaySoundRecorder::Record(int number, float pitch, int pan)
{
    // Numbers that Number never issued are ignored.
    if (number >= 0 && number < int(mIds.size()))
        mPlayed.push_back({mIds[size_t(number)], pitch, pan});
}

Zorva::SoundInstance* PlaySoundRecorder::NewInstance(int number)
{
    // With mNoInstances set, every request gets null, as does an unknown number.
    if (mNoInstances || number < 0 || number >= int(mIds.size()))
        return nullptr;
    if (mInstances.size() >= kKeptInstances)
        mInstances.erase(mInstances.begin(), mInstances.begin() + kKeptInstances / 2);
    mInstances.push_back(std::make_unique<Instance>(this, number));
    return mInstances.back().get();
}

int PlaySoundRecorder::CountPlayed(const std::string& id) const
{
    return int(std::count_if(mPlayed.begin(), mPlayed.end(), [&](const Played& p) { return p.mId == id; }));
}

#include "framework/audio/MusicInterface.h"

#include <gtest/gtest.h>

#include <memory>

// The base class is the back end used when sound is switched off.
TEST(SilentMusicInterface, AnswersFalseAndIgnoresEverythingElse)
{
    std::unique_ptr<Zorva::MusicInterface> music = std::make_unique<Zorva::MusicInterface>();
    EXPECT_FALSE(music->LoadMusic(0, "music/menu.ogg"));
    music->PlayMusic(0, 0, false);
    music->FadeIn(0, -1, 0.01, false);
    music->SetVolume(0.5);
    for (int i = 0; i < 3; ++i)
        music->Update();
    EXPECT_FALSE(music->IsPlaying(0));
    music->FadeOutAll(true, 0.01);
    music->StopAllMusic();
    music->UnloadAllMusic();
    EXPECT_FALSE(music->IsPlaying(0));
}

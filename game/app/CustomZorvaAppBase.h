#pragma once

#include "framework/app/ZorvaAppBase.h"
#include "framework/files/Rect.h"

#include <map>
#include <string>

// What the game adds to the framework's application: the settings file and its named
// rectangles, the game clock, a per-frame update, the choice between real and silent
// audio, frame pacing, focus handling and a few debug keys.
class CustomZorvaAppBase : public Zorva::ZorvaAppBase {
public:
    // Sum of the fractions of every fractional update since start, in update ticks.
    double mAccumulatedUpdateTime = 0.0;
    std::map<std::string, Zorva::Rect> mNamedRects;

    CustomZorvaAppBase();
    ~CustomZorvaAppBase() override;

    void FractionalUpdate(float fraction) override;
    Zorva::MusicInterface* CreateMusicInterface(Platform::Window* window) override;
    void Initialize() override;
    void OnBeforeDisplayInit() override;
    void OnGotFocus() override;
    void OnLostFocus() override;
    bool OnDebugKey(int key) override;

    // Reads the typed settings ("int", "float", "string", "bool", "hex", "rect" and
    // "position" entries under "settings") into the property maps and the named
    // rectangles. False, with nothing stored, when the file cannot be opened or parsed.
    // Entries whose value cannot be read are skipped and listed in mSettingsWarnings.
    virtual bool ReadSettingsFile(const std::string& fileName);
    std::vector<std::string> mSettingsWarnings;

    void SetNamedRect(const std::string& name, int x, int y, int width, int height);
    // Replaces the sound manager and the music interface (after the sound switch changed).
    void RecreateSoundManager();
    // Whether the game draws its own cursor: the registry's "custom_cursor" when stored,
    // else the setting (true by default).
    bool IsCustomCursorWanted();
};

// The application as the game clock sees it (null outside its lifetime).
extern CustomZorvaAppBase* gCustomApp;

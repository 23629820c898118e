#pragma once

#include "framework/app/AppProperties.h"
#include "framework/app/AppRegistry.h"
#include "framework/app/FrameTimer.h"
#include "framework/files/Buffer.h"
#include "framework/files/PropertiesParser.h"
#include "framework/files/Ratio.h"
#include "framework/files/Rect.h"
#include "framework/files/StringFunctions.h"
#include "framework/graphics/DisplayHost.h"
#include "framework/graphics/FontHost.h"
#include "framework/graphics/ImageHost.h"
#include "framework/graphics/SharedImageRef.h"
#include "framework/resources/ResourceHost.h"
#include "framework/widgets/ButtonListener.h"
#include "framework/widgets/DialogListener.h"
#include "framework/widgets/WidgetHost.h"
#include "platform/window/Cursors.h"
#include "platform/window/EventSource.h"
#include "platform/window/WindowMessages.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Platform {
class RegistryStore;
class SingleInstance;
class Window;
} // namespace Platform

namespace Zorva {

class DDInterface;
class DebugOverlay;
class DemoRecorder;
struct DemoMarker;
class Image;
class InputDispatcher;
class MemoryImage;
class MusicInterface;
class PakInterface;
class ResourceManager;
class ScreenModes;
class SoundManager;
class ScreenSaver;
class Dialog;
class Widget;
class WidgetManager;

// A window message waiting for the main loop.
struct QueuedMessage {
    Platform::WindowId window = 0;
    uint32_t message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
};

// A widget waiting to be deleted once no loop level deeper than loopDepth is running.
struct SafeDelete {
    int32_t loopDepth = 0;
    Widget* widget = nullptr; // owned from queueing on
};

// The application: one object per process, reached through gZorvaApp. It owns the window,
// the display, the widget tree, the resource manager, the sound manager and the music
// interface; it starts up in order (Initialize), runs the main loop on a fixed update tick
// (Run) and ends in order (Shutdown, destructor). A game derives from it and overrides
// the hooks.
//
// It is also what images register with (ImageHost), what properties files fill
// (PropertySink), where image fonts find their shared glyph sheets (FontHost), what the
// display takes its settings from (DisplayHost), what widgets ask for the cursor, the
// clipboard and the dialog registry (WidgetHost) and what the resource manager loads
// through (ResourceHost).
//
// Threads: the main thread runs everything; the loading thread runs LoadResources; the
// cursor thread moves the software cursor. Every flag or counter they share is atomic.
class ZorvaAppBase : public ButtonListener,
                     public DialogListener,
                     public ImageHost,
                     public PropertySink,
                     public FontHost,
                     public DisplayHost,
                     public WidgetHost,
                     public ResourceHost {
public:
    // Results of the display's initialisation that the window code handles.
    static constexpr int kResultOk = 0;
    static constexpr int kResultExclusiveFail = 4;
    static constexpr int kResultDisplayChangeFail = 5;
    static constexpr int kResultInvalidColorDepth = 6;
    static constexpr int kResult3DFail = 7;
    // The window timer that drives the queued-input housekeeping.
    static constexpr uintptr_t kTimerId = 100;

    // The main loop's frame timing. It comes first: members below refer into it, so it is
    // never replaced.
    const std::unique_ptr<FrameTimer> mFrameTimer = std::make_unique<FrameTimer>();

    int32_t mRandomSeed = 0;
    std::string mCaptionPrefix;
    std::string mCompanyName;
    std::string mProductName = "Product";
    std::string mTitle = "ZorvaApp";
    std::string mRegistryKey; // below "SOFTWARE\"; empty means no registry access at all
    std::string mWorkingFolder;
    int32_t mPreferredX = -1; // remembered top-left corner of the framed window; -1 centres it
    int32_t mPreferredY = -1;
    int32_t mWidth = 640; // logical screen size
    int32_t mHeight = 480;
    int32_t mColorDepth = 16;
    double mMusicVolume = 0.85;
    double mSfxVolume = 0.85;
    double mSavedMusicVolume = 0.0;
    double mSavedSfxVolume = 0.0;
    bool mNoSound = false;
    bool mUseFmod = false;
    bool mCommandLineParsed = false;
    bool mAllowExtendedChars = true;
    std::unique_ptr<Platform::SingleInstance> mInstanceLock;
    bool mOnlyOneInstance = true;
    uint32_t mNotifyMessage = 0;
    WidgetManager* mWidgetManager = nullptr; // owned: mOwnedWidgetManager
    std::thread::id mMainThreadId;
    bool mHidden = false;
    std::atomic<bool> mShutdown{false};
    std::atomic<bool> mLeaveNestedLoops{false};
    bool mWindowed = true;    // the wish: windowed or full screen
    bool mWindowedNow = true; // what the current main window is
    bool mForcedFullScreen = false;
    bool mFellBackToWindowed = false;
    bool mInitialized = false;
    uint32_t mTimeLoaded = 0;
    std::unique_ptr<Platform::Window> mMainWindow;
    std::unique_ptr<Platform::Window> mInvisibleWindow;
    bool mScreenSaverMode = false;
    bool mAllowMonitorPowerOff = true;
    std::list<QueuedMessage> mDeferredMessages;
    bool mInSystemPopup = false;
    bool mAllowPageFlip = true;
    bool mTabletPC = false;
    DDInterface* mDisplay = nullptr; // owned: mOwnedDisplay
    bool mSeparateDrawSurface = false;
    MusicInterface* mMusicInterface = nullptr; // owned: mOwnedMusicInterface
    bool mSettingsLoaded = false;
    std::string mProductVersion;
    bool mUrlPending = false;
    bool mUrlQuitAfter = false;
    std::string mPendingUrl;
    uint32_t mUrlOpenTime = 0;
    uint32_t mLastTimerTick = 0;
    uint32_t mTimerResumeTime = 0;
    int32_t mMuteCount = 0;
    int32_t mAutoMuteCount = 0;
    bool mFastForwardMuted = false;
    bool mMuteOnLostFocus = true;

    // Main-loop timing. The timing state proper belongs to the frame timer; these names
    // reach it.
    int32_t& mUpdatesSinceDraw = mFrameTimer->mUpdatesSinceDraw;
    int32_t mFrameTime = 10; // one update tick, ms
    bool mDrawingScreen = false;
    bool& mLastDrawSkipped = mFrameTimer->mLastDrawSkipped;
    bool& mUpdatedSinceDraw = mFrameTimer->mUpdatedSinceDraw;
    double& mPendingUpdateFraction = mFrameTimer->mPendingUpdateFraction;
    double& mPendingTime = mFrameTimer->mPendingTime; // real time owed to the update clock, ms, at most 200
    uint32_t& mLastTimeCheck = mFrameTimer->mLastTimeCheck;
    uint32_t mLastInputTime = 0;
    int32_t& mSleepCount = mFrameTimer->mSleepCount;
    std::atomic<int32_t> mDrawCount{0};
    int32_t mUpdateCount = 0;
    FrameTimer::State& mTimingState = mFrameTimer->mTimingState;
    int32_t mLoopDepth = 0;
    double mUpdateSpeed = 1.0;
    bool mPaused = false;
    int32_t mDemoJumpTarget = 0;
    bool mDemoFastForward = false;
    bool mDemoStepDraw = false;
    uint32_t mLastPresentTime = 0;
    std::atomic<uint32_t> mNextDrawTime{0};

    int32_t mCursorKind = 0;
    SoundManager* mSoundManager = nullptr; // owned: mOwnedSoundManager
    Platform::CursorSet mCursors;
    std::list<SafeDelete> mSafeDeletes;
    bool mMouseInWindow = false;
    bool mRunning = false;
    bool mActive = true;
    bool mMinimized = false;
    bool mMinimizedNow = false;
    bool mWindowDisabled = false;
    bool mHasFocus = true;
    int32_t mDrawTime = 0;
    int32_t mPresentTime = 0;
    bool mShowFPS = false;
    int32_t mFpsOverlayMode = 0;
    bool mAutoStartLoadingThread = true;
    std::atomic<bool> mLoadingThreadStarted{false};
    std::atomic<bool> mLoadingThreadDone{false};
    std::atomic<bool> mLoaded{false};
    std::atomic<bool> mLoadingInProgress{false};
    std::atomic<bool> mShutdownRequested{false};
    std::atomic<bool> mCursorThreadRunning{false};
    bool mCustomCursors = false;
    bool mCursorChanged = false;
    float mMouseSensitivity = 1.0f;
    std::atomic<int32_t> mLoadingTotal{0}; // load steps planned and done, kept by LoadResources
    std::atomic<int32_t> mLoadingDone{0};
    bool mDemoRecording = false;
    bool mDemoPlaying = false;
    // A demo records or replays: the run keeps to what the stream can reproduce.
    bool DemoActive() const { return mDemoRecording || mDemoPlaying; }
    // Every kDemoCheckTicks updates a recording keeps DemoCheckValue() and a replay compares
    // its own: the first update at which they differ, 0 while the replay keeps to its demo.
    static constexpr int32_t kDemoCheckTicks = 100;
    int32_t mDemoPartedAt = 0;
    bool mCloseRequested = false;
    std::string mDemoPrefix = "zorvaapp";
    std::string mDemoFileName = "zorvaapp.dmo";
    bool mDebugKeys = false;
    bool mAllowMaximize = false;
    bool mCtrlDown = false;
    bool mAltDown = false;
    int32_t mRefreshRate = 100;
    bool mPresentsWaitForVBlank = false; // the display's, taken when it starts
    bool mVsyncUpdates = false;
    bool& mVsyncUnreliable = mFrameTimer->mVsyncUnreliable;
    int32_t& mVsyncFastChecks = mFrameTimer->mVsyncFastChecks;
    uint32_t& mVsyncCheckTime = mFrameTimer->mVsyncCheckTime;
    int32_t& mVsyncCheckUpdates = mFrameTimer->mVsyncCheckUpdates;
    bool mWaitForVSync = false;
    bool mSleepPacedVSync = true;
    bool mSwitched3DThisRun = false;
    bool mAutoEnable3D = false;
    bool mTest3D = false;
    int32_t mMinVideoMemory3D = 6;
    int32_t mRecVideoMemory3D = 14;
    bool mStretchToDisplay = false;
    Rect mScreenRect;
    bool mWindowedAspectCorrection = false;
    Ratio mWindowedAspect{4, 3};

    // The registry values under mRegistryKey, and the property maps by string id (exact
    // comparison); the maps belong to mProperties and these names reach them. Neither
    // part is ever replaced.
    const std::unique_ptr<AppRegistry> mRegistry = std::make_unique<AppRegistry>(mRegistryKey, mCompanyName, mProductName);
    const std::unique_ptr<AppProperties> mProperties = std::make_unique<AppProperties>();
    std::map<std::string, WideString>& mStringProperties = mProperties->mStringProperties;
    std::map<std::string, bool>& mBoolProperties = mProperties->mBoolProperties;
    std::map<std::string, int32_t>& mIntProperties = mProperties->mIntProperties;
    std::map<std::string, double>& mDoubleProperties = mProperties->mDoubleProperties;
    std::map<std::string, std::vector<std::string>>& mStringListProperties = mProperties->mStringListProperties;

    ResourceManager* mResourceManager = nullptr; // owned: mOwnedResourceManager

    ZorvaAppBase();
    ~ZorvaAppBase() override;
    ZorvaAppBase(const ZorvaAppBase&) = delete;
    ZorvaAppBase& operator=(const ZorvaAppBase&) = delete;

    // Main loop.
    virtual bool RunFrameTiming(bool allowSleep);
    virtual void TickUpdate();
    virtual bool TryTickUpdate();
    virtual void FractionalUpdate(float fraction);
    // Windows and cursors.
    virtual void CreateMainWindow();
    virtual void ApplyCursor();
    virtual void OnLoadingComplete() {}
    virtual MusicInterface* CreateMusicInterface(Platform::Window* window);
    // Hooks of the lifecycle, in the order they run.
    virtual void OnStartInit() {}
    virtual void OnBeforeWindow() {}
    virtual void OnInitDone() {}
    virtual void OnShutdown() {}
    virtual void OnRunEnd() {}
    // On the loading thread.
    virtual void LoadResources() {}
    virtual void SaveSettings();
    virtual void LoadSettings();
    virtual void BeginModalPopup();
    virtual void EndModalPopup();
    // Message boxes: flags and results are the MB_ and ID numbers of WindowMessages.h.
    virtual int ShowMessageBoxW(const WideString& text, const WideString& caption, uint32_t flags);
    virtual int ShowMessageBox(const std::string& text, const std::string& caption, uint32_t flags);
    virtual void ShowFatalErrorW(const WideString& text);
    void ShowFatalError(const std::string& text) override;
    virtual void SafeDeleteWidget(Widget* widget);
    virtual void HideAndSilence();
    // The crash report's lines about the application; the extra form fields and the file
    // that a sent report carries (none by default).
    virtual std::string GetCrashInfoText();
    virtual void GetCrashReportFields(std::map<std::string, std::string>& fields) { (void)fields; }
    virtual std::string GetCrashAttachmentPath() { return {}; }
    virtual void Shutdown();
    virtual void ParseCommandLine();
    virtual void ParseCommandLineTokens(const std::string& text);
    virtual void HandleCommandLineArgument(const std::string& name, const std::string& value);
    // A demo file's name in the data folder unless it is absolute.
    static std::string DemoPathInDataFolder(const std::string& name);
    virtual intptr_t BringToFront(uintptr_t wParam, intptr_t lParam);
    virtual bool OnAlreadyRunning();
    virtual void Run();
    virtual void Initialize();
    virtual void OnBeforeDisplayInit() {}
    virtual void OnAfterDisplayInit() {}
    // Called by the display after a fresh 3D test (none runs on this system).
    void On3DTestDone() override {}
    virtual bool SkipChangeDir(const std::string& folder) { (void)folder; return false; }
    // Sound and music.
    virtual void PlaySampleVolume(int soundId, double volume);
    virtual void PlaySamplePan(int soundId, int pan);
    virtual void PlaySample(int soundId);
    virtual double GetMusicVolume() { return mMusicVolume; }
    virtual double GetSfxVolume() { return mSfxVolume; }
    virtual bool IsMuted() { return mMuteCount > 0; }
    virtual void SetMusicVolume(double volume);
    virtual void SetSfxVolume(double volume);
    // automatic: the mute comes from losing the focus or minimising, not from the user.
    virtual void Mute(bool automatic);
    virtual void Unmute(bool automatic);
    virtual double GetLoadingProgress();
    // Screen modes.
    virtual void SwitchScreenMode(bool wantWindowed, bool want3D, bool force);
    virtual void SwitchScreenModeWindowed(bool windowed);
    virtual void ReapplyScreenMode();
    virtual void SetSeparateDrawSurface(bool on);
    // Focus and input.
    virtual void OnGotFocus() {}
    virtual void OnLostFocus() {}
    virtual bool HandleSysChar(int character);
    // The developer keys (F2 profiler, F3 overlay, F8 video statistics); true consumes the key.
    virtual bool OnDebugKey(int key);
    virtual bool HandleGlobalKey(int key, bool ctrl, bool alt) { (void)key; (void)ctrl; (void)alt; return false; }
    virtual void OnCloseRequest() {}
    virtual bool CheckSignature(const Buffer& buffer, const std::string& path) { (void)buffer; (void)path; return false; }
    virtual bool DrawIfNeeded();
    virtual void PresentScreen(const Rect* rect);
    virtual void RunMainLoop();
    bool StepStateMachine(bool* updated) override;
    virtual bool RunUntilUpdate();
    virtual bool IsRestoreAllowed() { return !mWindowDisabled; }

    // Dialog buttons reach the application's own button handlers as dialog id + 2000
    // (button 1000, yes or OK) and dialog id + 3000 (button 1001, no or cancel).
    void OnDialogButtonPress(int dialogId, int buttonId) override;
    void OnDialogButtonRelease(int dialogId, int buttonId) override;

    // The registry of open dialogs by id. A modal dialog stays on the widget manager's
    // modal stack while it is registered; a killed dialog is deleted through
    // SafeDeleteWidget. Button modes: 1 yes and no, 2 OK and cancel, 3 one button labelled
    // with the footer, anything else none.
    std::map<int, Dialog*> mDialogMap;
    std::list<Dialog*> mDialogList; // in the order added
    // A dialog without frame images.
    virtual Dialog* NewDialog(int id, bool modal, const std::string& header, const std::string& body,
                              const std::string& footer, int buttonMode);
    // Replaces any dialog of that id with a new one and adds it.
    virtual Dialog* ShowDialog(int id, bool modal, const std::string& header, const std::string& body,
                               const std::string& footer, int buttonMode);
    virtual Dialog* GetDialog(int id);
    virtual void AddDialog(Dialog* dialog);
    // Sizes a dialog of width 0 (half the screen wide, centred, a fifth down), adds it to
    // the widget tree and makes a modal one modal. Another dialog of the id is killed.
    virtual void AddDialogWithId(int id, Dialog* dialog);
    virtual bool KillDialog(Dialog* dialog);
    bool KillDialogById(int id) override;
    // False when no dialog has the id.
    virtual bool KillDialogEx(int id, bool removeWidget, bool deleteIt);
    virtual int GetDialogCount();
    virtual void OnDialogAdded(Dialog* dialog) { (void)dialog; }
    virtual void OnDialogKilled(Dialog* dialog) { (void)dialog; }

    // Clipboard text in code page 1252. A demo replay leaves the user's clipboard alone
    // and reads it as empty.
    void CopyToClipboard(const std::string& text) override;
    std::string GetClipboardText() override;

    // Ends the process at once with the status (the application object is not destroyed).
    [[noreturn]] static void ExitProcess(int status);
    // The process's arguments, for ParseCommandLine; given by the program entry.
    void SetArguments(int argc, const char* const* argv);

    void ShowResourceError(bool exit);
    void LoadResourceManifest();
    void WaitForLoadingThread();
    void StartLoadingThread();
    void ProcessSafeDeletes();
    void AccumulateFrameTime();

    int InitDisplay();
    void Set3DAcceleration(bool on, bool reinit);
    void SetCursor(int kind) override;

    // What images need: the display's pixel format and lock (the application's own until
    // the display exists) and whether drawing goes through the 3D device.
    bool Is3DAccelerated() override;
    NativeDisplay* GetNativeDisplay() override;
    CriticalSection& GetDisplayLock() override;
    void RemoveImageFromDisplay(MemoryImage* image) override;
    bool IsDisplay3DTarget(const Image* image) override;
    // What the resource manager needs beyond images and the 3D flag.
    SoundManager* GetSoundManager() override { return mSoundManager; }
    FontHost* GetFontHost() override { return this; }
    bool ReadBackTextures(MemoryImage* image, uint32_t* pixels) override;

    // What the display and the widgets need (DisplayHost, WidgetHost).
    DisplaySettings GetDisplaySettings() override;
    void RefreshLiveSettings(DisplaySettings& settings) override;
    bool IsMinimizedNow() override { return mMinimizedNow; }
    ImageHost* GetSurfaceImageHost() override { return this; }
    void SetScreenRect(const Rect& rect) override { mScreenRect = rect; }
    void SetVsyncUnreliable() override { mVsyncUnreliable = true; }
    bool AllowsExtendedChars() override { return mAllowExtendedChars; }
    DialogListener* GetDialogListener() override { return this; }

    // The window procedure: answers a message at once or queues it for the main loop.
    intptr_t MainWindowProc(Platform::WindowId window, uint32_t message, uintptr_t wParam, intptr_t lParam);
    // Handles one queued message (single) or all of them; true while messages remain.
    bool ProcessDeferredMessages(bool single);
    void SetActive();
    void ClearKeysDown();
    // Takes the waiting messages of the window system through the window procedure, until
    // none is left or the application shuts down.
    void PumpWindowMessages();
    Platform::EventSource& Events() { return mEvents; }

    // Registry (value names may carry a sub-key before their last '\').
    bool RegistryWrite(const std::string& valueName, uint32_t type, const uint8_t* data, uint32_t size) override;
    bool RegistryWriteString(const std::string& valueName, const std::string& text);
    bool RegistryWriteInteger(const std::string& valueName, int value);
    bool RegistryWriteBoolean(const std::string& valueName, bool value);
    bool RegistryRead(const std::string& valueName, uint32_t& type, uint8_t* data, uint32_t& size) override;
    bool StoredTestWrite(const std::string& valueName, uint32_t type, const uint8_t* data, uint32_t size) override;
    bool StoredTestRead(const std::string& valueName, uint32_t& type, uint8_t* data, uint32_t& size) override;
    bool IsReplayingDemo() override { return mDemoPlaying; }
    void SyncTestOutcome(std::string& failureReason, std::string& warning, bool& freshResult) override;
    bool RegistryReadInteger(const std::string& valueName, int& value);
    bool RegistryReadBoolean(const std::string& valueName, bool& value);
    void RegistryEraseValue(const std::string& valueName);
    // The settings file; by default the application's config folder. Tests point it elsewhere.
    void SetSettingsFile(const std::string& path);

    // Property maps.
    bool GetBoolean(const std::string& id, bool defaultValue);
    int GetInteger(const std::string& id, int defaultValue);
    double GetDouble(const std::string& id, double defaultValue);
    std::string GetString(const std::string& id, const std::string& defaultValue);
    std::string GetStringById(const std::string& id);
    void SetString(const std::string& id, const WideString& value) override;
    void SetBoolean(const std::string& id, bool value) override;
    void SetInteger(const std::string& id, int value) override;
    void SetDouble(const std::string& id, double value) override;
    // A list is kept only when its id has none yet.
    void AddStringList(const std::string& id, const std::vector<std::string>& value) override;
    // Reads a properties file (through the archive layer) into the maps. A missing file
    // is fatal only when required; a parse error is always reported.
    bool LoadProperties(const std::string& path, bool required, bool checkSignature);


    // ---- Services offered to the whole program (AppServices.cpp, AppDebugTools.cpp) ----

    // The shared images by (name, variant), both upper-cased; the map owns each image.
    // Guarded by the display lock.
    std::map<std::pair<std::string, std::string>, SharedImage> mSharedImages;
    // Update ticks of the demo being replayed (the replay clock counts down to it).
    int32_t mDemoLength = 0;

    // ---- Demo recording and replay (ZorvaAppBaseDemo.cpp; the stream is mDemo's) ----
    // Writes mDemoFileName when a demo is being recorded; false when nothing was written.
    bool WriteDemoFile();
    // Reads mDemoFileName for replay; false with the error text.
    bool ReadDemoFile(std::string& error);
    void DemoWriteTimeDelta();
    // Reads the next record's header when needed; true when that record is due now.
    bool DemoReadNextCommand();
    // Replays every recorded input that is due at the current update count.
    void PlayDemoInput();
    // Takes the display's refresh rate; a recording keeps the screen mode and the rate.
    void DemoWriteVideoData();
    // Outside data through the demo: a recording keeps it and a replay hands the recorded
    // data back. Without demo recording and replay they change nothing.
    void SyncBuffer(Buffer& buffer);
    void SyncBool(bool& value);
    // A summary of the run's state for the demo check; the application's own by default
    // (its update count), an application adds what its replays must reproduce.
    virtual uint32_t DemoCheckValue() { return uint32_t(mUpdateCount); }
    void CheckDemoState();
    void SyncString(std::string& text);
    // A whole file through the archive layer, recorded or replayed unless bypassed.
    bool ReadBufferFromFile(const std::string& path, Buffer& buffer, bool bypass = false);
    // Whether a file opens through the archive layer; recorded or replayed.
    bool FileExists(const std::string& path);
    // Replay controls: the mute key, the marker list and the jump-to-time dialog.
    void ToggleDemoMute();
    int ShowMarkerListDialog();
    int ShowJumpToTimeDialog();
    // A typed character during replay: the replay keys.
    void HandleDemoReplayChar(int character);
    // The demo stream and its replay state; never replaced.
    std::unique_ptr<DemoRecorder> mDemo;
    // A replay dialog is open: live input reaches the widgets, the replay stands still.
    bool mDemoDialogOpen = false;
    // The markers of the replayed demo still ahead of the current tick.
    std::vector<DemoMarker> DemoMarkersAhead() const;
    // Runs a replay dialog modally, half the screen wide and extraHeight taller than its
    // text and buttons need; layout places its own widgets and gives the focus once the
    // dialog is shown, and beforeKill runs while it still exists.
    int RunDemoDialog(Dialog* dialog, int extraHeight, const std::function<void()>& layout,
                      const std::function<void()>& beforeKill);

    // ---- Screen savers (ZorvaAppBaseScreenSaver.cpp; the state is mScreenSaver's) ----
    // The idle test of the draw step (now: tick count).
    void CheckScreenSaverIdle(uint32_t now);
    // Updates and drawing stand still until the user comes back.
    bool IsIdleSuspended() const;
    // In screen-saver mode, sees every message of the window procedure first; true means
    // the message is answered with result and goes no further.
    bool ScreenSaverFilter(intptr_t lParam, uintptr_t wParam, Platform::WindowId window, uint32_t message,
                           intptr_t& result);
    // Screen-saver mode's stand-in for message boxes: a line in "ScrError.txt".
    virtual void LogScreenSaverError(const std::string& text);
    // Never replaced.
    const std::unique_ptr<ScreenSaver> mScreenSaver;

    // The output master volume (0 to 1), with or without a sound manager; setting it
    // also stores it as the effects volume.
    virtual double GetMasterVolume();
    virtual void SetMasterVolume(double volume);

    // An empty image of the kind the display draws fastest; owned by the caller.
    MemoryImage* CreateDisplayImage();
    // Decodes an image file (through the archive layer, with its alpha companion) into a
    // new display image; null when it cannot be decoded.
    MemoryImage* LoadImage(const std::string& path, bool commit) override;
    MemoryImage* CopyImage(MemoryImage* image) override;
    // A new image holding that rectangle of the image, with its cels and animation.
    MemoryImage* CopyImageRect(Image* image, const Rect& rect);
    // The shared image of (name, variant), letter case ignored. A name beginning with "!"
    // makes an empty image for the caller to fill; any other is loaded from that file the
    // first time (a failed load leaves the entry without an image).
    SharedImageRef GetSharedImage(const std::string& name, const std::string& variant, bool* created) override;
    // Deletes the shared images nobody refers to any more; runs once per update tick.
    void CleanSharedImages();
    // Deletes every shared image, referenced or not (the application's end).
    void DeleteSharedImages();

    // Saves the screen as "_screenshots/image<N>.png" below the data folder, N one above
    // the highest number already there. Nothing without a display.
    void TakeScreenshot();
    // The last drawn screen, copied under the display lock; false without one.
    bool CopyScreenPixels(std::vector<uint32_t>& pixels, int& width, int& height);

    // Asks the desktop to open a web page (http and https only). Asking again for the same
    // page while it is still being opened does nothing and answers true.
    virtual bool OpenUrl(const std::string& url, bool quitAfter);
    virtual void OnUrlOpened(const std::string& url);
    virtual void OnUrlOpenFailed(const std::string& url);
    // Decides a pending web page from the timer: opened once the application lost the
    // focus some seconds after the request, failed when it kept the focus for 12 seconds.
    void CheckPendingUrl(uint32_t now);

    // The product version of a file: the build's version for this program's own
    // executable, empty for any other file.
    virtual std::string GetProductVersion(const std::string& path);

    // Debug overlay, statistics and profiler.
    void SetShowFPS(bool on);
    void DrawFPS();
    void DrawMouseCoords(int x, int y);
    void DrawDemoTime();
    void ShowVideoStats();
    // The draw step's two overlay hooks: refresh the overlay images before the widgets
    // draw, copy them onto the screen image before it is presented.
    void PrepareDebugOverlays();
    void PlaceDebugOverlays();
    // The "Video Stats" text.
    std::string GetVideoStatsText();
    std::unique_ptr<DebugOverlay> mDebugOverlay; // made on first use
    DebugOverlay& GetDebugOverlay();

    // The exit status of a fatal start-up error: anything but the hand-over to a running copy.
    static constexpr int kFatalExitStatus = 1;

protected:
    friend class DemoRecorder;
    // Completes loading on the main thread once the loading thread is done.
    void CompleteLoading();
    // The demo part of the frame timing: updates back to back while fast-forwarding;
    // true when the step was spent there.
    bool RunDemoFastForward();
    // Runs on the loading and cursor threads.
    void LoadingThreadProc();
    void CursorThreadProc();
    // Where the cursor thread draws the mouse, from a position in window coordinates.
    void MoveCursorThreadMouse(int windowX, int windowY);
    // The frame's size and the picture's place changed (a full-screen desktop settled).
    void UpdatePresentationRects();
    Platform::RegistryStore* GetRegistryStore();
    // Splits a value name into the key path below the application's key and the name.
    bool RegistryLocation(const std::string& valueName, std::string& keyPath, std::string& name) const;
    // The store and the place of a value; null when there is no registry access.
    Platform::RegistryStore* RegistryFor(const std::string& valueName, std::string& keyPath, std::string& name);
    void ApplyMouseSensitivity(QueuedMessage& message, bool& drop);
    void DefaultWindowProc(Platform::WindowId window, uint32_t message, uintptr_t wParam, intptr_t lParam);
    bool IsOwnWindow(Platform::WindowId window) const;
    Platform::WindowId MainWindowId() const;

    Platform::EventSource mEvents;
    // The objects the application owns. Everything uses the public raw pointers beside
    // them (mWidgetManager, mResourceManager, mDisplay, mMusicInterface, mSoundManager);
    // code that sets one of those hands its object over to the application. The destructor
    // deletes them in this order.
    std::unique_ptr<WidgetManager> mOwnedWidgetManager;
    std::unique_ptr<ResourceManager> mOwnedResourceManager;
    std::unique_ptr<DDInterface> mOwnedDisplay;
    std::unique_ptr<MusicInterface> mOwnedMusicInterface;
    std::unique_ptr<SoundManager> mOwnedSoundManager;
    // The window and display modes, and the handlers of the queued window messages.
    std::unique_ptr<ScreenModes> mScreenModes;
    std::unique_ptr<InputDispatcher> mInputDispatcher;
    std::unique_ptr<PakInterface> mPakInterface; // the process's file layer, when no other made one
    std::thread mLoadingThread;
    std::thread mCursorThread;
    // The cursor thread sleeps until the mouse moves or the application shuts down.
    std::mutex mCursorWakeMutex;
    std::condition_variable mCursorWake;
    bool mCursorMoved = false; // guarded by mCursorWakeMutex
    void WakeCursorThread(bool moved);
    std::vector<std::string> mArguments;
    uint32_t mLastInstancePoll = 0; // when the single-instance notices were last looked for
    // Surfaces could not be presented; every draw only retries the present until one works.
    bool mSurfacesLost = false;
    uint32_t mLastRecoveryTime = 0;
    // Mouse sensitivity: the last position given out and the fractions not yet moved.
    bool mSensitivityStarted = false;
    int32_t mSensitivityLastX = 0;
    int32_t mSensitivityLastY = 0;
    float mSensitivityRemainderX = 0.0f;
    float mSensitivityRemainderY = 0.0f;
    // The latest mouse position in the display's client coordinates, for the cursor thread.
    std::atomic<int32_t> mMouseClientX{0};
    std::atomic<int32_t> mMouseClientY{0};
};

// The one application object (null outside its lifetime).
extern ZorvaAppBase* gZorvaApp;
// The application as the crash reporter sees it: set at the end of construction, cleared
// by the destructor.
extern ZorvaAppBase* gCrashApp;

// The next screenshot's file in the folder (ending in a separator): "image<N>.png" with N
// one above the highest number of the folder's "image<N>....png" files, 1 in an empty one.
std::string ScreenshotFileName(const std::string& folder);

} // namespace Zorva

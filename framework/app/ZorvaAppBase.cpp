/*
 * Carries the application through its life. The constructor installs the crash handler and the
 * global hosts and builds the helpers. Initialize reads settings and the command line, takes the
 * single-instance lock, and makes the windows, display, sound and music. Run starts the cursor and
 * loading threads and drives a main loop that alternates pumping window messages into a deferred
 * queue with letting the frame timer run updates and draws through TimerWork. Messages pass the
 * screen-saver filter, global keys and replay keys before being queued, and are then recorded for
 * a demo and dispatched. Registry access goes through the demo, and the destructor tears
 * everything down in order.
 */
#include "framework/app/ZorvaAppBase.h"

#include "framework/app/CrashReporter.h"
#include "framework/app/DebugOverlay.h"
#include "framework/app/DemoRecorder.h"
#include "framework/app/InputDispatcher.h"
#include "framework/app/OwnedView.h"
#include "framework/app/ScreenModes.h"
#include "framework/app/ScreenSaver.h"
#include "framework/audio/BassMusicInterface.h"
#include "framework/audio/DSoundManager.h"
#include "framework/audio/FModMusicInterface.h"
#include "framework/audio/MusicInterface.h"
#include "framework/audio/SoundInstance.h"
#include "framework/files/MersenneTwister.h"
#include "framework/files/PakInterface.h"
#include "framework/files/PathFunctions.h"
#include "framework/graphics/D3DInterface.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/rasterizer/SWTri.h"
#include "framework/resources/ResourceManager.h"
#include "framework/widgets/Dialog.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/window/Clipboard.h"
#include "platform/system/Clock.h"
#include "platform/system/CodePage1252.h"
#include "platform/system/DebugOutput.h"
#include "platform/files/FileSystem.h"
#include "platform/files/Folders.h"
#include "platform/window/MessageBox.h"
#include "platform/window/ScreenSaver.h"
#include "platform/system/SingleInstance.h"
#include "platform/system/Threads.h"
#include "platform/window/VirtualKeys.h"
#include "platform/window/Window.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>

namespace Zorva {

// Points at the live application; the destructor clears it only while it still points here.
ZorvaAppBase* gZorvaApp = nullptr;
// Set last in the constructor, once the managers exist.
ZorvaAppBase* gCrashApp = nullptr;

using namespace Platform;

namespace {

// The 16-bit text of the program (code page 1252 bytes widened, or Unicode) as UTF-8.
std::string WideToUtf8(const WideString& text)
{
    std::string narrow;
    for (char16_t c : text) {
        // Below 0x100 a unit is a code-page 1252 byte, so 0x80–0x9F become their 1252 characters
        // rather than control codes.
        if (c < 0x100) {
            narrow += CodePage1252ToUtf8(std::string(1, char(c)));
            continue;
        }
        // Other units take two or three bytes: 0x3A9 gives CE A9, and 0x20AC gives E2 82 AC.
        if (c < 0x800) {
            narrow += char(0xC0 | (c >> 6));
        } else {
            narrow += char(0xE0 | (c >> 12));
            narrow += char(0x80 | ((c >> 6) & 0x3F));
        }
        narrow += char(0x80 | (c & 0x3F));
    }
    return narrow;
}

MessageBoxRequest MakeRequest(const std::string& captionUtf8, const std::string& textUtf8, uint32_t flags)
{
    MessageBoxRequest request;
    request.caption = captionUtf8;
    request.text = textUtf8;
    // The low nibble picks the buttons, and any code but MB_YESNO shows OK alone; the next nibble
    // picks the icon, and an unknown one shows none.
    request.buttons = (flags & 0x0F) == MB_YESNO ? MessageBoxButtons::YesNo : MessageBoxButtons::Ok;
    switch (flags & 0xF0) {
    case MB_ICONERROR: request.icon = MessageBoxIcon::Error; break;
    case MB_ICONQUESTION: request.icon = MessageBoxIcon::Question; break;
    case MB_ICONWARNING: request.icon = MessageBoxIcon::Warning; break;
    case MB_ICONINFORMATION: request.icon = MessageBoxIcon::Information; break;
    default: request.icon = MessageBoxIcon::None; break;
    }
    return request;
}

int MessageBoxAnswer(MessageBoxResult result)
{
    // Any result other than Yes or No answers IDOK.
    switch (result) {
    case MessageBoxResult::Yes: return IDYES;
    case MessageBoxResult::No: return IDNO;
    default: return IDOK;
    }
}

CursorShape ShapeOfKind(int kind)
{
    // Kinds 11 and 12 hide the cursor, and Initialize uses 11 in screen-saver mode; 0 and unknown
    // kinds give the arrow.
    switch (kind) {
    case 1: return CursorShape::Hand;
    case 2: return CursorShape::Drag;
    case 3: return CursorShape::IBeam;
    case 4: return CursorShape::No;
    case 5: return CursorShape::SizeAll;
    case 6: return CursorShape::SizeNESW;
    case 7: return CursorShape::SizeNS;
    case 8: return CursorShape::SizeNWSE;
    case 9: return CursorShape::SizeWE;
    case 10: return CursorShape::Wait;
    case 11:
    case 12: return CursorShape::None;
    default: return CursorShape::Arrow;
    }
}

// Deletes what the application owns of the object, the raw member still set while it goes.
template <typename T>
void DeleteOwned(std::unique_ptr<T>& owner, T*& view)
{
    // AdoptView first, so the object deleted is the one the member designates, even if outside
    // code replaced it; what the owner held before is released, not deleted.
    AdoptView(owner, view);
    owner.reset();
    view = nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Construction and destruction

ZorvaAppBase::ZorvaAppBase() : mScreenSaver(std::make_unique<ScreenSaver>(*this))
{
    // The program's first act is to make its application, so from here on a fatal signal
    // or an uncaught exception ends in the crash report, also before Initialize. Until the
    // data folder is known, "crash.txt" goes into the current folder.
    InstallCrashHandler("");
    // Registers as image, font and widget host; the destructor undoes each registration only while
    // it is still this one.
    gZorvaApp = this;
    SetImageHost(this);
    SetAppFontHost(this);
    SetWidgetHost(this);
    mDemo = std::make_unique<DemoRecorder>(*this);
    // ScreenModes holds references to mEvents and mOwnedDisplay, and InputDispatcher one to
    // ScreenModes, so ScreenModes is made first.
    mScreenModes = std::make_unique<ScreenModes>(*this, mEvents, mOwnedDisplay);
    mInputDispatcher = std::make_unique<InputDispatcher>(*this, *mScreenModes);
    // The software triangle routines are chosen from a table that must be filled before
    // anything is drawn.
    SWTri_InitTable();
    mWorkingFolder = RemoveTrailingSlash(ExecutableFolder());
    mProductVersion = GetProductVersion(ExecutablePath());
    mTimeLoaded = TickCount();
    // The present clock starts now, so the first draw is due at once.
    mLastPresentTime = TickCount();
    mNextDrawTime = mLastPresentTime;

    // Default texts for the stock dialogs and update checks, stored wide.
    static const struct { const char* id; const char* text; } defaults[] = {
        {"DIALOG_BUTTON_OK", "OK"},
        {"DIALOG_BUTTON_CANCEL", "CANCEL"},
        {"UPDATE_CHECK_TITLE", "Update Check"},
        {"UPDATE_CHECK_BODY", "Checking if there are any updates available for this product ..."},
        {"UP_TO_DATE_TITLE", "Up to Date"},
        {"UP_TO_DATE_BODY", "There are no updates available for this product at this time."},
        {"NEW_VERSION_TITLE", "New Version"},
        {"NEW_VERSION_BODY",
         "There is an update available for this product.  Would you like to visit the web site to download it?"},
    };
    for (const auto& entry : defaults)
        mStringProperties[entry.id] = StringToWide(entry.text);

    // Relative for now; Initialize moves it into the data folder once that folder is known.
    mDemoFileName = mDemoPrefix + ".dmo";
    // The owner and the raw member are set together; the member may be replaced later, which
    // AdoptView and DeleteOwned allow for.
    mOwnedWidgetManager = std::make_unique<WidgetManager>(this);
    mWidgetManager = mOwnedWidgetManager.get();
    mOwnedResourceManager = std::make_unique<ResourceManager>(this);
    mResourceManager = mOwnedResourceManager.get();
    gCrashApp = this;
}

ZorvaAppBase::~ZorvaAppBase()
{
    Shutdown();
    WriteDemoFile(); // when one was recorded

    if (mSwitched3DThisRun && mDisplay != nullptr) {
        // The 3D setting changed during the run: keep a stored choice up to date, or ask
        // whether to keep hardware acceleration that was switched on.
        int stored = 0;
        // An existing stored value is overwritten silently; only a switch to 3D with no stored
        // value asks the user, and No turns mIs3D off without storing anything.
        if (RegistryReadInteger("Is3D", stored)) {
            RegistryWriteInteger("Is3D", mDisplay->mIs3D ? 1 : 0);
        } else if (mDisplay->mIs3D) {
            const std::string caption =
                mCaptionPrefix + " " + GetString("HARDWARE_ACCEL_CONFIRMATION", "Hardware Acceleration Confirmation");
            const std::string text = GetString(
                "HARDWARE_ACCEL_SWITCHED_ON",
                "Hardware Acceleration was switched on during this session.\r\n"
                "If this resulted in slower performance, it should be switched off.\r\n"
                "Would you like to keep Hardware Acceleration switched on?");
            const MessageBoxResult answer =
                Platform::ShowMessageBox(MakeRequest(CodePage1252ToUtf8(caption), CodePage1252ToUtf8(text),
                                                     MB_YESNO | MB_ICONQUESTION));
            mDisplay->mIs3D = answer == MessageBoxResult::Yes;
            if (mDisplay->mIs3D)
                RegistryWriteInteger("Is3D", 1);
        }
    }

    // The loading thread may still use the resource manager and the display.
    WaitForLoadingThread();
    // Set before the wake, so the cursor thread's wait predicate sees it and the thread leaves its
    // loop.
    mShutdown = true;
    WakeCursorThread(false);
    if (mCursorThread.joinable())
        mCursorThread.join();

    // Dialogs leave the widget manager before they are deleted, which must happen before the
    // widget manager itself goes below.
    for (Dialog* dialog : mDialogList) {
        mWidgetManager->RemoveWidget(dialog);
        delete dialog;
    }
    mDialogList.clear();
    mDialogMap.clear();
    // Widgets still waiting for deletion when the main loop never ran to its end.
    for (SafeDelete& entry : mSafeDeletes)
        delete entry.widget;
    mSafeDeletes.clear();

    if (mInvisibleWindow != nullptr)
        mEvents.ForgetWindow(mInvisibleWindow->Id());
    mInvisibleWindow.reset();
    // Teardown order: widget and resource managers, overlay, shared images, display, music, sound,
    // and the main window last.
    DeleteOwned(mOwnedWidgetManager, mWidgetManager);
    DeleteOwned(mOwnedResourceManager, mResourceManager);
    mDebugOverlay.reset();
    DeleteSharedImages();
    // The owner takes what mDisplay designates, so that object is the one deleted at the reset.
    AdoptView(mOwnedDisplay, mDisplay);
    mDisplay = nullptr; // its screen image unregisters under the application's own lock
    mOwnedDisplay.reset();
    DeleteOwned(mOwnedMusicInterface, mMusicInterface);
    DeleteOwned(mOwnedSoundManager, mSoundManager);
    if (mMainWindow != nullptr)
        mEvents.ForgetWindow(mMainWindow->Id());
    mMainWindow.reset();

    if (gZorvaApp == this)
        gZorvaApp = nullptr;
    if (gCrashApp == this)
        gCrashApp = nullptr;
    if (GetImageHost() == this)
        SetImageHost(nullptr);
    if (GetAppFontHost() == this)
        SetAppFontHost(nullptr);
    if (GetWidgetHost() == this)
        SetWidgetHost(nullptr);
    // The single-instance lock is released after every other resource.
    mInstanceLock.reset();
}

void ZorvaAppBase::ExitProcess(int status)
{
    // std::exit does not unwind: automatic objects, an application on main's stack among them, are
    // not destroyed.
    std::exit(status);
}

void ZorvaAppBase::SetArguments(int argc, const char* const* argv)
{
    // argv[0] is skipped, and null entries become empty strings, which ParseCommandLine then
    // quotes.
    mArguments.clear();
    for (int i = 1; i < argc; ++i)
        mArguments.push_back(argv[i] != nullptr ? argv[i] : "");
}

// ---------------------------------------------------------------------------------------
// Start-up, run and the orderly end

void ZorvaAppBase::Initialize()
{
    // Kept so that Shutdown can tell a call from another thread.
    mMainThreadId = std::this_thread::get_id();
    if (mShutdown)
        return;

    // Settings are read before a replay has its stream: neither side of a demo keeps them.
    mDemo->mHeldUntilStart = true;
    OnStartInit();
    LoadSettings();

    // The data folder is the user's application-data folder of company and product.
    const std::string dataFolder = AppDataFolder(mCompanyName, mProductName);
    // Without a data folder the demo name stays relative to the current folder.
    if (!dataFolder.empty()) {
        SetAppDataFolder(dataFolder);
        mDemoFileName = DemoPathInDataFolder(mDemoFileName);
    }
    // The crash report goes where the rest of the program's files go.
    SetCrashFileFolder(GetAppDataFolder());

    if (!mCommandLineParsed)
        ParseCommandLine();
    // The screen-saver flag from the command line lifts the single-instance rule below.
    if (mScreenSaverMode)
        mOnlyOneInstance = false;
    // An empty working folder, as from a -changedir with no value, also keeps the current folder.
    if (!SkipChangeDir(mWorkingFolder) && !mWorkingFolder.empty()) {
        if (!Platform::SetCurrentFolder(mWorkingFolder))
            DebugPrintf("Cannot change to the working folder %s\r\n", mWorkingFolder.c_str());
    }

    // A pak interface that already exists is kept; only without one is a new one made.
    if (GetPakInterface() == nullptr)
        mPakInterface = std::make_unique<PakInterface>();
    GetPakInterface()->AddPakFile("main.pak");

    // One running copy per user: a later copy hands over to the first and ends.
    mNotifyMessage = WM_REGISTERED_FIRST;
    // For a later copy, OnAlreadyRunning notifies the first copy and exits when only one instance
    // is allowed; otherwise start-up goes on.
    mInstanceLock = std::make_unique<SingleInstance>(mProductName);
    if (!mInstanceLock->IsFirst())
        OnAlreadyRunning();

    // The same tick value seeds both SeedRandom and std::srand and is kept in mRandomSeed.
    mRandomSeed = int32_t(TickCount());
    SeedRandom(uint32_t(mRandomSeed));
    std::srand(uint32_t(mRandomSeed));
    if (mDemoPlaying) {
        // The replay takes the recorded seed.
        std::string error;
        // A demo file that cannot be read ends the process with the reader's error.
        if (!ReadDemoFile(error)) {
            mDemoPlaying = false;
            ShowFatalError(error);
            ExitProcess(kFatalExitStatus);
        }
    }
    mDemo->mHeldUntilStart = false;

    // The hidden window is made before the main one; the music interface is bound to it.
    mInvisibleWindow = Window::CreateHidden();
    OnBeforeWindow();
    // Until a display exists, the widgets use the application's own size for both rects.
    mWidgetManager->SetScreenRects(Rect(0, 0, mWidth, mHeight), Rect(0, 0, mWidth, mHeight));

    std::string videoError;
    if (Window::InitVideo(videoError)) {
        const ScreenArea work = Window::WorkArea();
        // Example: a 1024×768 window on a work area 1024 wide or less cannot fit, so full screen
        // is forced; on a 1280×1024 work area it stays windowed.
        if (mWindowed && (mWidth >= work.width || mHeight >= work.height)) {
            mWindowed = false;
            mForcedFullScreen = true;
        }
    }
    CreateMainWindow();
    if (mDemoPlaying)
        mDemo->ReadVideoRecordAtStart();

    // A sound manager set beforehand is kept; with mNoSound the new one gets no window.
    if (mSoundManager == nullptr) {
        AdoptView(mOwnedSoundManager, mSoundManager);
        mOwnedSoundManager = std::make_unique<DSoundManager>(mNoSound ? nullptr : mMainWindow.get(), mUseFmod);
        mSoundManager = mOwnedSoundManager.get();
    }
    SetSfxVolume(mSfxVolume);
    // Unlike the sound manager, the music interface is always made anew here.
    AdoptView(mOwnedMusicInterface, mMusicInterface);
    mOwnedMusicInterface.reset(CreateMusicInterface(mInvisibleWindow.get()));
    mMusicInterface = mOwnedMusicInterface.get();
    SetMusicVolume(mMusicVolume);

    if (mScreenSaverMode) {
        // Kind 11 hides the cursor.
        mCursorKind = 11;
        ApplyCursor();
        // The program is the screen saver now: the desktop's own must not start over it.
        GetScreenSaverSystem().AllowDesktopSaver(false);
    }
    OnInitDone();
    // mInitialized lets WM_PAINT present.
    mInitialized = true;
}

void ZorvaAppBase::Run()
{
    // Nothing runs after a shutdown during Initialize.
    if (mShutdown)
        return;
    if (!mCursorThreadRunning) {
        mCursorThreadRunning = true;
        // The main thread is raised together with the cursor thread.
        SetCurrentThreadPriority(ThreadPriority::AboveNormal);
        mCursorThread = StartThread(ThreadPriority::AboveNormal, [this] { CursorThreadProc(); });
    }
    if (mAutoStartLoadingThread)
        StartLoadingThread();
    if (mMainWindow != nullptr)
        mMainWindow->Show(true);

    const uint32_t start = TickCount();
    mRunning = true;
    // Idle time and the timer count from the start of the run.
    mLastInputTime = start;
    mLastTimerTick = start;

    RunMainLoop();

    // Widgets still queued for deletion are deleted here whatever their loop depth, before the
    // wait for the loader.
    for (SafeDelete& entry : mSafeDeletes)
        delete entry.widget;
    mSafeDeletes.clear();
    mRunning = false;
    WaitForLoadingThread();

    DebugPrintf("Seconds       = %g\r\n", double(uint32_t(TickCount() - start)) * 0.001);
    DebugPrintf("Sleep Count   = %d\r\n", mSleepCount);
    DebugPrintf("Update Count  = %d\r\n", mUpdateCount);
    DebugPrintf("Draw Count    = %d\r\n", int(mDrawCount));
    DebugPrintf("Draw Time     = %d\r\n", mDrawTime);
    DebugPrintf("Screen Blt    = %d\r\n", mPresentTime);
    // Example: 600 draws in 4000 ms of drawing and presenting report 150; with no time spent the
    // line is left out.
    if (mDrawTime + mPresentTime > 0)
        DebugPrintf("Avg FPS       = %d\r\n", int(mDrawCount) * 1000 / (mDrawTime + mPresentTime));

    OnRunEnd();
    SaveSettings();
}

void ZorvaAppBase::Shutdown()
{
    // From another thread only the request is noted; StepStateMachine and RunFrameTiming carry it
    // out on the main thread. Before Initialize the id is empty, so any thread runs it directly.
    if (mMainThreadId != std::thread::id() && std::this_thread::get_id() != mMainThreadId) {
        mShutdownRequested = true;
        return;
    }
    if (mShutdown)
        return;
    // Nested loops return when they see this flag; the main loop clears it on each round.
    mLeaveNestedLoops = true;
    mShutdown = true;
    OnShutdown();
    // A replay puts back the volumes kept in mSavedMusicVolume and mSavedSfxVolume.
    if (mDemoPlaying) {
        SetMusicVolume(mSavedMusicVolume);
        SetSfxVolume(mSavedSfxVolume);
    }
    WakeCursorThread(false);
    if (mCursorThread.joinable())
        mCursorThread.join();
    if (mMusicInterface != nullptr)
        mMusicInterface->StopAllMusic();
    if (mMainWindow != nullptr)
        mMainWindow->Hide();
    // Saved only once LoadSettings has run, so a shutdown before that does not write defaults over
    // the stored values.
    if (mSettingsLoaded)
        SaveSettings();
}

bool ZorvaAppBase::OnAlreadyRunning()
{
    if (!mOnlyOneInstance)
        return false;
    // With a notify message set (Initialize sets it first), the first copy is told and this one
    // exits with status 0; true means only one instance is allowed but none was notified.
    if (mNotifyMessage != 0) {
        if (mInstanceLock != nullptr)
            mInstanceLock->NotifyFirst();
        ExitProcess(0);
    }
    return true;
}

double ZorvaAppBase::GetLoadingProgress()
{
    if (mLoaded)
        return 1.0;
    if (!mLoadingThreadStarted)
        return 0.0;
    // Read once, so the zero check and the division use the same total. Example: 30 of 120 gives
    // 0.25, and counts past the total are capped at 1.
    const int32_t total = mLoadingTotal;
    if (total == 0)
        return 0.0;
    return std::min(1.0, double(mLoadingDone) / double(total));
}

void ZorvaAppBase::WaitForLoadingThread()
{
    // Polls every 20 ms until the thread reports done, then joins; without a started thread it
    // returns at once.
    while (mLoadingThreadStarted && !mLoadingThreadDone)
        Sleep(20);
    if (mLoadingThread.joinable())
        mLoadingThread.join();
}

void ZorvaAppBase::HideAndSilence()
{
    // Only the music is silenced; sound effects keep their volume.
    SetMusicVolume(0.0);
    if (mMainWindow != nullptr)
        mMainWindow->Hide();
    mHidden = true;
    ApplyCursor();
}

void ZorvaAppBase::BeginModalPopup()
{
    // Set only in full screen with a display; while it is set, MainWindowProc queues no input.
    if (!mWindowedNow && mDisplay != nullptr)
        mInSystemPopup = true;
}

void ZorvaAppBase::EndModalPopup()
{
    if (!mWindowedNow)
        mInSystemPopup = false;
    // The time spent in the popup is not owed to the update clock.
    mFrameTimer->ForgetPendingTime();
    ClearKeysDown();
    if (mWidgetManager->mAllButtons != 0) {
        mWidgetManager->ReleasePressedWidget();
        if (mMainWindow != nullptr)
            mMainWindow->CaptureMouse(false);
    }
}

int ZorvaAppBase::ShowMessageBox(const std::string& text, const std::string& caption, uint32_t flags)
{
    // In screen-saver mode message boxes go to the log and answer IDOK.
    if (mScreenSaverMode) {
        LogScreenSaverError(text);
        return IDOK;
    }
    BeginModalPopup();
    // The texts are code page 1252, converted to UTF-8 for the platform; the box is parented to
    // the main window when there is one.
    const MessageBoxResult result = Platform::ShowMessageBox(
        MakeRequest(CodePage1252ToUtf8(caption), CodePage1252ToUtf8(text), flags),
        mMainWindow != nullptr ? mMainWindow->Handle() : nullptr);
    EndModalPopup();
    return MessageBoxAnswer(result);
}

int ZorvaAppBase::ShowMessageBoxW(const WideString& text, const WideString& caption, uint32_t flags)
{
    if (mScreenSaverMode) {
        LogScreenSaverError(WideToString(text));
        return IDOK;
    }
    BeginModalPopup();
    const MessageBoxResult result = Platform::ShowMessageBox(MakeRequest(WideToUtf8(caption), WideToUtf8(text), flags),
                                                             mMainWindow != nullptr ? mMainWindow->Handle() : nullptr);
    EndModalPopup();
    return MessageBoxAnswer(result);
}

void ZorvaAppBase::ShowFatalError(const std::string& text)
{
    ShowFatalErrorW(StringToWide(text));
}

void ZorvaAppBase::ShowFatalErrorW(const WideString& text)
{
    if (mScreenSaverMode) {
        LogScreenSaverError(WideToString(text));
        return;
    }
    BeginModalPopup();
    // After shutdown nothing is shown, but the popup is still begun and ended.
    if (!mShutdown) {
        const std::string caption = CodePage1252ToUtf8(GetString("FATAL_ERROR", "FATAL ERROR"));
        Platform::ShowMessageBox(MakeRequest(caption, WideToUtf8(text), MB_OK | MB_ICONERROR),
                                 mMainWindow != nullptr ? mMainWindow->Handle() : nullptr);
    }
    EndModalPopup();
}

void ZorvaAppBase::ShowResourceError(bool exit)
{
    ShowFatalError(mResourceManager->GetErrorText());
    if (exit)
        ExitProcess(kFatalExitStatus);
}

void ZorvaAppBase::LoadResourceManifest()
{
    // A manifest that fails to parse is shown and ends the process.
    if (!mResourceManager->ParseResourcesFile("properties\\resources.xml"))
        ShowResourceError(true);
}

void ZorvaAppBase::OnDialogButtonPress(int dialogId, int buttonId)
{
    // Maps the dialog's two stock buttons to application button ids: for dialog 5, button 1000
    // gives 2005 and 1001 gives 3005; other buttons are ignored.
    if (buttonId == 1000)
        OnButtonPress(dialogId + 2000);
    else if (buttonId == 1001)
        OnButtonPress(dialogId + 3000);
}

void ZorvaAppBase::OnDialogButtonRelease(int dialogId, int buttonId)
{
    if (buttonId == 1000)
        OnButtonRelease(dialogId + 2000);
    else if (buttonId == 1001)
        OnButtonRelease(dialogId + 3000);
}

void ZorvaAppBase::CopyToClipboard(const std::string& text)
{
    // A replay neither writes nor reads the real clipboard.
    if (mDemoPlaying)
        return;
    Platform::GetClipboard().SetText(text);
}

std::string ZorvaAppBase::GetClipboardText()
{
    std::string text;
    if (!mDemoPlaying)
        text = Platform::GetClipboard().GetText();
    SyncString(text); // a replay gets the text of its recording
    return text;
}

// ---------------------------------------------------------------------------------------
// Command line

std::string ZorvaAppBase::DemoPathInDataFolder(const std::string& name)
{
    // Absolute means a leading '/', a colon second (a drive letter) or a backslash third. Example:
    // '/tmp/a.dmo' is kept, and 'demo.dmo' gets the data folder in front.
    const bool absolute = (name.size() >= 1 && name[0] == '/') || (name.size() >= 2 && name[1] == ':')
                          || (name.size() >= 3 && name[2] == '\\');
    return absolute ? name : GetAppDataFolder() + name;
}

void ZorvaAppBase::ParseCommandLine()
{
    // The arguments after the program name, quoted where they hold a blank.
    std::string text;
    for (const std::string& argument : mArguments) {
        if (!text.empty())
            text += ' ';
        // Empty arguments become "" so they survive as tokens. Example: the arguments
        // -changedir=C:\My Games and -play become "-changedir=C:\My Games" -play.
        if (argument.empty() || argument.find(' ') != std::string::npos)
            text += '"' + argument + '"';
        else
            text += argument;
    }
    if (!text.empty())
        ParseCommandLineTokens(text);
    mCommandLineParsed = true;
}

void ZorvaAppBase::ParseCommandLineTokens(const std::string& text)
{
    // A token ends at a closing quote, an unquoted blank or the end of the text; '=' switches from
    // name to value, and a later '=' is dropped. Tokens with no name are skipped, so "" and double
    // blanks add nothing.
    bool quoted = false;
    bool inValue = false;
    std::string name, value;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        bool end = false;
        if (c == '"') {
            quoted = !quoted;
            end = !quoted;
        } else if (c == ' ' && !quoted) {
            end = true;
        } else if (c == '=') {
            inValue = true;
        } else {
            (inValue ? value : name) += c;
        }
        // The last character is added before the token ends, so a final unquoted name is not lost.
        if (i + 1 == text.size())
            end = true;
        if (end && !name.empty()) {
            HandleCommandLineArgument(name, value);
            name.clear();
            value.clear();
            inValue = false;
        }
    }
}

void ZorvaAppBase::HandleCommandLineArgument(const std::string& name, const std::string& value)
{
    // -play and -record exclude each other; the later one on the line wins.
    if (name == "-screensaver") {
        mScreenSaverMode = true;
    } else if (name == "-changedir") {
        mWorkingFolder = value;
    } else if (name == "-play") {
        mDemoPlaying = true;
        mDemoRecording = false;
    } else if (name == "-record") {
        mDemoRecording = true;
        mDemoPlaying = false;
    } else if (name == "-recnum" || name == "-playnum") {
        // Numbered demos live in the data folder, where they are written.
        const std::string prefix = DemoPathInDataFolder(mDemoPrefix);
        const int count = std::atoi(value.c_str());
        if (name == "-recnum") {
            // The count, or 5 when it is missing or not positive, goes to ManageDemoFiles, and
            // recording goes to the number after the one it returns: a return of 3 gives the
            // prefix plus '4.dmo'.
            const int n = ManageDemoFiles(prefix, count > 0 ? count : 5, true);
            mDemoFileName = prefix + FormatString("%d.dmo", n + 1);
            mDemoRecording = true;
            mDemoPlaying = false;
        } else {
            // With -playnum 2, k is 1, and a return of 7 gives '6.dmo'; a count of 1 or less gives
            // k = 0.
            const int k = std::max(count - 1, 0);
            const int n = ManageDemoFiles(prefix, k, false);
            mDemoFileName = prefix + FormatString("%d.dmo", n - k);
            mDemoPlaying = true;
            mDemoRecording = false;
        }
    } else if (name == "-demofile") {
        mDemoFileName = DemoPathInDataFolder(value);
    } else {
        // Any other name is fatal.
        ShowFatalError(GetString("INVALID_COMMANDLINE_PARAM", "Invalid command line parameter: ") + name);
        ExitProcess(kFatalExitStatus);
    }
}

// ---------------------------------------------------------------------------------------
// Loading and cursor threads

void ZorvaAppBase::StartLoadingThread()
{
    if (mLoadingThreadStarted)
        return;
    mLoadingInProgress = true;
    // The main thread drops to lowest priority while the loader runs at normal priority.
    SetCurrentThreadPriority(ThreadPriority::Lowest);
    // Set before the thread exists, so GetLoadingProgress and WaitForLoadingThread already see it.
    mLoadingThreadStarted = true;
    mLoadingThread = StartThread(ThreadPriority::Normal, [this] { LoadingThreadProc(); });
}

void ZorvaAppBase::LoadingThreadProc()
{
    LoadResources();
    DebugPrintf("Resource Loading Time: %d\r\n", int(TickCount() - mTimeLoaded));
    // Marks only the thread's end; TryTickUpdate completes the loading on the main thread once it
    // sees this.
    mLoadingThreadDone = true;
}

void ZorvaAppBase::MoveCursorThreadMouse(int windowX, int windowY)
{
    // The cursor thread works in the display's coordinates (the window may show the
    // picture scaled).
    if (mDisplay != nullptr)
        mDisplay->WindowToClient(windowX, windowY);
    // The position is stored before the wake, so the woken thread reads the new value.
    mMouseClientX = windowX;
    mMouseClientY = windowY;
    WakeCursorThread(true);
}

void ZorvaAppBase::WakeCursorThread(bool moved)
{
    {
        // The flag is set under the mutex, so a thread between testing its predicate and waiting
        // cannot miss it; with moved false only mShutdown can wake it.
        std::lock_guard<std::mutex> lock(mCursorWakeMutex);
        if (moved)
            mCursorMoved = true;
    }
    mCursorWake.notify_all();
}

void ZorvaAppBase::CursorThreadProc()
{
    int32_t lastX = 0, lastY = 0;
    while (!mShutdown) {
        const int32_t x = mMouseClientX;
        const int32_t y = mMouseClientY;
        bool pending = false;
        DDInterface* display = mDisplay;
        if (display != nullptr) {
            // After the first draw the display's last drawn position is the reference; before any
            // draw it is the thread's own last position.
            if (mDrawCount != 0) {
                lastX = display->mCursorDrawnX;
                lastY = display->mCursorDrawnY;
            }
            if (x != lastX || y != lastY) {
                // The main loop has not presented for longer than a frame (or draws are
                // throttled while loading): the display moves the cursor at once. Otherwise
                // the next present draws it at the new place.
                if (uint32_t(TickCount() - mNextDrawTime) > uint32_t(display->mMsPerFrame + 5)) {
                    display->SetCursorPos(x, y);
                    lastX = x;
                    lastY = y;
                } else {
                    display->mCursorX = x;
                    display->mCursorY = y;
                    pending = true;
                }
            }
        }
        // A still mouse wakes nothing; a move left to the next present is looked at again
        // 10 ms later in case no present comes.
        std::unique_lock<std::mutex> lock(mCursorWakeMutex);
        // The predicate guards against spurious wake-ups, and mShutdown also ends the loop.
        const auto woken = [this] { return mCursorMoved || mShutdown; };
        if (pending)
            mCursorWake.wait_for(lock, std::chrono::milliseconds(10), woken);
        else
            mCursorWake.wait(lock, woken);
        // Cleared under the lock after waking, so a move notified after this point wakes the next
        // wait.
        mCursorMoved = false;
    }
    mCursorThreadRunning = false;
}

// ---------------------------------------------------------------------------------------
// Main loop

void ZorvaAppBase::RunMainLoop()
{
    while (!mShutdown) {
        // A request to leave nested loops has already ended the inner RunUntilUpdate; the outer
        // loop clears it and goes on unless shutting down.
        if (mLeaveNestedLoops)
            mLeaveNestedLoops = false;
        RunUntilUpdate();
    }
}

bool ZorvaAppBase::RunUntilUpdate()
{
    for (;;) {
        bool updated = false;
        // False when nested loops must be left; true after a step that ran at least one update.
        // Steps that only handled messages or drew go round again.
        if (!StepStateMachine(&updated))
            return false;
        if (updated)
            return true;
    }
}

bool ZorvaAppBase::StepStateMachine(bool* updated)
{
    if (updated != nullptr)
        *updated = false;
    // A shutdown asked for on another thread is carried out here, at once.
    if (mShutdownRequested && !mShutdown)
        Shutdown();
    if (mLeaveNestedLoops)
        return false;
    // While paused each step sleeps 100 ms and goes back to message handling, so the frame timer
    // never runs.
    if (mPaused) {
        mTimingState = FrameTimer::StepDone;
        Sleep(100);
    }
    if (mTimingState == FrameTimer::StepDone)
        mTimingState = FrameTimer::HandleMessages;
    // Counts nested steps; SafeDeleteWidget stores it, and ProcessSafeDeletes deletes only entries
    // from this depth or deeper.
    ++mLoopDepth;
    if (mTimingState == FrameTimer::HandleMessages) {
        // What the cursor thread drew on the visible surface is shown from here.
        if (mDisplay != nullptr)
            mDisplay->PresentIfFrontChanged();
        PumpWindowMessages();
        PlayDemoInput();
        // One deferred message per step; the timing phase begins only once the queue is empty.
        ProcessDeferredMessages(true);
        if (mDeferredMessages.empty())
            mTimingState = FrameTimer::Decide;
        // A replay dialog is drawn while the replay stands still for it.
        if (mPaused && mDemoDialogOpen)
            DrawIfNeeded();
    } else {
        const int32_t before = mUpdateCount;
        RunFrameTiming(true);
        // True when the step ran at least one TickUpdate, judged by the update count.
        if (updated != nullptr)
            *updated = mUpdateCount != before;
    }
    --mLoopDepth;
    return true;
}

namespace {
// The frame timer's work is the application's own (overridable) steps.
class TimerWork : public FrameTimer::Host {
public:
    // Adapts the frame timer's host calls to the application, with the demo rules for input and
    // fractions added.
    explicit TimerWork(ZorvaAppBase& app) : mApp(app) {}
    bool TryTickUpdate() override
    {
        // A replay hands over the input of the tick before each update.
        mApp.PlayDemoInput();
        if (!mApp.TryTickUpdate())
            return false;
        // While a demo records or replays, the frame-fraction step follows each update
        // tick, so what moves by it moves the same at any drawing pace.
        if (mApp.DemoActive())
            mApp.FractionalUpdate(1.0f);
        return true;
    }
    void FractionalUpdate(float fraction) override
    {
        // During a demo fractions are not applied here; TryTickUpdate applies a whole step after
        // each tick instead.
        if (!mApp.DemoActive())
            mApp.FractionalUpdate(fraction);
    }
    bool DrawIfNeeded() override { return mApp.DrawIfNeeded(); }
    void ProcessSafeDeletes() override { mApp.ProcessSafeDeletes(); }
    bool IsLoadingInProgress() override { return mApp.mLoadingInProgress; }

private:
    ZorvaAppBase& mApp;
};
} // namespace

bool ZorvaAppBase::RunFrameTiming(bool allowSleep)
{
    FrameTimer::Pacing pacing;
    // Copied at each step, so a changed setting takes effect on the next step.
    pacing.frameTime = mFrameTime;
    pacing.updateSpeed = mUpdateSpeed;
    pacing.refreshRate = mRefreshRate;
    pacing.vsyncUpdates = mVsyncUpdates;
    pacing.demoPlaying = mDemoPlaying;
    pacing.windowedNow = mWindowedNow;
    pacing.waitForVSync = mWaitForVSync;
    pacing.sleepPacedVSync = mSleepPacedVSync;
    pacing.presentsWaitForVBlank = mPresentsWaitForVBlank;

    if (mShutdownRequested)
        Shutdown();
    // When RunDemoFastForward handles the step, normal pacing is skipped.
    if (RunDemoFastForward())
        return true;
    // Paused, or with a speed that is zero, negative or NaN, only pending deletions run.
    if (mPaused || !(mUpdateSpeed > 0.0)) {
        ProcessSafeDeletes();
        return true;
    }
    pacing.loaded = mLoaded;
    TimerWork work(*this);
    return mFrameTimer->Step(pacing, allowSleep, work);
}

void ZorvaAppBase::AccumulateFrameTime()
{
    mFrameTimer->AccumulateFrameTime();
}

bool ZorvaAppBase::TryTickUpdate()
{
    // While idle-suspended no update runs, and the timer sees false.
    if (IsIdleSuspended())
        return false;
    if (mDemoPlaying) {
        // The update waits for the replay: for the recorded loading completion and for
        // the records of this tick.
        if (mLoadingThreadDone && !mLoaded && mDemo->mLoadingDone)
            CompleteLoading();
        // The replay's loading state must match the recording's: the update waits while loading is
        // done on one side only, or while the demo holds it.
        if (mLoaded != mDemo->mLoadingDone || mDemo->HoldsUpdate())
            return false;
    } else if (mLoadingThreadDone && !mLoaded) {
        // The record goes first: a replay completes the loading on it, and what the
        // completion reads (settings, files) follows it in the stream.
        if (mDemoRecording)
            mDemo->RecordLoadingDone();
        CompleteLoading();
    }
    TickUpdate();
    return true;
}

void ZorvaAppBase::TickUpdate()
{
    ++mUpdateCount;
    // A minimised application still counts updates and runs music and shared-image cleanup, but
    // its widgets do not update.
    if (!mMinimized)
        mWidgetManager->UpdateFrame();
    if (mMusicInterface != nullptr)
        mMusicInterface->Update();
    CleanSharedImages();
    // Every kDemoCheckTicks updates both sides exchange a state check.
    if (DemoActive() && mUpdateCount % kDemoCheckTicks == 0)
        CheckDemoState();
}

void ZorvaAppBase::CheckDemoState()
{
    const uint32_t own = DemoCheckValue();
    Buffer check;
    check.WriteInt32(int32_t(own));
    // The value goes through SyncBuffer and is read back to compare; only the first mismatch is
    // noted, since mDemoPartedAt then stays non-zero.
    SyncBuffer(check);
    check.RewindRead();
    const uint32_t recorded = uint32_t(check.ReadInt32());
    if (mDemoPlaying && recorded != own && mDemoPartedAt == 0) {
        mDemoPartedAt = mUpdateCount;
        DebugPrintf("The replay parts from its demo at update %d\r\n", int(mUpdateCount));
    }
}

void ZorvaAppBase::FractionalUpdate(float fraction)
{
    if (mVsyncUpdates && !mMinimized)
        mWidgetManager->UpdateFrameFraction(fraction);
}

bool ZorvaAppBase::DrawIfNeeded()
{
    // While surfaces are lost, drawing is replaced by a present attempt, which tries to recover
    // the display.
    if (mSurfacesLost) {
        PresentScreen(nullptr);
        mUpdatedSinceDraw = false;
        mLastDrawSkipped = true;
        return false;
    }

    PrepareDebugOverlays();
    const uint32_t now = TickCount();
    // At most once a second.
    if (mScreenSaver->IdleCheckDue(now))
        CheckScreenSaverIdle(now);
    if (IsIdleSuspended()) {
        mLastDrawSkipped = true;
        mUpdatedSinceDraw = false;
        return false;
    }
    mDrawingScreen = true;
    const bool drew = mWidgetManager->DrawScreen();
    mDrawingScreen = false;

    // A frame goes out when something was drawn, the cursor changed or a second passed,
    // and not before the earliest time of the next present.
    const bool due = drew || uint32_t(now - mLastPresentTime) >= 1000 || mCursorChanged;
    // The signed difference holds back an early present across tick wraparound: now 1000 with
    // mNextDrawTime 1050 gives -50, so the frame waits.
    if (!due || int32_t(now - mNextDrawTime) < 0) {
        mLastDrawSkipped = true;
        mUpdatedSinceDraw = false;
        return false;
    }

    ++mDrawCount;
    mLastDrawSkipped = false;
    mDrawTime += int32_t(TickCount() - now);
    PlaceDebugOverlays();

    // Example: 16 ms per frame and 10 ms since the last present gives a 6 ms sleep.
    if (mWaitForVSync && mWindowedNow && mSleepPacedVSync && mDisplay != nullptr) {
        const uint32_t since = TickCount() - mLastPresentTime;
        if (since < uint32_t(mDisplay->mMsPerFrame))
            Sleep(uint32_t(mDisplay->mMsPerFrame) - since);
    }

    mLastPresentTime = TickCount();
    PresentScreen(nullptr);
    AccumulateFrameTime();
    const uint32_t t = TickCount();
    mPresentTime += int32_t(t - mLastPresentTime);

    if (mLoadingThreadStarted && !mLoadingThreadDone) {
        // While loading, presents are at least 50 ms apart.
        const uint32_t d = std::max<uint32_t>(t - now, 15);
        uint32_t next = mNextDrawTime + d + 35;
        if (int32_t(t - next) >= 0)
            next = t;
        mNextDrawTime = next;
    } else {
        mNextDrawTime = t;
    }
    mUpdatedSinceDraw = false;
    mCursorChanged = false;
    return true;
}

void ZorvaAppBase::PresentScreen(const Rect* rect)
{
    // Nothing is presented from inside DrawScreen, after shutdown, without a display or while
    // suspended.
    if (mDrawingScreen || mShutdown || mDisplay == nullptr || IsIdleSuspended())
        return;
    if (mDisplay->Redraw(rect)) {
        if (mSurfacesLost) {
            mSurfacesLost = false;
            mLastRecoveryTime = 0;
        }
        UpdatePresentationRects();
        return;
    }

    mSurfacesLost = true;
    const uint32_t t = TickCount();
    const bool windowMinimized = mMainWindow != nullptr && mMainWindow->IsMinimized();
    // Recovery is tried at once when active; when inactive, only in a window and at most once a
    // second. A minimised window waits.
    const bool mayTry = mActive || (uint32_t(t - mLastRecoveryTime) > 1000 && mWindowedNow);
    if (!mayTry || windowMinimized || mMinimized)
        return;
    mLastRecoveryTime = t;
    mWidgetManager->mImage = nullptr;

    const ScreenArea work = Window::WorkArea();
    // A window that no longer fits forces full screen, unless full screen had already fallen back
    // to a window, in which case it is fatal.
    if (mWindowed && (mWidth >= work.width || mHeight >= work.height)) {
        if (mFellBackToWindowed) {
            ShowFatalError(GetString("PLEASE_SET_COLOR_DEPTH", "Please set your desktop color depth to 16 bit."));
            Shutdown();
        } else {
            mForcedFullScreen = true;
            SwitchScreenModeWindowed(false);
        }
        return;
    }

    const int result = InitDisplay();
    // Here a colour-depth failure switches modes only while active; otherwise the next present
    // tries again.
    if (mWindowed && result == kResultInvalidColorDepth) {
        if (mActive) {
            SwitchScreenModeWindowed(false);
            mForcedFullScreen = true;
        }
        return;
    }
    if (result == kResult3DFail) {
        Set3DAcceleration(false, true);
        return;
    }
    // Other failures leave mSurfacesLost set, so the next present tries again.
    if (result != kResultOk)
        return;
    ReInitImages();
    mWidgetManager->mImage = mDisplay->GetScreenImage();
    mWidgetManager->MarkAllDirty();
}

void ZorvaAppBase::UpdatePresentationRects()
{
    // A full-screen desktop window reaches its final size some time after it was made.
    const Rect where = mDisplay->WindowPresentationRect();
    // Empty rects are ignored, and an unchanged rect causes no update.
    if (where.mWidth > 0 && where.mHeight > 0 && !(where == mWidgetManager->mWindowRect))
        mWidgetManager->SetScreenRects(mScreenRect, where);
}

void ZorvaAppBase::SafeDeleteWidget(Widget* widget)
{
    // Example: an entry made at depth 2 is deleted by a ProcessSafeDeletes pass at depth 2 or 1,
    // not by one at depth 3.
    mSafeDeletes.push_back({mLoopDepth, widget});
}

void ZorvaAppBase::ProcessSafeDeletes()
{
    for (auto it = mSafeDeletes.begin(); it != mSafeDeletes.end();) {
        if (it->loopDepth >= mLoopDepth) {
            Widget* widget = it->widget;
            it = mSafeDeletes.erase(it);
            delete widget;
        } else {
            ++it;
        }
    }
}

// ---------------------------------------------------------------------------------------
// Windows, screen modes and cursors

Platform::WindowId ZorvaAppBase::MainWindowId() const
{
    return mMainWindow != nullptr ? mMainWindow->Id() : 0;
}

bool ZorvaAppBase::IsOwnWindow(Platform::WindowId window) const
{
    // Id 0 never counts as an own window.
    return window != 0
           && ((mMainWindow != nullptr && window == mMainWindow->Id())
               || (mInvisibleWindow != nullptr && window == mInvisibleWindow->Id()));
}

void ZorvaAppBase::CreateMainWindow()
{
    mScreenModes->CreateMainWindow();
    // A remade window in screen-saver mode gets a WM_CREATE through the filter, which takes the
    // mouse's start only once.
    if (mScreenSaverMode && mMainWindow != nullptr) {
        intptr_t result = 0;
        ScreenSaverFilter(0, 0, mMainWindow->Id(), WM_CREATE, result);
    }
}

int ZorvaAppBase::InitDisplay()
{
    return mScreenModes->InitDisplay();
}

void ZorvaAppBase::Set3DAcceleration(bool on, bool reinit)
{
    mScreenModes->Set3DAcceleration(on, reinit);
}

DisplaySettings ZorvaAppBase::GetDisplaySettings()
{
    DisplaySettings settings;
    // Live values come from RefreshLiveSettings; the rest, including two properties read on each
    // call, are set only here.
    RefreshLiveSettings(settings);
    settings.mColorDepth = mColorDepth;
    settings.mMinVideoMemory3D = mMinVideoMemory3D;
    settings.mRecVideoMemory3D = mRecVideoMemory3D;
    settings.mWindowedAspect = mWindowedAspect;
    settings.mWindowedAspectCorrection = mWindowedAspectCorrection;
    settings.mStretchToDisplay = mStretchToDisplay;
    settings.mAltVideoInit = GetBoolean("alt_video_init", false);
    settings.mScreenStretch = GetBoolean("screen_stretch", false);
    return settings;
}

void ZorvaAppBase::RefreshLiveSettings(DisplaySettings& settings)
{
    settings.mWidth = mWidth;
    settings.mHeight = mHeight;
    settings.mWaitForVSync = mWaitForVSync;
    settings.mSleepPacedVSync = mSleepPacedVSync;
    settings.mInSystemPopup = mInSystemPopup;
    settings.mAllowPageFlip = mAllowPageFlip;
    settings.mTest3D = mTest3D;
    settings.mAutoEnable3D = mAutoEnable3D;
}

bool ZorvaAppBase::Is3DAccelerated()
{
    return mDisplay != nullptr && mDisplay->mIs3D;
}

NativeDisplay* ZorvaAppBase::GetNativeDisplay()
{
    // Before a display exists, the base host answers.
    return mDisplay != nullptr ? mDisplay : ImageHost::GetNativeDisplay();
}

void ZorvaAppBase::RemoveImageFromDisplay(MemoryImage* image)
{
    if (mDisplay != nullptr)
        mDisplay->RemoveImageTextures(image);
}

bool ZorvaAppBase::ReadBackTextures(MemoryImage* image, uint32_t* pixels)
{
    return mDisplay != nullptr && mDisplay->mD3DInterface->ReadBackTexture(image, pixels);
}

bool ZorvaAppBase::IsDisplay3DTarget(const Image* image)
{
    auto* surfaceImage = dynamic_cast<const DDImage*>(image);
    return surfaceImage != nullptr && surfaceImage->Is3DTarget();
}

CriticalSection& ZorvaAppBase::GetDisplayLock()
{
    // Before a display exists the base host's lock is used, afterwards the display's own section.
    return mDisplay != nullptr ? mDisplay->mCritSect : ImageHost::GetDisplayLock();
}

void ZorvaAppBase::SwitchScreenMode(bool wantWindowed, bool want3D, bool force)
{
    mScreenModes->SwitchScreenMode(wantWindowed, want3D, force);
}

void ZorvaAppBase::SwitchScreenModeWindowed(bool windowed)
{
    // Keeps the current 3D state and does not force a remake; ReapplyScreenMode forces one in the
    // current mode.
    SwitchScreenMode(windowed, Is3DAccelerated(), false);
}

void ZorvaAppBase::ReapplyScreenMode()
{
    SwitchScreenMode(mWindowed, Is3DAccelerated(), true);
}

void ZorvaAppBase::SetSeparateDrawSurface(bool on)
{
    mScreenModes->SetSeparateDrawSurface(on);
}

void ZorvaAppBase::SetCursor(int kind)
{
    mCursorKind = kind;
    ApplyCursor();
}

void ZorvaAppBase::ApplyCursor()
{
    // Without a display nothing changes.
    if (mDisplay == nullptr)
        return;
    // A screen saver swallows the first mouse moves, which would mark the mouse as in the
    // window: its cursor applies wherever the mouse is.
    const bool mouseInWindow = mMouseInWindow || mScreenSaverMode;
    // Hidden, or with the mouse outside the window, the arrow shows; otherwise the kind's shape.
    mCursors.Apply(mHidden || !mouseInWindow ? CursorShape::Arrow : ShapeOfKind(mCursorKind));
    // A true result makes the next frame go out even if nothing else was drawn.
    if (mDisplay->SetCursorImage(nullptr))
        mCursorChanged = true;
}

intptr_t ZorvaAppBase::BringToFront(uintptr_t wParam, intptr_t)
{
    // A nonzero wParam is returned as it is, without touching the window; the notification from
    // PumpWindowMessages carries 0.
    if (wParam != 0)
        return intptr_t(wParam);
    if (mMainWindow == nullptr)
        return 0;
    if (mMainWindow->IsMinimized())
        mMainWindow->Restore();
    mMainWindow->Raise();
    return 1;
}

// ---------------------------------------------------------------------------------------
// Sound and music

MusicInterface* ZorvaAppBase::CreateMusicInterface(Platform::Window*)
{
    // With mNoSound the base MusicInterface is made; otherwise FMod or Bass, bound to the hidden
    // window.
    if (mNoSound)
        return new MusicInterface();
    if (mUseFmod)
        return new FModMusicInterface(mInvisibleWindow.get());
    return new BassMusicInterface(mInvisibleWindow.get());
}

namespace {
// Plays a new instance of the sound once, forgotten at once (the manager reclaims it);
// setup adjusts the instance first. Nothing happens without a manager or an instance.
template <typename Setup>
void PlayOnce(SoundManager* manager, int soundId, Setup setup)
{
    if (manager == nullptr)
        return;
    if (SoundInstance* instance = manager->GetSoundInstance(soundId)) {
        setup(instance);
        instance->Play(false, true);
    }
}
} // namespace

void ZorvaAppBase::PlaySample(int soundId)
{
    PlayOnce(mSoundManager, soundId, [](SoundInstance*) {});
}

void ZorvaAppBase::PlaySampleVolume(int soundId, double volume)
{
    PlayOnce(mSoundManager, soundId, [volume](SoundInstance* instance) { instance->SetVolume(volume); });
}

void ZorvaAppBase::PlaySamplePan(int soundId, int pan)
{
    PlayOnce(mSoundManager, soundId, [pan](SoundInstance* instance) { instance->SetPan(pan); });
}

void ZorvaAppBase::SetMusicVolume(double volume)
{
    // The wish is kept while muted, so unmuting restores it; any mute count above zero plays at 0.
    mMusicVolume = volume;
    if (mMusicInterface != nullptr)
        mMusicInterface->SetVolume(mMuteCount > 0 ? 0.0 : volume);
}

void ZorvaAppBase::SetSfxVolume(double volume)
{
    mSfxVolume = volume;
    if (mSoundManager != nullptr)
        mSoundManager->SetMasterVolume(mMuteCount > 0 ? 0.0 : volume);
}

void ZorvaAppBase::Mute(bool automatic)
{
    // Counted: two Mutes need two Unmutes. Automatic ones from focus loss are also counted apart,
    // so SaveSettings stores only the user's mutes.
    ++mMuteCount;
    if (automatic)
        ++mAutoMuteCount;
    SetMusicVolume(mMusicVolume);
    SetSfxVolume(mSfxVolume);
}

void ZorvaAppBase::Unmute(bool automatic)
{
    // An Unmute at zero changes no count; the volumes are reapplied either way.
    if (mMuteCount > 0) {
        --mMuteCount;
        if (automatic)
            --mAutoMuteCount;
    }
    SetMusicVolume(mMusicVolume);
    SetSfxVolume(mSfxVolume);
}

// ---------------------------------------------------------------------------------------
// Window procedure and input queue

void ZorvaAppBase::PumpWindowMessages()
{
    // Notices of a second copy are looked for a few times a second, not at every step.
    const uint32_t now = TickCount();
    // Polled at least 50 ms apart; a request from another copy becomes the notify message for the
    // main window, answered by BringToFront.
    if (mInstanceLock != nullptr && mMainWindow != nullptr && uint32_t(now - mLastInstancePoll) >= 50) {
        mLastInstancePoll = now;
        if (mInstanceLock->PollBringToFront())
            mEvents.PostMessage({mMainWindow->Id(), mNotifyMessage, 0, 0});
    }
    WindowMessage message;
    // Draining stops once shutdown starts.
    while (!mShutdown && mEvents.PeekMessage(message))
        MainWindowProc(message.window, message.message, message.wParam, message.lParam);
}

void ZorvaAppBase::DefaultWindowProc(Platform::WindowId window, uint32_t message, uintptr_t wParam, intptr_t)
{
    // Alt+F4 closes the window.
    if (message == WM_SYSKEYDOWN && wParam == uintptr_t(VK_F4))
        mEvents.PostMessage({window, WM_CLOSE, 0, 0});
}

intptr_t ZorvaAppBase::MainWindowProc(Platform::WindowId window, uint32_t message, uintptr_t wParam,
                                      intptr_t lParam)
{
    // In screen-saver mode the filter sees every message first, those of other windows too.
    if (mScreenSaverMode) {
        intptr_t result = 0;
        if (ScreenSaverFilter(lParam, wParam, window, message, result))
            return result;
    }
    // Foreign windows get only default handling.
    if (!IsOwnWindow(window)) {
        DefaultWindowProc(window, message, wParam, lParam);
        return 0;
    }
    const bool isMain = window == MainWindowId();
    switch (message) {
    case WM_ENABLE:
        mWindowDisabled = wParam == 0;
        return 0;
    case WM_PAINT:
        // Paint presents only after initialisation, while running and not hidden.
        if (mInitialized && !mHidden && mRunning)
            PresentScreen(nullptr);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_QUERYOPEN:
        return IsRestoreAllowed() ? 1 : 0;
    case WM_ENDSESSION:
        Shutdown();
        return 0;
    case WM_SETCURSOR:
        if (!mHidden)
            ApplyCursor();
        return 1;
    case WM_SYSCOMMAND:
        // Only what the screen-saver logic needs: the desktop here sends no system
        // commands of its own, and passing one on does nothing.
        if ((wParam & SC_COMMAND_MASK) == SC_MONITORPOWER)
            mScreenSaver->NoteMonitorPower(TickCount());
        return 0;
    case WM_SYSCHAR:
        if (HandleSysChar(int(wParam)))
            return 0;
        DefaultWindowProc(window, message, wParam, lParam);
        return 0;
    default:
        break;
    }
    // The notify message is honoured only for the main window.
    if (message == mNotifyMessage && isMain)
        return BringToFront(0, 0);
    // Messages InputDispatcher does not take go straight to default handling.
    if (!InputDispatcher::IsQueuedMessage(message)) {
        DefaultWindowProc(window, message, wParam, lParam);
        return 0;
    }

    // During a replay, live activation does not change mActive.
    if (message == WM_ACTIVATEAPP && !mDemoPlaying && isMain)
        mActive = wParam != 0;
    // During a replay the cursor follows the recorded mouse, unless a replay dialog takes
    // the live input.
    if (message == WM_MOUSEMOVE && isMain && (!mDemoPlaying || mDemoDialogOpen))
        MoveCursorThreadMouse(LowWordSigned(lParam), HighWordSigned(lParam));
    // During a full-screen system popup nothing is queued.
    if (mInSystemPopup) {
        DefaultWindowProc(window, message, wParam, lParam);
        return 0;
    }

    // Key state, and keys the application takes before anything is queued.
    const bool press = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
    const bool release = message == WM_KEYUP || message == WM_SYSKEYUP;
    // Modifiers are tracked before the global-key check, so it sees the current Ctrl and Alt
    // state; a key it takes is not queued.
    if (press || release) {
        if (wParam == uintptr_t(VK_CONTROL))
            mCtrlDown = press;
        if (wParam == uintptr_t(VK_MENU))
            mAltDown = press;
        if (press && HandleGlobalKey(int(wParam), mCtrlDown, mAltDown))
            return 0;
    }
    if (mDemoPlaying && isMain && !mDemoDialogOpen) {
        // The replay's own keys; live input never reaches the widgets during a replay. An
        // open replay dialog takes the keys itself.
        if (message == WM_CHAR)
            HandleDemoReplayChar(int(wParam));
        else if (message == WM_KEYDOWN)
            OnDebugKey(int(wParam));
    }

    bool queue = true;
    if (!mDeferredMessages.empty()) {
        const uint32_t last = mDeferredMessages.back().message;
        // A queued close blocks everything after it; timers and display changes are collapsed so
        // only one of each waits.
        if (last == WM_CLOSE) {
            // Nothing is taken after a close; the close ends the application at its turn.
            queue = false;
        } else if (message == WM_TIMER && last == WM_TIMER) {
            DefaultWindowProc(window, message, wParam, lParam);
            return 0;
        } else if (message == WM_SYSCOLORCHANGE || message == WM_DISPLAYCHANGE) {
            for (const QueuedMessage& waiting : mDeferredMessages)
                if (waiting.message == WM_SYSCOLORCHANGE || waiting.message == WM_DISPLAYCHANGE)
                    queue = false;
        }
    }

    QueuedMessage record{window, message, wParam, lParam};
    // At sensitivity 1 moves pass as they are.
    if (queue && message == WM_MOUSEMOVE && mMouseSensitivity != 1.0f) {
        bool drop = false;
        ApplyMouseSensitivity(record, drop);
        queue = !drop;
    }
    if (queue)
        mDeferredMessages.push_back(record);

    switch (message) {
    case WM_SIZE:
        // Set for every size message, queued or not.
        mMinimizedNow = wParam == SIZE_MINIMIZED;
        break;
    case WM_SYSKEYDOWN:
        // Only Alt+F4 goes on to default handling, which posts the close.
        if (wParam != uintptr_t(VK_F4))
            return 0; // Alt and F10 open no system menu
        break;
    case WM_CLOSE:
        OnCloseRequest();
        return 0; // the queued close ends the application
    default:
        break;
    }
    DefaultWindowProc(window, message, wParam, lParam);
    return 0;
}

void ZorvaAppBase::ApplyMouseSensitivity(QueuedMessage& record, bool& drop)
{
    int x = LowWordSigned(record.lParam);
    int y = HighWordSigned(record.lParam);
    // The first move starts one pixel below its position, so it is never dropped as no move.
    if (!mSensitivityStarted) {
        mSensitivityStarted = true;
        mSensitivityLastX = x;
        mSensitivityLastY = y - 1;
    }
    if (mMouseInWindow) {
        // Example at sensitivity 0.5: a 1-pixel move gives 0.5, held as remainder, and the next
        // makes 1.0 and moves 1. int() truncates toward zero, so -0.5 stays as remainder too.
        const float fx = float(x - mSensitivityLastX) * mMouseSensitivity + mSensitivityRemainderX;
        const float fy = float(y - mSensitivityLastY) * mMouseSensitivity + mSensitivityRemainderY;
        const int moveX = int(fx);
        const int moveY = int(fy);
        mSensitivityRemainderX = fx - float(moveX);
        mSensitivityRemainderY = fy - float(moveY);
        x = mSensitivityLastX + moveX;
        y = mSensitivityLastY + moveY;
    }
    // A move that scales to nothing is dropped, its fraction kept.
    if (x == mSensitivityLastX && y == mSensitivityLastY) {
        drop = true;
        return;
    }
    // The system cursor follows; the message its move makes is dropped by the test above.
    if (mMainWindow != nullptr)
        mMainWindow->WarpMouse(x, y);
    mSensitivityLastX = x;
    mSensitivityLastY = y;
    // The queued move carries the scaled position.
    record.lParam = MakeLParam(x, y);
}

bool ZorvaAppBase::HandleSysChar(int character)
{
    // Alt with Enter or R is answered here and kept from default handling; other characters pass
    // on.
    return character == 13 || character == 'r' || character == 'R';
}

bool ZorvaAppBase::ProcessDeferredMessages(bool single)
{
    while (!mDeferredMessages.empty()) {
        const QueuedMessage m = mDeferredMessages.front();
        mDeferredMessages.pop_front();
        // A recording takes each message before dispatch, with whether it is for an own window and
        // for the main one; nothing is recorded once shutting down.
        if (mDemoRecording && !mShutdown)
            mDemo->RecordMessage(m, IsOwnWindow(m.window), m.window == MainWindowId());
        // During a replay live messages are not dispatched unless a replay dialog is open.
        if (!mDemoPlaying || mDemoDialogOpen)
            mInputDispatcher->Dispatch(m, m.window == MainWindowId());

        // A close for an own window ends the application, also during a replay.
        if (m.message == WM_CLOSE && IsOwnWindow(m.window)) {
            mCloseRequested = true;
            Shutdown();
        }
        if (single)
            break;
    }
    // True while messages still wait.
    return !mDeferredMessages.empty();
}

void ZorvaAppBase::SetActive()
{
    // Focus means active and not minimised; a call with an unchanged state does nothing.
    const bool focus = mActive && !mMinimized;
    if (focus == mHasFocus)
        return;
    mHasFocus = focus;
    if (focus) {
        if (mMuteOnLostFocus)
            Unmute(true);
        mWidgetManager->AppActivated();
        OnGotFocus();
    } else {
        if (mMuteOnLostFocus)
            Mute(true);
        mWidgetManager->AppDeactivated();
        OnLostFocus();
        if (mMainWindow != nullptr)
            mMainWindow->CaptureMouse(false);
        mWidgetManager->ReleasePressedWidget();
    }
}

void ZorvaAppBase::ClearKeysDown()
{
    for (bool& down : mWidgetManager->mKeyDown)
        down = false;
    mCtrlDown = false;
    mAltDown = false;
}

// ---------------------------------------------------------------------------------------
// Registry settings

void ZorvaAppBase::SetSettingsFile(const std::string& path)
{
    mRegistry->SetSettingsFile(path);
}

Platform::RegistryStore* ZorvaAppBase::GetRegistryStore()
{
    return mRegistry->GetRegistryStore();
}

bool ZorvaAppBase::RegistryLocation(const std::string& valueName, std::string& keyPath, std::string& name) const
{
    return mRegistry->RegistryLocation(valueName, keyPath, name);
}

Platform::RegistryStore* ZorvaAppBase::RegistryFor(const std::string& valueName, std::string& keyPath,
                                                   std::string& name)
{
    return mRegistry->RegistryFor(valueName, keyPath, name);
}

// Reads and writes pass through the demo: a recording keeps their answers, a replay
// gives the recorded answers without touching the settings.
bool ZorvaAppBase::RegistryWrite(const std::string& valueName, uint32_t type, const uint8_t* data, uint32_t size)
{
    return mDemo->SyncRegistryWrite([&] { return mRegistry->Write(valueName, type, data, size); });
}

bool ZorvaAppBase::RegistryWriteString(const std::string& valueName, const std::string& text)
{
    // Stored with a terminating zero: "abc" is four bytes.
    std::vector<uint8_t> bytes(text.begin(), text.end());
    bytes.push_back(0);
    return RegistryWrite(valueName, REG_SZ, bytes.data(), uint32_t(bytes.size()));
}

bool ZorvaAppBase::RegistryWriteInteger(const std::string& valueName, int value)
{
    const uint32_t v = uint32_t(value);
    // Little-endian: 0x01020304 is stored as 04 03 02 01.
    const uint8_t bytes[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    return RegistryWrite(valueName, REG_DWORD, bytes, 4);
}

bool ZorvaAppBase::RegistryWriteBoolean(const std::string& valueName, bool value)
{
    return RegistryWriteInteger(valueName, value ? 1 : 0);
}

bool ZorvaAppBase::RegistryRead(const std::string& valueName, uint32_t& type, uint8_t* data, uint32_t& size)
{
    return mDemo->SyncRegistryRead(type, data, size, [&](uint32_t& t, uint8_t* d, uint32_t& s) {
        return mRegistry->Read(valueName, t, d, s);
    });
}

bool ZorvaAppBase::StoredTestWrite(const std::string& valueName, uint32_t type, const uint8_t* data, uint32_t size)
{
    // Goes straight to the settings, past the demo.
    return mRegistry->Write(valueName, type, data, size);
}

bool ZorvaAppBase::StoredTestRead(const std::string& valueName, uint32_t& type, uint8_t* data, uint32_t& size)
{
    return mRegistry->Read(valueName, type, data, size);
}

bool ZorvaAppBase::RegistryReadInteger(const std::string& valueName, int& value)
{
    uint8_t bytes[4];
    uint32_t type = 0, size = 4;
    // Only a four-byte REG_DWORD counts; anything else leaves value untouched.
    if (!RegistryRead(valueName, type, bytes, size) || type != REG_DWORD || size != 4)
        return false;
    value = int(uint32_t(bytes[0]) | (uint32_t(bytes[1]) << 8) | (uint32_t(bytes[2]) << 16) | (uint32_t(bytes[3]) << 24));
    return true;
}

bool ZorvaAppBase::RegistryReadBoolean(const std::string& valueName, bool& value)
{
    int stored = 0;
    if (!RegistryReadInteger(valueName, stored))
        return false;
    value = stored != 0;
    return true;
}

void ZorvaAppBase::RegistryEraseValue(const std::string& valueName)
{
    mRegistry->EraseValue(valueName);
}

void ZorvaAppBase::LoadSettings()
{
    // Marked before the key check, so Shutdown saves settings even when no key is set.
    mSettingsLoaded = true;
    mRegistryKey = GetString("RegistryKey", mRegistryKey);
    if (mRegistryKey.empty())
        return;
    int value = 0;
    // Stored as percent: 75 gives 0.75.
    if (RegistryReadInteger("MusicVolume", value))
        mMusicVolume = value * 0.01;
    if (RegistryReadInteger("SfxVolume", value))
        mSfxVolume = value * 0.01;
    // The stored 0 or 1 becomes the mute count.
    if (RegistryReadInteger("Muted", value))
        mMuteCount = value;
    if (RegistryReadInteger("ScreenMode", value))
        mWindowed = value == 0;
    if (RegistryReadInteger("MouseSensitivity", value))
        mMouseSensitivity = float(value) * 0.01f;
    if (RegistryReadInteger("PreferredX", value))
        mPreferredX = value;
    if (RegistryReadInteger("PreferredY", value))
        mPreferredY = value;
    if (RegistryReadInteger("CustomCursors", value)) {
        mCustomCursors = value != 0;
        ApplyCursor();
    }
    bool flag = false;
    if (RegistryReadBoolean("WaitForVSync", flag))
        mWaitForVSync = flag;
    // Stays 1 while a run is under way; SaveSettings writes 0.
    if (!mScreenSaverMode)
        RegistryWriteInteger("InProgress", 1);
}

void ZorvaAppBase::SaveSettings()
{
    // int() truncates: a volume of 0.755 stores 75.
    RegistryWriteInteger("MusicVolume", int(mMusicVolume * 100));
    RegistryWriteInteger("SfxVolume", int(mSfxVolume * 100));
    // Example: one automatic mute and no user mute stores 0.
    RegistryWriteInteger("Muted", mMuteCount - mAutoMuteCount > 0 ? 1 : 0);
    RegistryWriteInteger("ScreenMode", mWindowed ? 0 : 1);
    RegistryWriteInteger("PreferredX", mPreferredX);
    RegistryWriteInteger("PreferredY", mPreferredY);
    RegistryWriteBoolean("CustomCursors", mCustomCursors);
    RegistryWriteInteger("InProgress", 0);
    RegistryWriteBoolean("WaitForVSync", mWaitForVSync);
    RegistryWriteInteger("MouseSensitivity", int(mMouseSensitivity * 100.0f));
}

// ---------------------------------------------------------------------------------------
// Property maps

bool ZorvaAppBase::GetBoolean(const std::string& id, bool defaultValue)
{
    // Every property access goes through mProperties.
    return mProperties->GetBoolean(id, defaultValue);
}

int ZorvaAppBase::GetInteger(const std::string& id, int defaultValue)
{
    return mProperties->GetInteger(id, defaultValue);
}

double ZorvaAppBase::GetDouble(const std::string& id, double defaultValue)
{
    return mProperties->GetDouble(id, defaultValue);
}

std::string ZorvaAppBase::GetString(const std::string& id, const std::string& defaultValue)
{
    return mProperties->GetString(id, defaultValue);
}

std::string ZorvaAppBase::GetStringById(const std::string& id)
{
    return GetString(id, "");
}

void ZorvaAppBase::SetString(const std::string& id, const WideString& value)
{
    mProperties->SetString(id, value);
}

void ZorvaAppBase::SetBoolean(const std::string& id, bool value)
{
    mProperties->SetBoolean(id, value);
}

void ZorvaAppBase::SetInteger(const std::string& id, int value)
{
    mProperties->SetInteger(id, value);
}

void ZorvaAppBase::SetDouble(const std::string& id, double value)
{
    mProperties->SetDouble(id, value);
}

void ZorvaAppBase::AddStringList(const std::string& id, const std::vector<std::string>& value)
{
    mProperties->AddStringList(id, value);
}

bool ZorvaAppBase::LoadProperties(const std::string& path, bool required, bool checkSignature)
{
    Buffer buffer;
    if (!ReadBufferFromFile(path, buffer)) {
        // A missing optional file counts as success.
        if (!required)
            return true;
        ShowFatalError(GetString("UNABLE_OPEN_PROPERTIES", "Unable to open properties file ") + path);
        return false;
    }
    if (checkSignature && !CheckSignature(buffer, path)) {
        ShowFatalError(GetString("PROPERTIES_SIG_FAILED", "Signature check failed on ") + path + "'");
        return false;
    }
    // The parser fills the maps through the application, whose setters a game may replace.
    PropertiesParser parser(this);
    if (!parser.ParseBuffer(buffer)) {
        ShowFatalError(parser.GetErrorText());
        return false;
    }
    return true;
}

} // namespace Zorva

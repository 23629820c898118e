#pragma once

#include "framework/files/Rect.h"
#include "framework/widgets/Widget.h"

#include <cstdint>
#include <vector>

namespace Zorva {

class Image;
class WidgetHost;

// One modal widget pushed on the manager's modal stack, with what it replaced.
struct ModalStackEntry {
    Widget* mWidget = nullptr;         // made modal by this entry
    Widget* mPreviousModal = nullptr;  // cleared when that widget leaves the tree
    Widget* mPreviousFocus = nullptr;  // cleared when that widget leaves the tree
    FlagsMod mPreviousBelowModalFlagsMod;
};

// An overlay queued by Widget::DeferDraw; done once the widget is cleared.
struct DeferredDraw {
    Widget* mWidget = nullptr;
    int32_t mPriority = 0;
};

// The root of the widget tree and the one way in for input, update ticks and drawing.
// It tracks the widget under the mouse, the widget holding the pressed buttons, the
// keyboard focus, the held keys and the modal widget, and turns raw input into calls in
// the local coordinates of the widget that gets them. Main thread only.
class WidgetManager : public WidgetContainer {
public:
    // Mouse button bits of the held-button masks.
    static constexpr int kLeftButton = 1;
    static constexpr int kRightButton = 2;
    static constexpr int kMiddleButton = 4;
    static constexpr int kKeyCount = 255; // virtual keys 0 to 254 are tracked
    static constexpr int32_t kNoPriority = 2147483647; // no deferred draw is queued

    WidgetHost* mApp; // the application; may be null
    Image* mImage = nullptr;     // what DrawScreen draws into (not owned)
    Graphics* mCurrentG = nullptr; // while DrawScreen runs
    std::vector<DeferredDraw> mDeferredDraws;
    int32_t mLowestPriority = kNoPriority; // of the queued deferred draws
    bool mHasFocus = true;       // the application has the focus
    Widget* mFocusWidget = nullptr;
    Widget* mPressedWidget = nullptr;
    Widget* mOverWidget = nullptr;
    Widget* mModalWidget = nullptr;
    FlagsMod mLostFocusFlagsMod;
    FlagsMod mBelowModalFlagsMod;
    FlagsMod mDefaultBelowModalFlagsMod{0, WIDGETFLAGS_ALLOW_MOUSE | WIDGETFLAGS_ALLOW_FOCUS};
    std::vector<ModalStackEntry> mModalStack; // last pushed at the end
    Rect mScreenRect;  // the logical screen in widget coordinates
    Rect mWindowRect;  // the client-area rectangle that window mouse positions refer to
    bool mMouseIn = false;
    int32_t mLastMouseX = 0; // logical screen coordinates
    int32_t mLastMouseY = 0;
    int32_t mPressedButtons = 0; // held buttons pressed on the pressed widget
    int32_t mAllButtons = 0;     // every held button
    bool mKeyDown[kKeyCount] = {};
    // Drawing that a later top-level widget covers (its GetOpaqueArea) is left out in
    // software drawing; the picture is the same either way.
    bool mLeaveOutCovered = true;
    int32_t mDefaultFlags = WIDGETFLAGS_UPDATE | WIDGETFLAGS_DRAW | WIDGETFLAGS_CLIP | WIDGETFLAGS_ALLOW_MOUSE
                            | WIDGETFLAGS_ALLOW_FOCUS;

    explicit WidgetManager(WidgetHost* app);
    ~WidgetManager() override = default;

    void ForgetWidget(Widget* widget) override;
    void SetFocus(Widget* widget) override;

    // Frame operations.
    void SetScreenRects(const Rect& screenRect, const Rect& windowRect);
    // Window client coordinates to logical screen coordinates. Left as they are while the
    // window rectangle is still empty.
    void MapMouseToScreen(int& x, int& y) const;
    // The other way: logical screen coordinates to window client coordinates (the window
    // point that maps back to the screen point where the picture is shown larger).
    void MapScreenToWindow(int& x, int& y) const;
    void GetModalFlags(ModalFlags& flags) const;
    // The last dirty, visible top-level widget that will draw an opaque area (GetOpaqueArea,
    // asked with the context the widget will draw with), with that area in pixels of
    // mImage; null when none does.
    Widget* FindCoverer(ModalFlags flags, Rect& covered);
    bool UpdateFrame();
    bool UpdateFrameFraction(float fraction);
    // Draws the dirty top-level widgets and then every queued overlay; true when any
    // top-level widget was drawn.
    bool DrawScreen();
    // Draws the queued overlays of priority below the limit, lowest priority first and
    // equal priorities in queue order.
    void DrawDeferredWidgets(int32_t limit);
    void QueueDeferredDraw(Widget* widget, int32_t priority);

    // Input, in logical screen coordinates; each answers true.
    bool MouseMove(int x, int y);
    bool MouseDown(int x, int y, int clickCode);
    bool MouseUp(int x, int y, int clickCode);
    bool MouseDrag(int x, int y);
    bool MouseWheel(int steps);
    bool MouseLeftWindow();
    bool KeyDown(int key);
    bool KeyUp(int key);
    bool KeyChar(char character);

    // Activation of the application's window.
    void AppActivated();
    void AppDeactivated();
    void ReleasePressedWidget();

    Widget* FindWidgetAt(int x, int y, int& localX, int& localY);
    void MouseMoveTo(int x, int y);
    void RecheckMouse();
    void SendMouseEnter(Widget* widget);
    void SendMouseLeave(Widget* widget);
    void ReleaseButtons(Widget* widget, int buttonMask);
    bool IsLeftButtonDown() const { return (mAllButtons & kLeftButton) != 0; }

    // Modality. Below the modal widget the below-modal modifier applies (by default the
    // mouse and focus bits are taken away).
    void PushModal(Widget* widget, const FlagsMod& belowModalFlagsMod);
    void PushModalDefault(Widget* widget);
    // Nothing unless the last entry was pushed for the widget. Entries whose previous modal
    // widget has left the tree are unwound together with it.
    void PopModal(Widget* widget);
    void SetModalWidget(Widget* widget, const FlagsMod& belowModalFlagsMod);
    // Clears the stack's references to a widget leaving the tree.
    void ForgetModalReferences(Widget* widget);

    // The button bit of a click code.
    static int ButtonBit(int clickCode);

private:
    Widget* FindWidgetAtRecursive(WidgetContainer* container, int x, int y, int32_t flags, int& localX,
                                  int& localY);
    int32_t RootFlags() const;
    // The context a top-level widget draws with in a screen pass, made from the pass's
    // context (into mImage, moved to the logical screen).
    Graphics TopLevelContext(const Graphics& screenG, const Widget* widget, bool is3D) const;
};

} // namespace Zorva

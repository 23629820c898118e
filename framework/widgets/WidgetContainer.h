#pragma once

#include "framework/files/Rect.h"

#include <cstdint>
#include <list>
#include <vector>

namespace Zorva {

class Graphics;
class Widget;
class WidgetManager;

// What a widget may do in a tree walk.
enum WidgetFlags : int32_t {
    WIDGETFLAGS_UPDATE = 1,      // Update on ticks, UpdateFraction on drawn frames
    WIDGETFLAGS_MARK_DIRTY = 2,  // marked dirty on every tick
    WIDGETFLAGS_DRAW = 4,        // its own Draw runs
    WIDGETFLAGS_CLIP = 8,        // drawing is clipped to its rectangle
    WIDGETFLAGS_ALLOW_MOUSE = 16, // it and its subtree take part in hit tests
    WIDGETFLAGS_ALLOW_FOCUS = 32, // may keep the keyboard focus below a modal widget
};

// Flags added and removed: (flags OR add) AND NOT remove.
struct FlagsMod {
    int32_t mAddFlags = 0;
    int32_t mRemoveFlags = 0;
};

inline int32_t GetModifiedFlags(int32_t flags, const FlagsMod& mod)
{
    return (flags | mod.mAddFlags) & ~mod.mRemoveFlags;
}

// The flags that the walks hand down: one set for widgets at or above the modal widget,
// one for widgets below it. mIsOver turns true once a walk has passed the modal widget.
struct ModalFlags {
    int32_t mOverFlags = 0;
    int32_t mUnderFlags = 0;
    bool mIsOver = true;

    int32_t GetFlags() const { return mIsOver ? mOverFlags : mUnderFlags; }
};

// The node part of the widget tree: children in ascending z-order (the list order is the
// draw order), position and size relative to the parent, and the dirty state. A container
// does not own its children.
class WidgetContainer {
public:
    std::list<Widget*> mWidgets;
    WidgetManager* mWidgetManager = nullptr; // null while detached; the manager points to itself
    WidgetContainer* mParent = nullptr;
    // A walk over the children in progress; walks nest when an update runs a modal loop.
    struct WalkPosition {
        std::list<Widget*>::iterator mNext;
        bool mMoved = false; // a removal advanced the position
    };
    std::vector<WalkPosition*> mWalks;
    int32_t mLastUpdateCount = 0; // the manager's update count at this widget's last Update
    int32_t mUpdateCount = 0;
    bool mDirty = false;
    int32_t mX = 0;
    int32_t mY = 0;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    bool mHasTransparencies = false;
    bool mClips = true;
    FlagsMod mFlagsMod;
    int32_t mPriority = 0;
    int32_t mZOrder = 0;

    WidgetContainer() = default;
    virtual ~WidgetContainer() = default;
    WidgetContainer(const WidgetContainer&) = delete;
    WidgetContainer& operator=(const WidgetContainer&) = delete;

    virtual Rect GetRect();
    virtual bool Intersects(WidgetContainer* other);
    virtual void AddWidget(Widget* widget);
    virtual void RemoveWidget(Widget* widget);
    virtual bool HasWidget(Widget* widget);
    virtual void ForgetWidget(Widget* widget);
    virtual void RemoveAllWidgets(bool deleteThem, bool recursive);
    virtual void SetFocus(Widget* widget);
    // True when a depth-first walk of this subtree (each container before its children)
    // meets first before second; also when both are the same widget and it is met.
    virtual bool IsDrawnBelow(Widget* first, Widget* second);
    virtual void MarkAllDirty();
    // Reordering within the child's band of equal z-order; nothing when it is no child.
    // None of them marks anything dirty.
    virtual void BringToFront(Widget* child);
    virtual void SendToBack(Widget* child);
    virtual void PlaceBelow(Widget* child, Widget* reference);
    virtual void PlaceAbove(Widget* child, Widget* reference);
    virtual void GetAbsolutePosition(int& x, int& y);
    virtual void MarkChildDirty(WidgetContainer* child);
    virtual void MarkDirty();
    virtual void MarkChildDirtyWithOverlaps(WidgetContainer* child);
    virtual void MarkDirtyWithOverlaps();
    virtual void OnAttach(WidgetManager* manager);
    virtual void OnDetach(WidgetManager* manager);
    virtual void Update();
    virtual void UpdateTree(ModalFlags& flags);
    virtual void UpdateFraction(float fraction);
    virtual void UpdateTreeFraction(ModalFlags& flags, float fraction);
    virtual void Draw(Graphics* g);
    virtual void DrawTree(ModalFlags& flags, Graphics* g);
    virtual void SystemColorsChangedTree();
    virtual void OnSystemColorsChanged();

    // Inserts into the children by z-order, as close to the hint as that order allows.
    void InsertChildSorted(std::list<Widget*>::iterator hint, Widget* widget);
    // Detaches this subtree from its manager (run on a widget being removed).
    void DetachFromManager();

protected:
    // Unlinks a child, moving every walk that stands on it to the next child first.
    void UnlinkChild(std::list<Widget*>::iterator position);
    // Visits the children in list order; a child may remove itself or others, or be
    // reordered, during its visit without a sibling being skipped or visited twice.
    template <typename Visit>
    void WalkChildren(Visit visit);
    // Applies this container's flag modifier to both sets; returns the old pair.
    ModalFlags ApplyFlagsMod(ModalFlags& flags);
    // The first steps of a reordering: false when the widget is no child, else unlinked.
    bool UnlinkForReorder(Widget* child);
    // The last step: inserts the unlinked child again by z-order near the hint and tells it.
    void ReinsertAfterReorder(Widget* child, std::list<Widget*>::iterator hint);
};

} // namespace Zorva

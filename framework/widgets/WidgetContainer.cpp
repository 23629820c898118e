/*
 * Keeps the widget tree. Each container holds its children in a list sorted by ascending mZOrder,
 * which is also the draw order, and hands its manager pointer and the attach and detach hooks down
 * the subtree. Dirty marking climbs through MarkChildDirty to the top-level container, and only
 * there are overlapping siblings marked too. UpdateTree, UpdateTreeFraction and DrawTree share one
 * ModalFlags: each node applies its modifier on entry, FlagsRestorer undoes it on exit, and
 * meeting the manager's modal widget switches the walk to the over set.
 */
#include "framework/widgets/WidgetContainer.h"

#include "framework/graphics/Graphics.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"

#include <algorithm>

namespace Zorva {

Rect WidgetContainer::GetRect()
{
    return Rect(mX, mY, mWidth, mHeight);
}

bool WidgetContainer::Intersects(WidgetContainer* other)
{
    return GetRect().Intersects(other->GetRect());
}

void WidgetContainer::InsertChildSorted(std::list<Widget*>::iterator hint, Widget* widget)
{
    auto it = hint;
    // With a hint, children of lower z-order are skipped. Stopping on one of equal z-order, or at
    // the front, inserts before it, at the bottom of that band: in [0, 1, 1], a z-order 1 widget
    // hinted at the front goes before the first 1.
    if (it != mWidgets.end()) {
        while (it != mWidgets.end() && (*it)->mZOrder < widget->mZOrder)
            ++it;
        if (it != mWidgets.end()) {
            if (it == mWidgets.begin() || (*it)->mZOrder == widget->mZOrder) {
                mWidgets.insert(it, widget);
                return;
            }
        }
    }
    if (mWidgets.empty() || it == mWidgets.begin()) {
        mWidgets.push_front(widget);
        return;
    }
    // Walk toward the front to the first child not above the widget; insert after it.
    while (it != mWidgets.begin()) {
        auto previous = std::prev(it);
        // With the end as hint, the widget goes to the top of its band: [0, 1, 2] plus a z-order 1
        // widget gives [0, 1, new, 2].
        if ((*previous)->mZOrder <= widget->mZOrder) {
            mWidgets.insert(it, widget);
            return;
        }
        it = previous;
    }
    mWidgets.push_front(widget);
}

void WidgetContainer::AddWidget(Widget* widget)
{
    if (HasWidget(widget))
        return;
    InsertChildSorted(mWidgets.end(), widget);
    widget->mWidgetManager = mWidgetManager;
    widget->mParent = this;
    // A detached container only hands down its null manager; attaching the subtree, marking
    // overlaps and the mouse recheck wait until a manager is present.
    if (mWidgetManager != nullptr) {
        widget->OnAttach(mWidgetManager);
        widget->MarkDirtyWithOverlaps();
        mWidgetManager->RecheckMouse();
    }
    MarkDirty();
}

void WidgetContainer::UnlinkChild(std::list<Widget*>::iterator position)
{
    for (WalkPosition* walk : mWalks) {
        // The walk stands on the node being erased, so it moves to the next child before its
        // iterator goes stale. mMoved stops the walk from advancing a second time.
        if (walk->mNext == position) {
            ++walk->mNext;
            walk->mMoved = true;
        }
    }
    mWidgets.erase(position);
}

template <typename Visit>
void WidgetContainer::WalkChildren(Visit visit)
{
    WalkPosition walk{mWidgets.begin(), false};
    // Registered so UnlinkChild can move this position. The guard pops it even when visit throws,
    // which needs nested walks to end in reverse order.
    mWalks.push_back(&walk);
    struct Unregister {
        std::vector<WalkPosition*>& walks;
        ~Unregister() { walks.pop_back(); }
    } unregister{mWalks};
    while (walk.mNext != mWidgets.end()) {
        walk.mMoved = false;
        visit(*walk.mNext);
        if (!walk.mMoved)
            ++walk.mNext;
    }
}

void WidgetContainer::RemoveWidget(Widget* widget)
{
    auto it = std::find(mWidgets.begin(), mWidgets.end(), widget);
    if (it == mWidgets.end())
        return;
    // Detaching runs before mParent is cleared and the child unlinked. When attached, the overlap
    // marking in DetachFromManager can then still reach this container and find the child in its
    // list.
    widget->DetachFromManager();
    widget->mParent = nullptr;
    UnlinkChild(it);
}

bool WidgetContainer::HasWidget(Widget* widget)
{
    return std::find(mWidgets.begin(), mWidgets.end(), widget) != mWidgets.end();
}

void WidgetContainer::ForgetWidget(Widget*) {}

void WidgetContainer::RemoveAllWidgets(bool deleteThem, bool recursive)
{
    while (!mWidgets.empty()) {
        Widget* child = mWidgets.front();
        // The child is removed before the recursion and the delete, so it is already detached and
        // unlinked.
        RemoveWidget(child);
        if (recursive)
            child->RemoveAllWidgets(deleteThem, recursive);
        if (deleteThem)
            delete child;
    }
}

void WidgetContainer::SetFocus(Widget*) {}

namespace {
// Depth first, each container before its children: 1 when first is met before second,
// -1 when second is met first, 0 when neither is met.
int DrawOrder(WidgetContainer* container, Widget* first, Widget* second)
{
    for (Widget* child : container->mWidgets) {
        if (child == first)
            return 1;
        if (child == second)
            return -1;
        if (const int found = DrawOrder(child, first, second); found != 0)
            return found;
    }
    return 0;
}
} // namespace

bool WidgetContainer::IsDrawnBelow(Widget* first, Widget* second)
{
    return DrawOrder(this, first, second) > 0;
}

bool WidgetContainer::UnlinkForReorder(Widget* child)
{
    auto it = std::find(mWidgets.begin(), mWidgets.end(), child);
    if (it == mWidgets.end())
        return false;
    UnlinkChild(it);
    return true;
}

void WidgetContainer::ReinsertAfterReorder(Widget* child, std::list<Widget*>::iterator hint)
{
    InsertChildSorted(hint, child);
    child->OnReordered();
}

void WidgetContainer::BringToFront(Widget* child)
{
    if (UnlinkForReorder(child))
        ReinsertAfterReorder(child, mWidgets.end());
}

void WidgetContainer::SendToBack(Widget* child)
{
    if (UnlinkForReorder(child))
        ReinsertAfterReorder(child, mWidgets.begin());
}

void WidgetContainer::PlaceBelow(Widget* child, Widget* reference)
{
    // A reference that is not a child, or is the child itself (already unlinked), gives the end as
    // hint, which puts the child at the top of its band as BringToFront does.
    if (UnlinkForReorder(child))
        ReinsertAfterReorder(child, std::find(mWidgets.begin(), mWidgets.end(), reference));
}

void WidgetContainer::PlaceAbove(Widget* child, Widget* reference)
{
    if (!UnlinkForReorder(child))
        return;
    auto hint = std::find(mWidgets.begin(), mWidgets.end(), reference);
    if (hint != mWidgets.end())
        ++hint;
    ReinsertAfterReorder(child, hint);
}

void WidgetContainer::MarkAllDirty()
{
    MarkDirty();
    for (Widget* child : mWidgets) {
        // mDirty is set before the recursive call, so that child's own MarkDirty stops at once in
        // MarkChildDirty and no overlap walks run.
        child->mDirty = true;
        child->MarkAllDirty();
    }
}

void WidgetContainer::GetAbsolutePosition(int& x, int& y)
{
    x = mX;
    y = mY;
    // All ancestors are added, the top one included: a widget at (5, 5) in a parent at (10, 20)
    // gives (15, 25).
    for (WidgetContainer* p = mParent; p != nullptr; p = p->mParent) {
        x += p->mX;
        y += p->mY;
    }
}

void WidgetContainer::MarkChildDirty(WidgetContainer* child)
{
    // A child that is already dirty needs nothing more, which also stops overlapping siblings from
    // marking each other over and over.
    if (child->mDirty)
        return;
    MarkDirty();
    child->mDirty = true;
    // A nested container only marks itself upward; sibling overlaps are handled at the top-level
    // container.
    if (mParent != nullptr)
        return;
    // A child with transparencies shows what lies below it, so those siblings are redrawn too.
    if (child->mHasTransparencies) {
        MarkChildDirtyWithOverlaps(child);
        return;
    }
    // Whatever is drawn over the child is redrawn too.
    auto it = std::find(mWidgets.begin(), mWidgets.end(), child);
    if (it == mWidgets.end())
        return;
    for (++it; it != mWidgets.end(); ++it) {
        Widget* above = *it;
        if (above->mVisible && above->Intersects(child))
            MarkChildDirty(above);
    }
}

void WidgetContainer::MarkDirty()
{
    if (mParent != nullptr)
        mParent->MarkChildDirty(this);
    else
        mDirty = true;
}

void WidgetContainer::MarkChildDirtyWithOverlaps(WidgetContainer* child)
{
    MarkDirtyWithOverlaps();
    child->mDirty = true;
    if (mParent != nullptr)
        return;
    auto self = std::find(mWidgets.begin(), mWidgets.end(), child);
    if (self == mWidgets.end())
        return;
    // Below: down to the first opaque sibling that covers the child.
    const Rect area = child->GetRect().Intersection(Rect(0, 0, mWidth, mHeight));
    for (auto it = self; it != mWidgets.begin();) {
        --it;
        Widget* below = *it;
        if (!below->mVisible)
            continue;
        // A visible sibling with no alpha and no transparencies that holds both corners of the
        // clipped area hides everything further down. It is redrawn and the walk stops.
        if (!below->mHasAlpha && !below->mHasTransparencies && below->Contains(area.mX, area.mY)
            && below->Contains(area.mX + area.mWidth - 1, area.mY + area.mHeight - 1)) {
            below->MarkDirty();
            break;
        }
        // Other siblings are marked only where they intersect, and the walk goes on down.
        if (below->Intersects(child))
            MarkChildDirty(below);
    }
    // Above: everything that overlaps it.
    for (auto it = std::next(self); it != mWidgets.end(); ++it) {
        Widget* above = *it;
        if (above->mVisible && above->Intersects(child))
            MarkChildDirty(above);
    }
}

void WidgetContainer::MarkDirtyWithOverlaps()
{
    if (mParent != nullptr)
        mParent->MarkChildDirtyWithOverlaps(this);
    else
        mDirty = true;
}

void WidgetContainer::OnAttach(WidgetManager* manager)
{
    for (Widget* child : mWidgets) {
        child->mWidgetManager = manager;
        child->OnAttach(manager);
        MarkDirty();
    }
}

void WidgetContainer::OnDetach(WidgetManager* manager)
{
    for (Widget* child : mWidgets) {
        manager->ForgetWidget(child);
        child->OnDetach(manager);
        child->mWidgetManager = nullptr;
    }
}

void WidgetContainer::DetachFromManager()
{
    // Children detach first, depth first. The cast skips a container that is not a Widget.
    WidgetManager* manager = mWidgetManager;
    if (manager == nullptr)
        return;
    for (Widget* child : mWidgets)
        child->DetachFromManager();
    if (Widget* self = dynamic_cast<Widget*>(this)) {
        manager->ForgetWidget(self);
        manager->ForgetModalReferences(self);
    }
    OnDetach(manager);
    // Marks this widget and what overlapped it while mParent is still set.
    MarkChildDirtyWithOverlaps(this);
    mWidgetManager = nullptr;
}

void WidgetContainer::Update()
{
    ++mUpdateCount;
}

ModalFlags WidgetContainer::ApplyFlagsMod(ModalFlags& flags)
{
    ModalFlags old = flags;
    flags.mOverFlags = GetModifiedFlags(flags.mOverFlags, mFlagsMod);
    flags.mUnderFlags = GetModifiedFlags(flags.mUnderFlags, mFlagsMod);
    return old;
}

namespace {
// Puts the two flag sets back when a walk leaves a widget, also when an exception passes.
struct FlagsRestorer {
    ModalFlags& flags;
    ModalFlags old;
    // mIsOver is not put back, so once a walk has passed the modal widget it stays on the over set
    // for everything visited after it.
    ~FlagsRestorer()
    {
        flags.mOverFlags = old.mOverFlags;
        flags.mUnderFlags = old.mUnderFlags;
    }
};
} // namespace

void WidgetContainer::UpdateTree(ModalFlags& flags)
{
    FlagsRestorer restore{flags, ApplyFlagsMod(flags)};
    const int32_t inForce = flags.GetFlags();
    if ((inForce & WIDGETFLAGS_MARK_DIRTY) != 0)
        MarkDirty();
    if (mWidgetManager == nullptr)
        return;
    // Update runs at most once for each value of the manager's update count, even if the tree is
    // walked twice.
    if ((inForce & WIDGETFLAGS_UPDATE) != 0 && mLastUpdateCount != mWidgetManager->mUpdateCount) {
        mLastUpdateCount = mWidgetManager->mUpdateCount;
        Update();
    }
    // Copied so the lambda still has the manager if this container is detached during a child's
    // update.
    WidgetManager* manager = mWidgetManager;
    WalkChildren([&](Widget* child) {
        // Checked before the child's walk, so the modal widget itself and all that follows use the
        // over set.
        if (child == manager->mModalWidget)
            flags.mIsOver = true;
        child->UpdateTree(flags);
    });
}

void WidgetContainer::UpdateFraction(float) {}

void WidgetContainer::UpdateTreeFraction(ModalFlags& flags, float fraction)
{
    FlagsRestorer restore{flags, ApplyFlagsMod(flags)};
    if (mWidgetManager == nullptr)
        return;
    // Unlike UpdateTree, there is no count guard: UpdateFraction runs on every call.
    if ((flags.GetFlags() & WIDGETFLAGS_UPDATE) != 0)
        UpdateFraction(fraction);
    WidgetManager* manager = mWidgetManager;
    WalkChildren([&](Widget* child) {
        if (child == manager->mModalWidget)
            flags.mIsOver = true;
        child->UpdateTreeFraction(flags, fraction);
    });
}

void WidgetContainer::Draw(Graphics*) {}

void WidgetContainer::DrawTree(ModalFlags& flags, Graphics* g)
{
    WidgetManager* manager = mWidgetManager;
    // Overlays queued with a lower priority go below this widget.
    if (manager != nullptr && manager->mLowestPriority < mPriority)
        manager->DrawDeferredWidgets(mPriority);
    FlagsRestorer restore{flags, ApplyFlagsMod(flags)};
    const int32_t inForce = flags.GetFlags();
    if (mClips && (inForce & WIDGETFLAGS_CLIP) != 0)
        g->ClipRect(0, 0, mWidth, mHeight);
    // A leaf draws straight into g. With children, Draw runs between PushState and PopState so its
    // state changes do not reach them.
    if (mWidgets.empty()) {
        if ((inForce & WIDGETFLAGS_DRAW) != 0)
            Draw(g);
        return;
    }
    if ((inForce & WIDGETFLAGS_DRAW) != 0) {
        g->PushState();
        Draw(g);
        g->PopState();
    }
    for (Widget* child : mWidgets) {
        if (!child->mVisible)
            continue;
        if (manager != nullptr && child == manager->mModalWidget)
            flags.mIsOver = true;
        // Each visible child gets its own copy of the context, translated to its position, so
        // clips and translations do not pile up across siblings. Hidden children keep their dirty
        // state.
        Graphics childG(*g);
        childG.Translate(child->mX, child->mY);
        child->DrawTree(flags, &childG);
        child->mDirty = false;
    }
}

void WidgetContainer::SystemColorsChangedTree()
{
    // The parent is told first, then the children in list order.
    OnSystemColorsChanged();
    for (Widget* child : mWidgets)
        child->SystemColorsChangedTree();
}

void WidgetContainer::OnSystemColorsChanged() {}

} // namespace Zorva

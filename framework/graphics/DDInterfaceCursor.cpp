// The display's software cursor. Each present draws the cursor into the surface about to be
// shown and saves what lies under it; between presents the cursor thread moves it on the
// primary, restoring the old background and saving the new one. Everything but the first
// half of SetCursorPos runs under the display lock.
#include "framework/graphics/DDInterface.h"

#include "framework/graphics/DDImage.h"
#include "framework/graphics/Graphics.h"

namespace Zorva {

bool DDInterface::SetCursorImage(MemoryImage* image)
{
    ScopedLock lock(mCritSect);
    if (image == mCursorImage)
        return false;
    mCursorImage = image;
    // The cursor thread draws onto the primary from now on: it must hold the last frame.
    if (image != nullptr)
        CatchUpPrimary();
    // Built now, on the main thread, so the cursor thread only reads them.
    if (image != nullptr) {
        image->GetNativeColorData(this);
        image->GetAlphaRunData();
    }
    return true;
}

void DDInterface::SetCursorPos(int x, int y)
{
    mCursorX = x;
    mCursorY = y;
    // While a present runs it picks the new position up itself.
    if (mInRedraw)
        return;
    ScopedLock lock(mCritSect);
    if (!mInitialized || mPrimarySurface == nullptr)
        return;
    if (mCursorDrawn) {
        MoveCursor(mPrimarySurface.get(), true, x, y);
    } else {
        mCursorDrawnX = x;
        mCursorDrawnY = y;
        DrawCursor(mPrimarySurface.get(), true);
    }
    // The primary changed; only the main thread may show it.
    if (mCursorDrawn)
        mFrontChanged = true;
}

void DDInterface::PresentIfFrontChanged()
{
    if (!mFrontChanged.exchange(false))
        return;
    ScopedLock lock(mCritSect);
    if (mInitialized && mPrimarySurface != nullptr && mDevice != nullptr)
        PresentPrimary();
}

bool DDInterface::CursorAreaAt(int x, int y, const Rect& bounds, Rect& area, int& offsetX, int& offsetY) const
{
    const Rect whole(x - mCursorAreaWidth / 2, y - mCursorAreaHeight / 2, mCursorAreaWidth, mCursorAreaHeight);
    area = whole.Intersection(bounds);
    offsetX = area.mX - whole.mX;
    offsetY = area.mY - whole.mY;
    return area.mWidth > 0 && area.mHeight > 0;
}

// Copies the place of the target into the work surface at the place's offset in the cursor
// area; when the target cannot give that rectangle, once more cut to the screen.
bool DDInterface::SaveUnderCursor(Platform::Surface* target, Platform::Surface* into, Rect& place, int& offsetX,
                                  int& offsetY)
{
    auto save = [&] {
        const Platform::ScreenArea dest = {offsetX, offsetY, place.mWidth, place.mHeight};
        const Platform::ScreenArea src = ToScreenArea(place);
        return into->Blt(&dest, *target, &src, 0) == Platform::SurfaceResult::Ok;
    };
    if (save())
        return true;
    const Rect screen(0, 0, mPrimarySurface->Width(), mPrimarySurface->Height());
    const Rect cut = place.Intersection(screen);
    offsetX += cut.mX - place.mX;
    offsetY += cut.mY - place.mY;
    place = cut;
    return save();
}

void DDInterface::DrawCursorImage(DDImage* target, int x, int y)
{
    Graphics g(target);
    g.DrawImage(mCursorImage, x, y);
}

void DDInterface::DrawCursor(Platform::Surface* target, bool screenCoordinates)
{
    (void)screenCoordinates; // the primary is the window's picture: client and screen coincide
    ScopedLock lock(mCritSect);
    if (mOldCursorArea == nullptr || mCursorImage == nullptr || mPrimarySurface == nullptr || target == nullptr) {
        mCursorDrawn = false;
        return;
    }
    Rect place;
    int dx, dy;
    CursorAreaAt(mCursorDrawnX, mCursorDrawnY, mPresentationRect, place, dx, dy);
    mCursorDrawn = SaveUnderCursor(target, mOldCursorArea.get(), place, dx, dy);
    // Without a saved background the cursor could not be taken away again: leave it out.
    if (!mCursorDrawn)
        return;

    const int imageX = (mCursorAreaWidth - mCursorImage->mWidth) / 2;
    const int imageY = (mCursorAreaHeight - mCursorImage->mHeight) / 2;
    if (target == mDrawSurface.get() && !mIs3D && mScreenImage != nullptr) {
        DrawCursorImage(mScreenImage.get(), imageX + mCursorDrawnX - mCursorAreaWidth / 2,
                        imageY + mCursorDrawnY - mCursorAreaHeight / 2);
        return;
    }
    const Platform::ScreenArea saved = {dx, dy, place.mWidth, place.mHeight};
    mNewCursorArea->Blt(&saved, *mOldCursorArea, &saved, 0);
    DrawCursorImage(mNewCursorAreaImage.get(), imageX, imageY);
    const Platform::ScreenArea onTarget = ToScreenArea(place);
    target->Blt(&onTarget, *mNewCursorArea, &saved, 0);
}

void DDInterface::MoveCursor(Platform::Surface* target, bool screenCoordinates, int x, int y)
{
    (void)screenCoordinates;
    ScopedLock lock(mCritSect);
    if (mCursorImage == nullptr || mPrimarySurface == nullptr || mOldCursorArea == nullptr || target == nullptr) {
        mCursorDrawn = false;
        return;
    }
    const int drawnX = mCursorDrawnX, drawnY = mCursorDrawnY;
    Rect oldPlace, newPlace;
    int oldX, oldY, newX, newY;
    CursorAreaAt(drawnX, drawnY, mPresentationRect, oldPlace, oldX, oldY);
    CursorAreaAt(x, y, mPresentationRect, newPlace, newX, newY);
    SaveUnderCursor(target, mNewCursorArea.get(), newPlace, newX, newY);

    const int imageX = (mCursorAreaWidth - mCursorImage->mWidth) / 2;
    const int imageY = (mCursorAreaHeight - mCursorImage->mHeight) / 2;
    // Where the two areas overlap, the new saved background takes the old one (it holds no
    // cursor), and the old area gets the new cursor, so restoring it already shows it.
    const int shiftX = x - drawnX, shiftY = y - drawnY;
    const Rect overlap = Rect(shiftX, shiftY, mCursorAreaWidth, mCursorAreaHeight)
                             .Intersection(Rect(0, 0, mCursorAreaWidth, mCursorAreaHeight));
    if (overlap.mWidth > 0 && overlap.mHeight > 0) {
        const Platform::ScreenArea fromOld = ToScreenArea(overlap);
        const Platform::ScreenArea intoNew = {overlap.mX - shiftX, overlap.mY - shiftY, overlap.mWidth,
                                              overlap.mHeight};
        mNewCursorArea->Blt(&intoNew, *mOldCursorArea, &fromOld, 0);
        DrawCursorImage(mOldCursorAreaImage.get(), imageX + shiftX, imageY + shiftY);
    }

    const Platform::ScreenArea oldSaved = {oldX, oldY, oldPlace.mWidth, oldPlace.mHeight};
    const Platform::ScreenArea oldOnTarget = ToScreenArea(oldPlace);
    target->Blt(&oldOnTarget, *mOldCursorArea, &oldSaved, 0);

    mOldCursorArea->Blt(nullptr, *mNewCursorArea, nullptr, 0);

    DrawCursorImage(mNewCursorAreaImage.get(), imageX, imageY);
    const Platform::ScreenArea newSaved = {newX, newY, newPlace.mWidth, newPlace.mHeight};
    const Platform::ScreenArea newOnTarget = ToScreenArea(newPlace);
    target->Blt(&newOnTarget, *mNewCursorArea, &newSaved, 0);

    mCursorDrawnX = x;
    mCursorDrawnY = y;
}

void DDInterface::RestoreCursorArea(Platform::Surface* target, bool screenCoordinates)
{
    (void)screenCoordinates;
    ScopedLock lock(mCritSect);
    if (!mCursorDrawn || mPrimarySurface == nullptr || mOldCursorArea == nullptr || target == nullptr)
        return;
    Rect place;
    int dx, dy;
    CursorAreaAt(mCursorDrawnX, mCursorDrawnY, Rect(0, 0, mWidth, mHeight), place, dx, dy);
    const Platform::ScreenArea saved = {dx, dy, place.mWidth, place.mHeight};
    const Platform::ScreenArea onTarget = ToScreenArea(place);
    target->Blt(&onTarget, *mOldCursorArea, &saved, 0);
    mCursorDrawn = false;
}

} // namespace Zorva

/*
 * Builds SDL cursors from the two text-drawn hand pictures and SDL's system cursors, and caches
 * one cursor per shape, created on first use. Apply needs the video subsystem. It hides the cursor
 * for None; otherwise it sets the cached cursor and shows it again if it was hidden. mHidden
 * tracks the shown state, so SDL_ShowCursor is called only on a change. The destructor frees every
 * cursor the cache made.
 */
#include "platform/window/Cursors.h"

#include <SDL.h>

#include <vector>

namespace Platform {

const CursorPicture& HandCursorPicture()
{
    // Every picture needs 32 rows of 32 characters, because MakeCursor reads each rows[y][x]
    // unchecked. The hot spot (11, 4) is the first 'X' of row 4, the top edge of the raised
    // finger.
    static const CursorPicture picture = {{
        "................................",
        "................................",
        "................................",
        "................................",
        "...........XX...................",
        "..........XooX..................",
        "..........XooX..................",
        "..........XooX..................",
        "..........XooX..................",
        "..........XooXXX................",
        "..........XooXooXXX.............",
        "..........XooXooXooXX...........",
        ".......XX.XooXooXooXoX..........",
        "......XooXXooXooXooXoX..........",
        "......XoooXooooooooooX..........",
        ".......XooXooooooooooX..........",
        "........XoXooooooooooX..........",
        "........XooooooooooooX..........",
        ".........XoooooooooooX..........",
        ".........XooooooooooX...........",
        "..........XoooooooooX...........",
        "..........XoooooooooX...........",
        "...........XooooooooX...........",
        "...........XooooooooX...........",
        "...........XXXXXXXXXX...........",
        "................................",
        "................................",
        "................................",
        "................................",
        "................................",
        "................................",
        "................................",
    }, 11, 4};
    return picture;
}

const CursorPicture& DragCursorPicture()
{
    // The hot spot (15, 10) falls on a white 'o' inside the outline of the closed hand.
    static const CursorPicture picture = {{
        "................................",
        "................................",
        "................................",
        "................................",
        "................................",
        "................................",
        "................................",
        "...........XX.XX.XX.............",
        "..........XooXooXooXX...........",
        "..........XooXooXooXoX..........",
        ".........XXooXooXooXoX..........",
        "........XooXoooooooooX..........",
        "........XoooooooooooooX.........",
        ".........XooooooooooooX.........",
        "..........XoooooooooooX.........",
        "..........XooooooooooX..........",
        "...........XoooooooooX..........",
        "...........XoooooooooX..........",
        "............XXXXXXXXX...........",
        "................................",
        "................................",
        "................................",
        "................................",
        "................................",
        "................................",
        "................................",
        "................................",
        "................................",
        "................................",
        "................................",
        "................................",
        "................................",
    }, 15, 10};
    return picture;
}

namespace {

// SDL's two-colour cursors: data 1 with mask 1 is black, data 0 with mask 1 white,
// mask 0 transparent; eight pixels a byte, leftmost in the highest bit.
SDL_Cursor* MakeCursor(const CursorPicture& picture)
{
    // Each of the 32 rows takes 4 bytes, holding 32 pixels at eight per byte.
    std::vector<Uint8> data(32 * 4, 0), mask(32 * 4, 0);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const char c = picture.rows[y][x];
            // Example: x = 10 lands in byte y * 4 + 1 with bit 0x80 >> 2 = 0x20.
            const Uint8 bit = Uint8(0x80 >> (x & 7));
            // 'o' sets only the mask bit (white), and 'X' sets both bits (black); '.' sets neither
            // and stays transparent.
            if (c == 'X' || c == 'o')
                mask[y * 4 + x / 8] |= bit;
            if (c == 'X')
                data[y * 4 + x / 8] |= bit;
        }
    }
    return SDL_CreateCursor(data.data(), mask.data(), 32, 32, picture.hotX, picture.hotY);
}

} // namespace

CursorSet::~CursorSet()
{
    // Only shapes that were requested hold a cursor; untouched slots stay null and are skipped.
    for (SDL_Cursor*& cursor : mCursors) {
        if (cursor != nullptr)
            SDL_FreeCursor(cursor);
        cursor = nullptr;
    }
}

SDL_Cursor* CursorSet::Get(CursorShape shape)
{
    // The reference lets the switch fill the cache slot directly. shape must be below Count to
    // stay inside the array.
    SDL_Cursor*& cursor = mCursors[size_t(shape)];
    // A failed creation leaves null in the slot, so a later call for that shape tries again.
    if (cursor != nullptr)
        return cursor;
    switch (shape) {
    case CursorShape::Hand: cursor = MakeCursor(HandCursorPicture()); break;
    case CursorShape::Drag: cursor = MakeCursor(DragCursorPicture()); break;
    case CursorShape::IBeam: cursor = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_IBEAM); break;
    case CursorShape::No: cursor = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_NO); break;
    case CursorShape::SizeAll: cursor = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_SIZEALL); break;
    case CursorShape::SizeNESW: cursor = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_SIZENESW); break;
    case CursorShape::SizeNS: cursor = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_SIZENS); break;
    case CursorShape::SizeNWSE: cursor = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_SIZENWSE); break;
    case CursorShape::SizeWE: cursor = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_SIZEWE); break;
    case CursorShape::Wait: cursor = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_WAIT); break;
    // Arrow takes this branch, as does any value without a case, such as None.
    default: cursor = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW); break;
    }
    return cursor;
}

void CursorSet::Apply(CursorShape shape)
{
    // Without video there is nothing to change, and mHidden keeps its value.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return;
    if (shape == CursorShape::None) {
        if (!mHidden)
            SDL_ShowCursor(SDL_DISABLE);
        mHidden = true;
        return;
    }
    SDL_Cursor* cursor = Get(shape);
    // If creation failed, the previous cursor stays in place but is still shown.
    if (cursor != nullptr)
        SDL_SetCursor(cursor);
    if (mHidden)
        SDL_ShowCursor(SDL_ENABLE);
    mHidden = false;
}

} // namespace Platform

#pragma once

#include <array>
#include <cstddef>

struct SDL_Cursor;

namespace Platform {

enum class CursorShape {
    Arrow,
    Hand,    // pointing hand, hot spot at the tip of the index finger
    Drag,    // grabbing hand
    IBeam,
    No,
    SizeAll,
    SizeNESW,
    SizeNS,
    SizeNWSE,
    SizeWE,
    Wait,
    None, // no cursor at all
    Count
};

// A 32 x 32 two-colour cursor drawn in text: 'X' black, 'o' white, '.' transparent.
struct CursorPicture {
    const char* rows[32];
    int hotX;
    int hotY;
};
const CursorPicture& HandCursorPicture();
const CursorPicture& DragCursorPicture();

// The system cursors and the program's two hand cursors, made on first use.
// Without a display (or where the system offers no cursors) setting one does nothing.
// Main thread only.
class CursorSet {
public:
    CursorSet() = default;
    ~CursorSet();
    CursorSet(const CursorSet&) = delete;
    CursorSet& operator=(const CursorSet&) = delete;

    void Apply(CursorShape shape);
    // No cursor is shown (the last shape applied was None).
    bool IsHidden() const { return mHidden; }

private:
    SDL_Cursor* Get(CursorShape shape);

    std::array<SDL_Cursor*, std::size_t(CursorShape::Count)> mCursors{};
    bool mHidden = false;
};

} // namespace Platform

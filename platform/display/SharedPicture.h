#pragma once

#include "platform/window/WindowPlacement.h"

#include <cstdint>
#include <memory>
#include <string>

struct SDL_Window;

namespace Platform {

// A picture in memory that the X server of a window reads itself (MIT shared memory): the
// program draws into it and the server puts it into the window from there, so showing it
// costs the program no copy. Only 32-bit pixels laid out as XRGB, for a 24-bit true-colour
// window on a server of this machine. Main thread only; made and dropped while the window
// lives. The memory may outlive the picture (see Memory).
class SharedPicture {
public:
    // Null with the reason where the window is no X11 window, the server shares no memory
    // with this program or lays its pixels out otherwise.
    static std::unique_ptr<SharedPicture> Create(SDL_Window* window, int width, int height, std::string& error);
    ~SharedPicture();
    SharedPicture(const SharedPicture&) = delete;
    SharedPicture& operator=(const SharedPicture&) = delete;

    // The pixels, rows Pitch bytes apart: mapped while a holder of the pointer keeps it,
    // the server's side of them released with the picture.
    std::shared_ptr<uint8_t> Memory() const { return mMemory; }
    const uint8_t* Pixels() const { return mMemory.get(); }
    int Pitch() const { return mPitch; }
    int Width() const { return mWidth; }
    int Height() const { return mHeight; }

    // Puts the part (picture pixels) into the window at the same place plus (x, y), and
    // returns once the server has read it: the memory may be drawn into again.
    bool Put(const ScreenArea& part, int x, int y, std::string& error);

private:
    struct X11;
    SharedPicture() = default;

    std::unique_ptr<X11> mX;
    std::shared_ptr<uint8_t> mMemory;
    int mPitch = 0;
    int mWidth = 0;
    int mHeight = 0;
};

} // namespace Platform

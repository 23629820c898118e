#pragma once

#include "platform/window/WindowPlacement.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

struct SDL_Window;

namespace Platform {

// A picture in memory that the X server of a window reads itself (MIT shared memory): the
// program draws into it and the server puts it into the window from there, so showing it
// costs the program no copy. Only 32-bit pixels laid out as XRGB, for a 24-bit true-colour
// window on a server of this machine. Made, put and dropped on the main thread while the
// window lives; the memory may outlive the picture (see Memory).
//
// The picture talks to the server over a connection of its own, so that the server's word
// that it has read a put (an event) reaches the picture alone: a put returns at once and
// the server reads while the program goes on; whoever writes into the memory next waits
// for that word first (ReadGate), which has normally come by then.
//
// An error the server reports on that connection (the window destroyed by another client,
// the segment dropped) never ends the process, as Xlib's own handler would: the picture
// refuses every later put, and its owner shows the memory another way. Errors on other
// connections reach the handler that was set before the first picture.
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

    // Puts the part (picture pixels) into the window at the same place plus (x, y). The
    // server reads it after the call returns: wait at the gate before writing the memory.
    // False with the reason once the server has reported an error on the connection.
    bool Put(const ScreenArea& part, int x, int y, std::string& error);
    // The server's id of the shared segment, as another client would name it.
    unsigned long Segment() const;
    // For the memory's writers: returns once the server has read the last put, and at
    // once when there is none. On any thread (one at a time with the main thread's puts);
    // after the picture has gone it does nothing.
    std::function<void()> ReadGate() const;

private:
    struct X11;
    SharedPicture() = default;

    std::shared_ptr<X11> mX; // shared with the gates
    std::shared_ptr<uint8_t> mMemory;
    int mPitch = 0;
    int mWidth = 0;
    int mHeight = 0;
};

} // namespace Platform

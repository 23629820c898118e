#include "platform/display/SharedPicture.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace Platform {

namespace {

// The errors the server reported on one picture's connection.
struct ConnectionErrors {
    std::atomic<bool> any{false};
    XErrorEvent first{}; // written once, before any is set
};

} // namespace

struct SharedPicture::X11 {
    // Guards everything below: the gates may wait on another thread.
    std::mutex lock;
    Display* display = nullptr; // the picture's own connection; null once the picture has gone
    std::shared_ptr<ConnectionErrors> errors = std::make_shared<ConnectionErrors>();
    ::Window window = 0;
    GC gc = nullptr;
    XImage* image = nullptr;
    XShmSegmentInfo segment{};
    bool attached = false;
    int completionType = 0; // the event that says a put has been read
    bool putPending = false;

    // With the lock held.
    void WaitForPut()
    {
        if (display == nullptr || !putPending)
            return;
        putPending = false;
        XEvent event;
        // Mostly it is here (or on the way) already; a put the server refused sends none,
        // so where it has not come a round trip makes sure the put is behind us.
        if (XCheckTypedEvent(display, completionType, &event))
            return;
        XSync(display, False);
        while (XCheckTypedEvent(display, completionType, &event)) {
        }
    }
};

namespace {

// Xlib has one error handler for the whole process, and its default one ends the process.
// While a picture's connection is open, an error on it is noted against the picture, which
// then refuses its puts; an error on any other connection (SDL's) goes to the handler that
// was set before, as it would without pictures.
std::mutex gRoutesLock;
std::vector<std::pair<Display*, std::shared_ptr<ConnectionErrors>>> gRoutes;
std::atomic<XErrorHandler> gEarlierHandler{nullptr};

int RouteError(Display* display, XErrorEvent* event)
{
    {
        std::lock_guard<std::mutex> lock(gRoutesLock);
        for (const auto& [connection, errors] : gRoutes) {
            if (connection != display)
                continue;
            if (!errors->any) {
                errors->first = *event;
                errors->any = true;
            }
            return 0;
        }
    }
    const XErrorHandler earlier = gEarlierHandler.load();
    return earlier != nullptr ? earlier(display, event) : 0;
}

// On the main thread. The handler is set again when someone else (SDL closing its video)
// put another in its place since.
void RouteErrors(Display* display, const std::shared_ptr<ConnectionErrors>& errors)
{
    {
        std::lock_guard<std::mutex> lock(gRoutesLock);
        gRoutes.emplace_back(display, errors);
    }
    const XErrorHandler was = XSetErrorHandler(RouteError);
    if (was != RouteError)
        gEarlierHandler = was;
}

// After the connection has closed: nothing can come on it any more.
void StopRouting(Display* display)
{
    std::lock_guard<std::mutex> lock(gRoutesLock);
    std::erase_if(gRoutes, [display](const auto& route) { return route.first == display; });
}

// A server on this machine: reached through a local socket.
bool IsLocal(Display* display)
{
    const char* name = DisplayString(display);
    return name != nullptr && (name[0] == ':' || std::strncmp(name, "unix:", 5) == 0);
}

} // namespace

std::unique_ptr<SharedPicture> SharedPicture::Create(SDL_Window* window, int width, int height, std::string& error)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        error = "not an X11 window";
        return nullptr;
    }
    if (width <= 0 || height <= 0) {
        error = "an empty picture";
        return nullptr;
    }
    Display* windowDisplay = info.info.x11.display;
    if (!IsLocal(windowDisplay)) {
        error = "the X server shares no memory with this program";
        return nullptr;
    }
    std::unique_ptr<SharedPicture> picture(new SharedPicture());
    picture->mX = std::make_shared<X11>();
    X11& x = *picture->mX;
    x.display = XOpenDisplay(DisplayString(windowDisplay));
    if (x.display == nullptr) {
        error = "no second connection to the X server";
        return nullptr;
    }
    Display* display = x.display;
    RouteErrors(display, x.errors);
    if (!XShmQueryExtension(display)) {
        error = "the X server shares no memory with this program";
        return nullptr;
    }
    x.completionType = XShmGetEventBase(display) + ShmCompletion;
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, info.info.x11.window, &attributes) == 0 || attributes.depth != 24
        || attributes.visual == nullptr || attributes.visual->red_mask != 0xFF0000
        || attributes.visual->green_mask != 0xFF00 || attributes.visual->blue_mask != 0xFF
        || ImageByteOrder(display) != LSBFirst) {
        error = "the window's pixels are not 24-bit XRGB";
        return nullptr;
    }

    x.window = info.info.x11.window;
    x.image = XShmCreateImage(display, attributes.visual, 24, ZPixmap, nullptr, &x.segment, unsigned(width),
                              unsigned(height));
    if (x.image == nullptr || x.image->bits_per_pixel != 32) {
        error = "the X server lays 24-bit pixels out in other than 32 bits";
        return nullptr;
    }
    const size_t bytes = size_t(x.image->bytes_per_line) * size_t(height);
    x.segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (x.segment.shmid < 0) {
        error = std::string("shared memory: ") + std::strerror(errno);
        return nullptr;
    }
    void* address = shmat(x.segment.shmid, nullptr, 0);
    if (address == reinterpret_cast<void*>(-1)) {
        error = std::string("shared memory: ") + std::strerror(errno);
        shmctl(x.segment.shmid, IPC_RMID, nullptr);
        return nullptr;
    }
    // The mapping goes with the last holder of the memory, which may outlive the picture.
    picture->mMemory = std::shared_ptr<uint8_t>(static_cast<uint8_t*>(address), [](uint8_t* p) { shmdt(p); });
    x.segment.shmaddr = x.image->data = static_cast<char*>(address);
    x.segment.readOnly = True;
    // A server that cannot reach the memory reports an error.
    const bool attached = XShmAttach(display, &x.segment) != 0;
    XSync(display, False);
    // Marked for removal now: the segment goes once both sides have let it go.
    shmctl(x.segment.shmid, IPC_RMID, nullptr);
    if (!attached || x.errors->any) {
        error = "the X server could not attach the shared memory";
        return nullptr;
    }
    x.attached = true;
    x.gc = XCreateGC(display, x.window, 0, nullptr);
    if (x.gc == nullptr) {
        error = "no graphics context for the window";
        return nullptr;
    }
    // A new segment comes filled with zeros: a black picture.
    picture->mPitch = x.image->bytes_per_line;
    picture->mWidth = width;
    picture->mHeight = height;
    return picture;
}

SharedPicture::~SharedPicture()
{
    if (mX == nullptr)
        return;
    X11& x = *mX;
    std::lock_guard<std::mutex> lock(x.lock);
    if (x.display == nullptr)
        return;
    x.WaitForPut();
    if (x.gc != nullptr)
        XFreeGC(x.display, x.gc);
    if (x.attached) {
        XShmDetach(x.display, &x.segment);
        XSync(x.display, False);
    }
    if (x.image != nullptr) {
        x.image->data = nullptr; // the memory is not the image's to free
        XDestroyImage(x.image);
    }
    XCloseDisplay(x.display);
    StopRouting(x.display);
    x.display = nullptr;
}

bool SharedPicture::Put(const ScreenArea& part, int x, int y, std::string& error)
{
    const int left = std::max(part.x, 0), top = std::max(part.y, 0);
    const int right = int(std::min<int64_t>(int64_t(part.x) + part.width, mWidth));
    const int bottom = int(std::min<int64_t>(int64_t(part.y) + part.height, mHeight));
    if (right <= left || bottom <= top)
        return true;
    X11& xs = *mX;
    std::lock_guard<std::mutex> lock(xs.lock);
    xs.WaitForPut();
    if (xs.errors->any) {
        // Whatever went wrong (the window or the segment gone), no later put can be trusted.
        const XErrorEvent& first = xs.errors->first;
        char text[160] = "";
        XGetErrorText(xs.display, first.error_code, text, sizeof text);
        error = "the X server reported an error on the shared picture (" + std::string(text) + ", request "
                + std::to_string(first.request_code) + "." + std::to_string(first.minor_code) + ")";
        return false;
    }
    if (XShmPutImage(xs.display, xs.window, xs.gc, xs.image, left, top, x + left, y + top, unsigned(right - left),
                     unsigned(bottom - top), True)
        == 0) {
        error = "the X server refused the shared picture";
        return false;
    }
    XFlush(xs.display);
    xs.putPending = true;
    return true;
}

unsigned long SharedPicture::Segment() const
{
    return mX->segment.shmseg;
}

std::function<void()> SharedPicture::ReadGate() const
{
    return [x = mX] {
        std::lock_guard<std::mutex> lock(x->lock);
        x->WaitForPut();
    };
}

} // namespace Platform

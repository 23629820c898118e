/*
 * Shows a modal OK or Yes/No box through SDL, or answers it without one. An installed handler
 * comes first. Without a usable display, or when SDL fails to show the box, the request is printed
 * to standard error and the default answer is returned. The handler sits in a global guarded by a
 * mutex and is copied out before it is called.
 */
#include "platform/window/MessageBox.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <strings.h>

namespace Platform {

namespace {

std::mutex gHandlerMutex;
// Empty when no handler is installed; read and written only under gHandlerMutex.
MessageBoxHandler gHandler;

// The first driver of a comma-separated SDL_VIDEODRIVER list, or the running one.
std::string VideoDriver()
{
    // Once video is running, the driver SDL actually chose counts rather than the environment; a
    // null name becomes "".
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        const char* current = SDL_GetCurrentVideoDriver();
        return current != nullptr ? current : "";
    }
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    std::string driver = asked != nullptr ? asked : "";
    // "x11,wayland" gives "x11"; with no comma find returns npos and the whole value is kept; an
    // unset variable gives "".
    return driver.substr(0, driver.find(','));
}

bool HasDisplay()
{
    std::string driver = VideoDriver();
    // The comparison ignores case, so "DUMMY" also means no display.
    if (strcasecmp(driver.c_str(), "dummy") == 0 || strcasecmp(driver.c_str(), "offscreen") == 0)
        return false;
    // Running video with a real driver is taken as a display without looking at the environment
    // variables.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
        return true;
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // An empty DISPLAY or WAYLAND_DISPLAY counts the same as an unset one.
    return (x11 != nullptr && x11[0] != '\0') || (wayland != nullptr && wayland[0] != '\0');
}

MessageBoxResult DefaultAnswer(const MessageBoxRequest& request)
{
    // The default is the button Enter would pick, the first one.
    return request.buttons == MessageBoxButtons::YesNo ? MessageBoxResult::Yes : MessageBoxResult::Ok;
}

std::string WithoutCarriageReturns(const std::string& text)
{
    std::string result;
    // Only the '\r' of a "\r\n" pair is dropped, so "a\r\nb" becomes "a\nb"; a lone '\r' stays.
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            result += text[i];
    return result;
}

MessageBoxResult PrintInstead(const MessageBoxRequest& request)
{
    MessageBoxResult answer = DefaultAnswer(request);
    std::string line = WithoutCarriageReturns(request.caption) + ": " + WithoutCarriageReturns(request.text);
    if (request.buttons == MessageBoxButtons::YesNo)
        line += " [Yes]";
    line += "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    return answer;
}

Uint32 IconFlags(MessageBoxIcon icon)
{
    switch (icon) {
    case MessageBoxIcon::Error:
        return SDL_MESSAGEBOX_ERROR;
    case MessageBoxIcon::Warning:
        return SDL_MESSAGEBOX_WARNING;
    case MessageBoxIcon::Information:
    case MessageBoxIcon::Question:
        return SDL_MESSAGEBOX_INFORMATION;
    case MessageBoxIcon::None:
        break;
    }
    return 0;
}

} // namespace

MessageBoxResult ShowMessageBox(const MessageBoxRequest& request, SDL_Window* parent)
{
    MessageBoxHandler handler;
    {
        std::lock_guard<std::mutex> lock(gHandlerMutex);
        // The handler is called outside the lock, so it may itself call SetMessageBoxHandler
        // without deadlocking on the non-recursive mutex.
        handler = gHandler;
    }
    if (handler)
        return handler(request);
    if (!HasDisplay())
        return PrintInstead(request);

    // Button ids are the answers; Enter picks the first button, Escape the closing answer.
    const int ok = int(MessageBoxResult::Ok), yes = int(MessageBoxResult::Yes), no = int(MessageBoxResult::No);
    // Each button id is the int value of its MessageBoxResult, so a pressed id converts straight
    // back to the answer.
    SDL_MessageBoxButtonData okButtons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, ok, "OK"}};
    SDL_MessageBoxButtonData yesNoButtons[] = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, yes, "Yes"},
                                               {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, no, "No"}};
    bool yesNo = request.buttons == MessageBoxButtons::YesNo;
    SDL_MessageBoxData data = {};
    data.flags = IconFlags(request.icon);
    data.window = parent;
    data.title = request.caption.c_str();
    data.message = request.text.c_str();
    data.numbuttons = yesNo ? 2 : 1;
    data.buttons = yesNo ? yesNoButtons : okButtons;
    // -1 matches none of the ids; if it is still -1 after the box closes, the closing answer below
    // is used.
    int pressed = -1;
    if (SDL_ShowMessageBox(&data, &pressed) != 0)
        return PrintInstead(request);
    if (pressed == yes || pressed == no || pressed == ok)
        return MessageBoxResult(pressed);
    // A box closed without a button answers No for Yes/No and OK otherwise.
    return yesNo ? MessageBoxResult::No : MessageBoxResult::Ok;
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler)
{
    std::lock_guard<std::mutex> lock(gHandlerMutex);
    MessageBoxHandler previous = std::move(gHandler);
    gHandler = std::move(handler);
    return previous;
}

} // namespace Platform

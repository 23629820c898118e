/*
 * Routes clipboard access through an atomic pointer that starts at a file-level SdlClipboard. Text
 * is converted between code page 1252 and SDL's UTF-8 on every write and read.
 */
#include "platform/window/Clipboard.h"

#include "platform/system/CodePage1252.h"

#include <SDL.h>

#include <atomic>

namespace Platform {

namespace {
SdlClipboard gSdlClipboard;
std::atomic<Clipboard*> gClipboard{&gSdlClipboard};
} // namespace

bool SdlClipboard::SetText(const std::string& text)
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return false;
    return SDL_SetClipboardText(CodePage1252ToUtf8(text).c_str()) == 0;
}

std::string SdlClipboard::GetText()
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || !SDL_HasClipboardText())
        return std::string();
    char* utf8 = SDL_GetClipboardText();
    if (utf8 == nullptr)
        return std::string();
    std::string text = Utf8ToCodePage1252(utf8);
    // The string SDL returned is freed only after it has been converted.
    SDL_free(utf8);
    return text;
}

Clipboard& GetClipboard()
{
    return *gClipboard.load();
}

Clipboard* SetClipboard(Clipboard* clipboard)
{
    // Null maps back to the SDL instance, so GetClipboard never dereferences null.
    return gClipboard.exchange(clipboard != nullptr ? clipboard : &gSdlClipboard);
}

} // namespace Platform

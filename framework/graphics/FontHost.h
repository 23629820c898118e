#pragma once

#include "framework/graphics/SharedImageRef.h"

#include <string>

namespace Zorva {

class MemoryImage;

// What image fonts need of the application object: glyph sheets shared by file name,
// copies of the sheets a font rescales for itself, and the report of a broken font
// descriptor. The application implements it (its own ShowFatalError then takes the
// reports); tests hand in images of their own.
class FontHost {
public:
    FontHost() = default;
    FontHost(const FontHost&) = delete;
    FontHost& operator=(const FontHost&) = delete;
    virtual ~FontHost() = default;

    // The shared image of a file (loaded on first request) under a variant name; an empty
    // reference when it cannot be loaded. isNew, when given, tells whether this request
    // loaded it.
    virtual SharedImageRef GetSharedImage(const std::string& fileName, const std::string& variant,
                                          bool* isNew) = 0;
    // A new image with the same pixels and attributes, owned by the caller; null for null.
    virtual MemoryImage* CopyImage(MemoryImage* image);
    // Shows the text (code page 1252) and returns; the caller goes on. Goes to the running
    // application's fatal-error box (the host installed with SetAppFontHost), or without
    // one to a platform message box (standard error when there is no display).
    virtual void ShowFatalError(const std::string& text);

    // What CopyImage does unless the application does more.
    static MemoryImage* CopyMemoryImage(MemoryImage* image);
};

// The running application as a font host: it takes the fatal-error reports of other hosts
// and stands for the application in system fonts made without one. Null outside the
// application's lifetime.
FontHost* GetAppFontHost();
// Installed by the application object at construction, cleared (null) at its end.
void SetAppFontHost(FontHost* host);

} // namespace Zorva

#pragma once

#include <string>

namespace Platform {

// The desktop clipboard, holding text in the program's code page 1252.
class Clipboard {
public:
    virtual ~Clipboard() = default;
    // False when the clipboard could not be written.
    virtual bool SetText(const std::string& text) = 0;
    // Empty when the clipboard holds no text or cannot be read.
    virtual std::string GetText() = 0;
};

// The SDL clipboard, which holds UTF-8; it needs the video subsystem and is empty
// without it. Characters the code page lacks are read as '?'.
class SdlClipboard : public Clipboard {
public:
    bool SetText(const std::string& text) override;
    std::string GetText() override;
};

// A clipboard of its own in memory. For tests.
class FakeClipboard : public Clipboard {
public:
    bool SetText(const std::string& text) override
    {
        mText = text;
        ++mWrites;
        return true;
    }
    std::string GetText() override { return mText; }

    std::string mText;
    int mWrites = 0;
};

// The clipboard in use: the SDL one unless a test installed another.
Clipboard& GetClipboard();
// Installs a clipboard (not owned) and returns the previous one; null restores SDL's.
Clipboard* SetClipboard(Clipboard* clipboard);

} // namespace Platform

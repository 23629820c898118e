#pragma once

#include <string>
#include <vector>

namespace Platform {

// Opens web pages in the user's browser.
class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;
    // Asks the desktop to open the page; true when the request was handed on. Only http
    // and https addresses are opened.
    virtual bool Open(const std::string& url) = 0;
};

// Runs "xdg-open" with the address as its one argument (never through a shell). The
// child is reaped in the background.
class XdgUrlLauncher : public UrlLauncher {
public:
    bool Open(const std::string& url) override;
};

// Records the addresses instead of opening them. For tests.
class FakeUrlLauncher : public UrlLauncher {
public:
    bool Open(const std::string& url) override
    {
        mOpened.push_back(url);
        return mSucceed;
    }

    std::vector<std::string> mOpened;
    bool mSucceed = true;
};

// True for an address the launcher may open: "http://" or "https://" (any letter case)
// followed by at least one character, and no control characters.
bool IsWebAddress(const std::string& url);

// The launcher in use: xdg-open unless a test installed another.
UrlLauncher& GetUrlLauncher();
// Installs a launcher (not owned) and returns the previous one; null restores xdg-open.
UrlLauncher* SetUrlLauncher(UrlLauncher* launcher);

} // namespace Platform

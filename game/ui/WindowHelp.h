#pragma once

#include "game/common/Singleton.h"
#include "game/effects/LiveValue.h"
#include "game/ui/WindowBase.h"

#include <string>
#include <vector>

namespace Zorva {
class Image;
class Rect;
} // namespace Zorva

class ActionScript;
class ButtonBase;

// One page of the help book; the rectangle is its text area, in the window's coordinates.
class HelpListBase {
public:
    int32_t mTop = 80;
    int32_t mLeft = 135;
    int32_t mWidth = 420;
    int32_t mHeight = 420;

    virtual ~HelpListBase() = default;
    virtual void UpdateFraction(float) {}
    virtual void Draw(Zorva::Graphics*) {}

protected:
    // The page's title, centred over the text area.
    void DrawTitle(Zorva::Graphics* g, const std::string& key) const;
};

// The rules of the three modes beside their animated demonstrations.
class HelpListIntro : public HelpListBase {
public:
    // Private copies; null when a script could not be cloned.
    ActionScript* mChainDemo = nullptr;
    ActionScript* mSwapDemo = nullptr;
    ActionScript* mGroupDemo = nullptr;

    HelpListIntro();
    ~HelpListIntro() override;
    void UpdateFraction(float frames) override;
    void Draw(Zorva::Graphics* g) override;
};

class HelpListTips : public HelpListBase {
public:
    void Draw(Zorva::Graphics* g) override;
};

class HelpListCredits : public HelpListBase {
public:
    void Draw(Zorva::Graphics* g) override;
};

// The pages on their sheet of paper; a turn slides them vertically.
class HelpBook {
public:
    static constexpr float kTurnSpeed = 0.02f; // pages per tick
    static constexpr int kPaperX = 61;
    static constexpr int kPaperY = 72;

    LiveValue mPage{0, kTurnSpeed};
    std::vector<HelpListBase*> mPages; // owned
    Zorva::Image* mPaper;              // not owned

    HelpBook();
    HelpBook(const HelpBook&) = delete;
    HelpBook& operator=(const HelpBook&) = delete;
    ~HelpBook();

    // The page the book is at or turning to.
    int TargetPage() const { return int(mPage.mTarget); }
    // False at the last (first) page; otherwise the target moves one page on (back).
    bool NextPage();
    bool PreviousPage();
    void UpdateFraction(float frames);
    void Draw(Zorva::Graphics* g);
};

// The help as a small book between two scroll rolls. Closes with result 0.
class WindowHelp : public Singleton<WindowHelp>, public WindowBase {
public:
    static constexpr int kDialogId = 105;
    static constexpr int kCloseId = 0;
    static constexpr int kPreviousId = 1;
    static constexpr int kNextId = 2;

    HelpBook* mBook;
    Zorva::Image* mRollTop;
    Zorva::Image* mRollBottom;
    Zorva::Image* mStamp;
    ButtonBase* mCloseButton; // children, deleted with the window
    ButtonBase* mPreviousButton;
    ButtonBase* mNextButton;

    WindowHelp();
    ~WindowHelp() override;

    // The book's turn, with the turning sound when it moved.
    bool NextPage();
    bool PreviousPage();

    void UpdateFraction(float frames) override;
    void Draw(Zorva::Graphics* g) override;
    void KeyDown(int key) override;
    using WindowBase::MouseDown;
    void MouseDown(int x, int y, int button, int clickCount) override;
    void OnButtonRelease(int id) override;
};

// Word-wrapped, left-aligned text with a faint black shadow one pixel down and right, in
// the current colour; returns the height of the wrapped text.
int DrawShadowText(Zorva::Graphics* g, const Zorva::Rect& rect, const std::string& text, int lineSpacing);
// The same at 85 % size, filling the rectangle's width at the smaller size.
int DrawShadowTextScaled(Zorva::Graphics* g, const Zorva::Rect& rect, const std::string& text, int lineSpacing);

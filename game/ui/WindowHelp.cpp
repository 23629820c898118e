/*
 * Builds the help window: a book of three pages (intro with animated demos, tips, credits) that
 * scroll vertically on a paper picture, framed by rolls and a stamp drawn on top. HelpBook owns
 * the pages and keeps the page index in a LiveValue whose target moves by one per request while
 * its current value slides toward it. The window turns Up, Down, clicks and its arrow buttons into
 * NextPage and PreviousPage. It forwards UpdateFraction so that only the target page's demos
 * advance.
 */
#include "game/ui/WindowHelp.h"

#include "framework/app/ZorvaAppBase.h"
#include "framework/files/Rect.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "game/app/GlobalLookups.h"
#include "game/effects/ActionScript.h"
#include "game/effects/ActionScriptManager.h"
#include "game/ui/ButtonBase.h"
#include "platform/window/VirtualKeys.h"

#include <cmath>

using namespace Zorva;

namespace {

constexpr int kHelpLineSpacing = 19;
constexpr float kHelpSmallScale = 0.85f;
// About 1/0.85: text boxes are widened by this factor before being drawn at 0.85, so they cover
// roughly the same screen width.
constexpr float kHelpSmallScaleInverse = 1.1764705f;
// The tips stand this far apart, so that one ends visibly before the next begins.
constexpr int kTipGap = 6;
// The credits' headings on the book's dark paper: the window font in a light colour.
constexpr const char* kCreditHeadingFont = "FONT_WINDOW_LIGHT";
const Color kHelpWhite(255, 255, 255, 255);

ButtonBase* MakeHelpButton(int id, ButtonListener* listener, const char* image, const char* downImage, int x, int y)
{
    auto* button = new ButtonBase(id, listener);
    button->mButtonImage = GetImageById(image);
    button->mDownImage = GetImageById(downImage);
    button->SizeToImage();
    button->Move(x, y);
    return button;
}

// The width and height of a picture, 0 for none.
int HelpImageWidth(Image* image)
{
    return image != nullptr ? image->mWidth : 0;
}
int HelpImageHeight(Image* image)
{
    return image != nullptr ? image->mHeight : 0;
}

// One block of centred lines at y in the text area; returns its height.
int DrawCreditBlock(Graphics* g, const HelpListBase& page, int y, const std::string& key)
{
    return g->DrawStringWrapped(Rect(page.mLeft, y, page.mWidth, 1), GetLocalizedString(key), kHelpLineSpacing, 0);
}

} // namespace

int DrawShadowText(Graphics* g, const Rect& rect, const std::string& text, int lineSpacing)
{
    g->PushState();
    // The colour in force on entry is kept for the main text, drawn after a shadow that is offset
    // one pixel down and right, in black at alpha 64.
    const Color color = g->GetColor();
    g->SetColor(Color(0, 0, 0, 64));
    g->DrawStringWrapped(Rect(rect.mX + 1, rect.mY + 1, rect.mWidth, rect.mHeight), text, lineSpacing, -1);
    g->SetColor(color);
    const int height = g->DrawStringWrapped(rect, text, lineSpacing, -1);
    g->PopState();
    return height;
}

int DrawShadowTextScaled(Graphics* g, const Rect& rect, const std::string& text, int lineSpacing)
{
    g->PushState();
    // Scaled about the box's top-left so that corner stays put: a 270-wide box becomes 317 wide
    // and shows about 269 wide. The height comes back in units before the scale.
    const Rect wide(rect.mX, rect.mY, int(float(rect.mWidth) * kHelpSmallScaleInverse),
                    int(float(rect.mHeight) * kHelpSmallScaleInverse));
    g->SetScale(kHelpSmallScale, kHelpSmallScale, float(rect.mX), float(rect.mY));
    const int height = DrawShadowText(g, wide, text, lineSpacing);
    g->PopState();
    return height;
}

void HelpListBase::DrawTitle(Graphics* g, const std::string& key) const
{
    g->SetFont(GetFontById("FONT_CAPTION"));
    g->DrawMarkupString(GetLocalizedString(key), mLeft + mWidth / 2, mTop + 30, -1, 0);
}

HelpListIntro::HelpListIntro()
{
    ActionScriptManager* manager = ActionScriptManager::GetInstance();
    // A script that was never loaded leaves its copy null and its place empty.
    manager->GetClone(kTutorialScripts[0].name, mChainDemo);
    manager->GetClone(kTutorialScripts[1].name, mSwapDemo);
    manager->GetClone(kTutorialScripts[2].name, mGroupDemo);
}

HelpListIntro::~HelpListIntro()
{
    // The page owns its clones; deleting a null one does nothing.
    delete mChainDemo;
    delete mSwapDemo;
    delete mGroupDemo;
}

void HelpListIntro::UpdateFraction(float frames)
{
    for (ActionScript* demo : {mChainDemo, mSwapDemo, mGroupDemo})
        if (demo != nullptr)
            demo->Update(frames);
}

void HelpListIntro::Draw(Graphics* g)
{
    g->PushState();
    g->SetColor(kHelpWhite);
    DrawTitle(g, "window_helppage_intro");
    const int left = mLeft;
    int y = mTop + 35;
    g->SetFont(GetFontById("FONT_HELP_LINE"));
    const std::string intro = GetLocalizedString("hb_intro_text1");
    // The intro paragraph starts 35 pixels below the top, and the demos start 20 pixels below the
    // paragraph.
    y += g->DrawStringWrapped(Rect(left, y, mWidth, 1), intro, kHelpLineSpacing, -1) + 20;

    // The demos zigzag left, right, left with their rules beside them.
    struct Row {
        ActionScript* demo;
        int demoX;
        int textX;
        const char* rule;
    };
    const Row rows[] = {
        {mSwapDemo, left + 20, left + 150, "hb_intro_rule_swap"},
        {mGroupDemo, left + 300, left, "hb_intro_rule_group"},
        {mChainDemo, left + 20, left + 150, "hb_intro_rule_chain"},
    };
    for (const Row& row : rows) {
        // Demos draw at three-quarter size, with their rule in a box starting 18 pixels higher.
        // Each row advances 15 plus the scaled demo height, floored: a 120-tall demo moves y by
        // 105, and a missing demo by 15 alone.
        if (row.demo != nullptr)
            row.demo->DrawAt(g, row.demoX, y, 0.75f);
        DrawShadowTextScaled(g, Rect(row.textX, y - 18, 270, 110), GetLocalizedString(row.rule), kHelpLineSpacing);
        const int demoHeight = row.demo != nullptr ? row.demo->mHeight : 0;
        y += 15 + int(std::floor(double(demoHeight) * 0.75));
    }
    g->PopState();
}

void HelpListTips::Draw(Graphics* g)
{
    g->PushState();
    g->SetColor(kHelpWhite);
    DrawTitle(g, "window_helppage_tips");
    // The whole list is drawn at 0.85 about its top-left, with the width widened by the inverse so
    // lines wrap to about mWidth on screen; y advances in the unscaled units.
    g->SetScale(kHelpSmallScale, kHelpSmallScale, float(mLeft), float(mTop + 40));
    g->SetFont(GetFontById("FONT_HELP_LINE"));
    const int width = int(float(mWidth) * kHelpSmallScaleInverse);
    int y = mTop + 40;
    for (int tip = 1; tip <= 9; ++tip) {
        g->SetColor(tip % 2 == 1 ? Color(255, 255, 0) : Color(255, 200, 200));
        y += DrawShadowText(g, Rect(mLeft, y, width, 1), GetLocalizedString("hb_tips_text" + std::to_string(tip)),
                            kHelpLineSpacing) +
             kTipGap;
    }
    g->PopState();
}

void HelpListCredits::Draw(Graphics* g)
{
    g->PushState();
    g->SetColor(kHelpWhite);
    int y = mTop;
    Image* logo = GetImageById("IMAGE_UI_TALVENOR_LOGO_SMALL");
    if (logo != nullptr)
        g->DrawImage(logo, mLeft + mWidth / 2 - logo->mWidth / 2, y);
    y += HelpImageHeight(logo) + 5;

    // A hide_links of 0 shows the annotation and the site, 1 only the annotation, and 2 or more
    // neither; no app counts as 0.
    const int hideLinks = gZorvaApp != nullptr ? gZorvaApp->GetInteger("hide_links", 0) : 0;
    if (hideLinks <= 1) {
        g->SetFont(GetFontById(kCreditHeadingFont));
        // Each block advances 4 pixels less than its height, pulling the next block up.
        y += DrawCreditBlock(g, *this, y, "hb_talvenor_annotation") - 4;
    }
    if (hideLinks == 0) {
        g->SetFont(GetFontById("FONT_HELP_LINE"));
        y += DrawCreditBlock(g, *this, y, "hb_talvenor_site") - 4;
    }
    y += 15;

    struct Group {
        const char* title;
        std::vector<const char*> people;
    };
    const Group groups[] = {
        {"hb_credits_leader_title", {"hb_credits_leader_1"}},
        {"hb_credits_graphics_title", {"hb_credits_graphics_1", "hb_credits_graphics_2", "hb_credits_graphics_3"}},
        {"hb_credits_music_title", {"hb_credits_music_1"}},
    };
    for (const Group& group : groups) {
        g->SetFont(GetFontById(kCreditHeadingFont));
        y += DrawCreditBlock(g, *this, y, group.title) - 4;
        g->SetFont(GetFontById("FONT_HELP_LINE"));
        for (const char* person : group.people)
            y += DrawCreditBlock(g, *this, y, person) - 4;
    }
    g->PopState();
}

HelpBook::HelpBook() : mPaper(GetImageById("IMAGE_UI_WINDOW_HELP_PAPER"))
{
    // The book owns its pages and deletes them with itself; the index order is intro, tips,
    // credits.
    mPages.push_back(new HelpListIntro());
    mPages.push_back(new HelpListTips());
    mPages.push_back(new HelpListCredits());
}

HelpBook::~HelpBook()
{
    for (HelpListBase* page : mPages)
        delete page;
}

bool HelpBook::NextPage()
{
    const int page = TargetPage();
    // Works from the target, not the sliding position, so presses during a slide keep stepping up
    // to the last page: with three pages, a target of 2 returns false.
    if (page >= int(mPages.size()) - 1)
        return false;
    mPage.SetTargetInt(page + 1);
    return true;
}

bool HelpBook::PreviousPage()
{
    const int page = TargetPage();
    if (page <= 0)
        return false;
    mPage.SetTargetInt(page - 1);
    return true;
}

void HelpBook::UpdateFraction(float frames)
{
    mPage.Update(frames);
    // Only the target page is updated, so the demos on a page sliding out stand still.
    const int page = TargetPage();
    if (page >= 0 && page < int(mPages.size()))
        mPages[size_t(page)]->UpdateFraction(frames);
}

void HelpBook::Draw(Graphics* g)
{
    // Draws the paper and the page of that index, when there is one.
    auto drawSheet = [&](int index) {
        if (mPaper != nullptr)
            g->DrawImage(mPaper, kPaperX, kPaperY);
        if (index >= 0 && index < int(mPages.size()))
            mPages[size_t(index)]->Draw(g);
    };
    g->PushState();
    if (!mPage.IsMoving()) {
        drawSheet(TargetPage());
        g->PopState();
        return;
    }
    const float height = float(HelpImageHeight(mPaper));
    // Clipped to the paper, so the sheets sliding past its edges stay hidden.
    g->SetClipRect(kPaperX, kPaperY, HelpImageWidth(mPaper), HelpImageHeight(mPaper));
    const float current = mPage.mCurrent;
    if (mPage.mTarget - current >= 0) {
        // The leaving page slides up and out while the next one rises from below.
        const int base = int(current);
        // At 0.3, page 0 is drawn shifted up by 0.3 of the paper height and page 1 starts 0.7
        // below; each shift is undone before the next, so both sheets start from the same origin.
        const float f = current - float(base);
        g->TranslateF(0, -f * height);
        drawSheet(base);
        g->TranslateF(0, f * height);
        g->TranslateF(0, height - f * height);
        drawSheet(base + 1);
        g->TranslateF(0, -(height - f * height));
    } else {
        // The leaving page slides down while the previous one comes down from above.
        const int base = int(std::ceil(current));
        // At 1.6 heading to 1: base is 2, f ends at −0.6 and gap at 0.4, so page 2 sits 0.4 down
        // and page 1 sits 0.6 up, the same picture as the forward case at that value.
        float f = -current;
        while (f < -1.0f)
            f += 1.0f;
        const float gap = f + 1.0f;
        g->TranslateF(0, gap * height);
        drawSheet(base);
        g->TranslateF(0, -gap * height);
        g->TranslateF(0, f * height);
        drawSheet(base - 1);
        g->TranslateF(0, -f * height);
    }
    g->PopState();
}

WindowHelp::WindowHelp() : WindowBase(nullptr, "", false, kDialogId)
{
    mClips = false;
    mContentInsetLeft = 140;
    mContentInsetTop = 75;
    mContentInsetRight = 140;
    mContentInsetBottom = 75;
    const int screenWidth = gZorvaApp != nullptr ? gZorvaApp->mWidth : 800;
    const int screenHeight = gZorvaApp != nullptr ? gZorvaApp->mHeight : 600;
    // There is no background picture, so the size is given directly and centred: an 800 by 600
    // screen puts the 679 by 586 window at (61, 7). Without an app, 800 by 600 is assumed.
    Resize(screenWidth / 2 - 339, screenHeight / 2 - 293, 679, 586);
    mRollTop = GetImageById("IMAGE_UI_WINDOW_HELP_ROLL_TOP");
    mRollBottom = GetImageById("IMAGE_UI_WINDOW_HELP_ROLL_BOTTOM");
    mStamp = GetImageById("IMAGE_UI_WINDOW_HELP_STAMP");

    mCloseButton = MakeHelpButton(kCloseId, this, "IMAGE_UI_BUTTON_STAMP", "IMAGE_UI_BUTTON_STAMP_DOWN", 12, 138);
    AddWidget(mCloseButton);
    mPreviousButton = MakeHelpButton(kPreviousId, this, "IMAGE_UI_BUTTON_ARUP", "IMAGE_UI_BUTTON_ARUP_DOWN", 626, 18);
    AddWidget(mPreviousButton);
    mNextButton = MakeHelpButton(kNextId, this, "IMAGE_UI_BUTTON_ARDOWN", "IMAGE_UI_BUTTON_ARDOWN_DOWN", 628, 519);
    AddWidget(mNextButton);

    mBook = new HelpBook();
}

WindowHelp::~WindowHelp()
{
    delete mBook; // the buttons go with the window
}

bool WindowHelp::NextPage()
{
    if (!mBook->NextPage())
        return false;
    // The sound plays only when the target page actually changed.
    PlaySoundById("SOUND_HELPPAGE_SCROLL");
    return true;
}

bool WindowHelp::PreviousPage()
{
    if (!mBook->PreviousPage())
        return false;
    PlaySoundById("SOUND_HELPPAGE_SCROLL");
    return true;
}

void WindowHelp::UpdateFraction(float frames)
{
    WindowBase::UpdateFraction(frames);
    mBook->UpdateFraction(frames);
}

void WindowHelp::Draw(Graphics* g)
{
    // The rolls and stamp are drawn after the book, so the sliding sheets pass beneath them.
    DrawModalShade(g, this);
    WindowBase::Draw(g);
    mBook->Draw(g);
    if (mRollTop != nullptr)
        g->DrawImage(mRollTop, 0, 2);
    if (mRollBottom != nullptr)
        g->DrawImage(mRollBottom, 2, 500);
    if (mStamp != nullptr)
        g->DrawImage(mStamp, 6, 0);
}

void WindowHelp::KeyDown(int key)
{
    // Keys are ignored while an effect hides the window.
    if (!mVisible)
        return;
    WindowBase::KeyDown(key);
    if (key == Platform::VK_RETURN || key == Platform::VK_ESCAPE)
        mResult = 0;
    else if (key == Platform::VK_DOWN)
        NextPage();
    else if (key == Platform::VK_UP)
        PreviousPage();
}

void WindowHelp::MouseDown(int x, int y, int, int)
{
    // A press on the top roll, drawn at (0, 2), turns back; a press anywhere else in the window
    // turns forward.
    const bool onTopRoll = x >= 0 && x < HelpImageWidth(mRollTop) && y >= 2 && y < HelpImageHeight(mRollTop) + 2;
    if (onTopRoll)
        PreviousPage();
    else
        NextPage();
}

void WindowHelp::OnButtonRelease(int id)
{
    WindowBase::OnButtonRelease(id);
    // Base handling runs first; the stamp button closes with 0, and the arrows turn the page.
    if (id == kCloseId)
        mResult = 0;
    else if (id == kPreviousId)
        PreviousPage();
    else if (id == kNextId)
        NextPage();
}

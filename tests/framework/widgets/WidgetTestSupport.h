/*
 * Test doubles for the widget tests: a font with fixed metrics that can log what it draws, a scope
 * that swaps the global widget font factory for one that makes such fonts, an image that has only
 * a size, and widgets and listeners that turn each event into a string. Tests compare the string
 * vectors these helpers fill against expected sequences, then clear them with Take where that is
 * offered. FixedFont and the factory scope only hold pointers to the caller's DrawnText vector, so
 * that vector must outlive every font made from it. Each FixedFontFactoryScope puts back the
 * factory it replaced, so nested scopes must end in reverse order.
 */
#pragma once

#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/ButtonListener.h"
#include "framework/widgets/CheckboxListener.h"
#include "framework/widgets/SliderListener.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetFonts.h"

#include <cstdio>
#include <functional>

#include <string>
#include <vector>

namespace WidgetTesting {

using Zorva::Color;
using Zorva::Font;
using Zorva::Graphics;
using Zorva::Rect;

// Every character is 8 pixels wide except '~' (0, a character the font cannot show); ascent
// 10 with 2 of padding, height 14, lines 16 apart. Records the texts it is asked to draw,
// with the colour and the position in target coordinates.
class FixedFont : public Font {
public:
    // One logged draw call, with the position already shifted by the graphics translation and the
    // clip exactly as passed in.
    struct DrawnText {
        std::string text;
        int x;
        int y;
        uint32_t color;
        Rect clip;
    };

    FixedFont()
    {
        mAscent = 10;
        mAscentPadding = 2;
        mHeight = 14;
        mLineSpacingOffset = 2;
    }
    explicit FixedFont(std::vector<DrawnText>* log) : FixedFont() { mLog = log; }

    // Sums 8 per character and 0 for each '~', so "a~b" measures 16.
    int StringWidth(const std::string& text) override
    {
        int width = 0;
        for (char ch : text)
            width += ch == '~' ? 0 : 8;
        return width;
    }
    void DrawString(Graphics* g, int x, int y, const std::string& text, const Color& color,
                    const Rect& clip) override
    {
        // Empty texts are not logged, and positions are moved into target coordinates, so drawing
        // at (3,4) under a translation of (10,20) logs (13,24).
        if (mLog != nullptr && !text.empty())
            mLog->push_back({text, x + int(g->mTranslateX), y + int(g->mTranslateY), color.ToInt(), clip});
    }
    // The copy shares the same log and keeps the line spacing offset; every other metric comes
    // from the default constructor.
    Font* Duplicate() override
    {
        auto* copy = new FixedFont();
        copy->mLog = mLog;
        copy->mLineSpacingOffset = mLineSpacingOffset;
        return copy;
    }

    // Not owned; null means draw calls are not recorded.
    std::vector<DrawnText>* mLog = nullptr;
};

// Makes every control's default font a FixedFont for the lifetime of the object and
// records what was asked for.
class FixedFontFactoryScope {
public:
    struct Request {
        std::string face;
        int points;
        int charSet;
    };

    explicit FixedFontFactoryScope(std::vector<FixedFont::DrawnText>* log = nullptr)
    {
        // The factory captures this scope, so the scope must stay where it is while the factory is
        // installed. Each call records the face, size and character set, ignores the three flags,
        // and returns a new FixedFont that writes to the same log.
        mPrevious = Zorva::SetWidgetFontFactory(
            [this, log](const std::string& face, int points, int charSet, bool, bool, bool) -> Font* {
                mRequests.push_back({face, points, charSet});
                return new FixedFont(log);
            });
    }
    // Putting the previous factory back ends the swap for every font created after this point.
    ~FixedFontFactoryScope() { Zorva::SetWidgetFontFactory(mPrevious); }

    std::vector<Request> mRequests;

private:
    Zorva::WidgetFontFactory mPrevious;
};

// An image of a size that draws nothing, for controls that only need sizes.
class SizedImage : public Zorva::Image {
public:
    SizedImage(int width, int height)
    {
        mWidth = width;
        mHeight = height;
    }
};

// A widget that counts its updates and reorderings and runs a function on each update.
class UpdateProbe : public Zorva::Widget {
public:
    int updates = 0;
    int reordered = 0;
    std::function<void()> onUpdate;

    // The base update runs first and the count goes up before the callback, so the callback
    // already sees the current tick counted.
    void Update() override
    {
        Widget::Update();
        ++updates;
        if (onUpdate)
            onUpdate();
    }
    void OnReordered() override { ++reordered; }
};

// A widget that writes what reaches it into a shared log as "<name>:<event>".
class LogWidget : public Zorva::Widget {
public:
    LogWidget(std::vector<std::string>& log, std::string name) : mLog(log), mName(std::move(name)) {}

    using Widget::MouseDown;
    using Widget::MouseUp;

    void MouseEnter() override { Add("enter"); }
    void MouseLeave() override { Add("leave"); }
    void MouseMove(int x, int y) override { Add("move " + Point(x, y)); }
    // The using declarations keep the base overloads, such as the one taking a click code,
    // callable next to these overrides.
    void MouseDown(int x, int y, int button, int count) override
    {
        Add("down " + Point(x, y) + " b" + std::to_string(button) + " c" + std::to_string(count));
    }
    void MouseUp(int x, int y, int button, int count) override
    {
        Add("up " + Point(x, y) + " b" + std::to_string(button) + " c" + std::to_string(count));
    }
    void MouseDrag(int x, int y) override { Add("drag " + Point(x, y)); }
    void GotFocus() override
    {
        Widget::GotFocus();
        Add("gotfocus");
    }
    void LostFocus() override
    {
        Widget::LostFocus();
        Add("lostfocus");
    }
    // The key is logged before the base handler runs, so the log order does not depend on what the
    // base does with it.
    void KeyDown(int key) override
    {
        Add("keydown " + std::to_string(key));
        Widget::KeyDown(key);
    }
    void KeyUp(int key) override { Add("keyup " + std::to_string(key)); }
    void KeyChar(char ch) override { Add(std::string("char ") + ch); }
    bool HitTestPoint(int x, int y) override { return !mRefuse.Contains(x, y); }
    void Draw(Graphics*) override { Add("draw"); }
    void DrawDeferredWithPriority(Graphics*, int priority) override { Add("deferred " + std::to_string(priority)); }
    void Update() override
    {
        Widget::Update();
        Add("update");
    }

    Rect mRefuse; // own coordinates that HitTestPoint refuses

private:
    void Add(const std::string& event) { mLog.push_back(mName + ":" + event); }
    static std::string Point(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }

    // Held by reference, so the log vector must outlive the widget.
    std::vector<std::string>& mLog;
    std::string mName;
};

// Writes every notification of the controls into a log, as "press 7 1" or "slider 3 0.25".
class ListenerLog : public Zorva::ButtonListener, public Zorva::CheckboxListener, public Zorva::SliderListener {
public:
    std::vector<std::string> mEvents;

    void OnButtonPress(int id, int clickCount) override { Add("press " + Id(id) + " " + std::to_string(clickCount)); }
    void OnButtonRelease(int id) override { Add("release " + Id(id)); }
    void OnButtonHeld(int id) override { Add("held " + Id(id)); }
    void OnButtonEnter(int id) override { Add("enter " + Id(id)); }
    void OnButtonLeave(int id) override { Add("leave " + Id(id)); }
    void OnButtonMouseMove(int id, int x, int y) override
    {
        Add("move " + Id(id) + " " + std::to_string(x) + "," + std::to_string(y));
    }
    void OnCheckboxChanged(int id, bool checked) override { Add("checkbox " + Id(id) + (checked ? " on" : " off")); }
    // "%g" drops trailing zeros, so 0.25 is logged as "slider 3 0.25" rather than with six
    // decimals.
    void OnSliderChanged(int id, double value) override
    {
        char text[32];
        std::snprintf(text, sizeof text, "%g", value);
        Add("slider " + Id(id) + " " + text);
    }

    // Swapping with an empty vector returns everything logged so far and leaves the log empty for
    // the next step.
    std::vector<std::string> Take()
    {
        std::vector<std::string> taken;
        taken.swap(mEvents);
        return taken;
    }

private:
    void Add(const std::string& event) { mEvents.push_back(event); }
    static std::string Id(int id) { return std::to_string(id); }
};

} // namespace WidgetTesting

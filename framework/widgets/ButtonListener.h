#pragma once

namespace Zorva {

// How buttons report to their owner, by the numeric id given to each button.
class ButtonListener {
public:
    virtual ~ButtonListener() = default;
    virtual void OnButtonPress(int id, int clickCount) { (void)clickCount; OnButtonPress(id); }
    virtual void OnButtonPress(int id) { (void)id; }
    virtual void OnButtonRelease(int id) { (void)id; }
    virtual void OnButtonHeld(int id) { (void)id; }
    virtual void OnButtonEnter(int id) { (void)id; }
    virtual void OnButtonLeave(int id) { (void)id; }
    virtual void OnButtonMouseMove(int id, int x, int y) { (void)id; (void)x; (void)y; }
};

} // namespace Zorva

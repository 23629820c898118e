#pragma once

namespace Zorva {

// How check boxes report a change of state, by the numeric id given to each.
class CheckboxListener {
public:
    virtual ~CheckboxListener() = default;
    virtual void OnCheckboxChanged(int id, bool checked) { (void)id; (void)checked; }
};

} // namespace Zorva

#pragma once

#include <memory>

namespace Zorva {

// An object the application owns is held by a unique_ptr, and used through a raw pointer
// member beside it that outside code may also set: what that member designates is the
// application's to delete. This brings the owner in line with the member before the
// owner is used. An object the member no longer designates stays with whoever replaced it.
template <typename T>
void AdoptView(std::unique_ptr<T>& owner, T* view)
{
    if (owner.get() == view)
        return;
    (void)owner.release();
    owner.reset(view);
}

} // namespace Zorva

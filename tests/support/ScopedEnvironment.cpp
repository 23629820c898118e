/*
 * Set and Unset first record each variable's earlier value, or that it was absent, and then change
 * it. The destructor replays that record newest first, so a variable changed twice ends at the
 * value it had before the first change.
 */
#include "tests/support/ScopedEnvironment.h"

#include <cstdlib>

namespace TestSupport {

ScopedEnvironment::~ScopedEnvironment()
{
    for (auto it = mSaved.rbegin(); it != mSaved.rend(); ++it) {
        // A saved nullopt means the variable did not exist before, so it is removed rather than
        // set to an empty value.
        if (it->second)
            ::setenv(it->first.c_str(), it->second->c_str(), 1);
        else
            ::unsetenv(it->first.c_str());
    }
}

void ScopedEnvironment::Remember(const std::string& name)
{
    const char* value = std::getenv(name.c_str());
    mSaved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
}

void ScopedEnvironment::Set(const std::string& name, const std::string& value)
{
    Remember(name);
    ::setenv(name.c_str(), value.c_str(), 1);
}

void ScopedEnvironment::Unset(const std::string& name)
{
    Remember(name);
    ::unsetenv(name.c_str());
}

} // namespace TestSupport

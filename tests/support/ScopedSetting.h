#pragma once

#include <functional>
#include <type_traits>
#include <utility>

namespace TestSupport {

// Changes a process-wide setting (a clock, a handler, a folder) for its scope and puts the
// earlier value back when the scope ends, also when a failed assertion leaves the test
// early:
//   auto clock = ScopedSetting::Swap(Platform::SetClock, &fakeClock);
//   auto dpi = ScopedSetting::Change(Platform::ScreenDotsPerInch, Platform::SetScreenDotsPerInch, 120);
//   auto folder = ScopedSetting::Keep(GetAppDataFolder, SetAppDataFolder); // the test sets it
class ScopedSetting {
public:
    // For setters that return the value they replace.
    template <typename Value>
    [[nodiscard]] static ScopedSetting Swap(Value (*set)(Value), std::type_identity_t<Value> value)
    {
        Value previous = set(std::move(value));
        return ScopedSetting([set, previous]() { set(previous); });
    }

    // For a getter and a setter: sets the value now.
    template <typename Value, typename Argument>
    [[nodiscard]] static ScopedSetting Change(Value (*get)(), void (*set)(Argument), std::type_identity_t<Value> value)
    {
        ScopedSetting scope = Keep(get, set);
        set(std::move(value));
        return scope;
    }

    // For a getter and a setter: only remembers the value, for a test that sets it itself.
    template <typename Value, typename Argument>
    [[nodiscard]] static ScopedSetting Keep(Value (*get)(), void (*set)(Argument))
    {
        Value previous = get();
        return ScopedSetting([set, previous]() { set(previous); });
    }

    ScopedSetting(ScopedSetting&& other) noexcept : mRestore(std::exchange(other.mRestore, nullptr)) {}
    ScopedSetting(const ScopedSetting&) = delete;
    ScopedSetting& operator=(const ScopedSetting&) = delete;
    ScopedSetting& operator=(ScopedSetting&&) = delete;
    ~ScopedSetting()
    {
        if (mRestore)
            mRestore();
    }

private:
    explicit ScopedSetting(std::function<void()> restore) : mRestore(std::move(restore)) {}

    std::function<void()> mRestore;
};

} // namespace TestSupport

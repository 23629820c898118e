#pragma once

// The game's singleton pattern: the constructor of T stores the one instance, GetInstance
// makes it on first use, and whoever owns it deletes it (which clears the pointer, so the
// next GetInstance makes a fresh one). T derives from Singleton<T>. Not synchronised: an
// instance made on the loading thread is made there before the main thread first uses it.
template <typename T>
class Singleton {
public:
    static T* GetInstance()
    {
        if (sInstance == nullptr)
            new T(); // the constructor stores itself
        return PeekInstance();
    }
    // The instance, or null when none exists; never creates one.
    static T* PeekInstance() { return sInstance != nullptr ? static_cast<T*>(sInstance) : nullptr; }
    // Deletes the instance if there is one.
    static void DeleteInstance() { delete PeekInstance(); }

    virtual ~Singleton()
    {
        if (sInstance == this)
            sInstance = nullptr;
    }
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

protected:
    // Kept as the base until T is whole: T's other bases may still be under construction.
    Singleton() { sInstance = this; }

private:
    static inline Singleton* sInstance = nullptr;
};

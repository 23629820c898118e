#pragma once

#include <string>

// A small cloneable action: fade completions, delays and button actions carry one. Whoever
// holds the pointer owns it and deletes it after use.
class baseCallback {
public:
    virtual ~baseCallback() = default;
    virtual void Invoke() = 0;
    virtual baseCallback* Clone() const = 0;
};

// A member function of T (or of one of its bases) without arguments, on an object.
template <typename T>
class CB_Callback : public baseCallback {
public:
    using Method = void (T::*)();
    CB_Callback(T* object, Method method) : mObject(object), mMethod(method) {}
    void Invoke() override { (mObject->*mMethod)(); }
    baseCallback* Clone() const override { return new CB_Callback(*this); }

private:
    T* mObject;
    Method mMethod;
};

// A free function with one stored argument.
template <typename A>
class CB_CallbackStatic_P1 : public baseCallback {
public:
    using Function = void (*)(A);
    CB_CallbackStatic_P1(Function function, A argument) : mFunction(function), mArgument(argument) {}
    void Invoke() override { mFunction(mArgument); }
    baseCallback* Clone() const override { return new CB_CallbackStatic_P1(*this); }

private:
    Function mFunction;
    A mArgument;
};

// Member functions with one, two or three stored arguments.
template <typename T, typename A>
class CB_Callback_P1 : public baseCallback {
public:
    using Method = void (T::*)(A);
    CB_Callback_P1(T* object, Method method, A a) : mObject(object), mMethod(method), mA(a) {}
    void Invoke() override { (mObject->*mMethod)(mA); }
    baseCallback* Clone() const override { return new CB_Callback_P1(*this); }

private:
    T* mObject;
    Method mMethod;
    A mA;
};

template <typename T, typename A, typename B>
class CB_Callback_P2 : public baseCallback {
public:
    using Method = void (T::*)(A, B);
    CB_Callback_P2(T* object, Method method, A a, B b) : mObject(object), mMethod(method), mA(a), mB(b) {}
    void Invoke() override { (mObject->*mMethod)(mA, mB); }
    baseCallback* Clone() const override { return new CB_Callback_P2(*this); }

private:
    T* mObject;
    Method mMethod;
    A mA;
    B mB;
};

template <typename T, typename A, typename B, typename C>
class CB_Callback_P3 : public baseCallback {
public:
    using Method = void (T::*)(A, B, C);
    CB_Callback_P3(T* object, Method method, A a, B b, C c)
        : mObject(object), mMethod(method), mA(a), mB(b), mC(c)
    {
    }
    void Invoke() override { (mObject->*mMethod)(mA, mB, mC); }
    baseCallback* Clone() const override { return new CB_Callback_P3(*this); }

private:
    T* mObject;
    Method mMethod;
    A mA;
    B mB;
    C mC;
};

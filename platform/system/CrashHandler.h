#pragma once

#include <cstddef>
#include <cstdint>

namespace Platform {

// Exception codes a crash is reported with. The report names a crash by the code the
// same fault has under Windows, so the codes are Windows' numbers.
constexpr uint32_t kExceptionAccessViolation = 0xC0000005;
constexpr uint32_t kExceptionInPageError = 0xC0000006;
constexpr uint32_t kExceptionDatatypeMisalignment = 0x80000002;
constexpr uint32_t kExceptionBreakpoint = 0x80000003;
constexpr uint32_t kExceptionSingleStep = 0x80000004;
constexpr uint32_t kExceptionIllegalInstruction = 0xC000001D;
constexpr uint32_t kExceptionPrivilegedInstruction = 0xC0000096;
constexpr uint32_t kExceptionIntDivideByZero = 0xC0000094;
constexpr uint32_t kExceptionIntOverflow = 0xC0000095;
constexpr uint32_t kExceptionArrayBoundsExceeded = 0xC000008C;
constexpr uint32_t kExceptionFltDivideByZero = 0xC000008E;
constexpr uint32_t kExceptionFltInexactResult = 0xC000008F;
constexpr uint32_t kExceptionFltInvalidOperation = 0xC0000090;
constexpr uint32_t kExceptionFltOverflow = 0xC0000091;
constexpr uint32_t kExceptionFltUnderflow = 0xC0000093;
// abort(): what a C runtime's abort raises.
constexpr uint32_t kExceptionFatalAppExit = 0x40000015;
// An uncaught C++ exception.
constexpr uint32_t kExceptionCppUncaught = 0xE06D7363;

// The exception code of a fatal signal and its si_code.
uint32_t ExceptionCodeForSignal(int signal, int signalCode);

// x86-64 general registers at the crash.
struct CrashRegisters {
    uint64_t rax = 0, rbx = 0, rcx = 0, rdx = 0, rsi = 0, rdi = 0;
    uint64_t r8 = 0, r9 = 0, r10 = 0, r11 = 0, r12 = 0, r13 = 0, r14 = 0, r15 = 0;
    uint64_t rip = 0, rsp = 0, rbp = 0, flags = 0;
    uint16_t cs = 0, fs = 0, gs = 0;
};

// What the handler knows of a crash. Filled inside the signal handler without allocating.
struct CrashRecord {
    static constexpr int kMaxFrames = 128;

    int signal = 0;     // 0: std::terminate
    int signalCode = 0; // si_code
    uint32_t exceptionCode = 0;
    uintptr_t address = 0;      // the instruction that failed
    uintptr_t faultAddress = 0; // the memory a SIGSEGV or SIGBUS touched
    long threadId = 0;          // kernel thread id
    bool hasRegisters = false;
    CrashRegisters registers;
    // Return addresses from the crashing code outwards; the handler's own frames and the
    // signal trampoline are left out where the failing instruction is found among them.
    void* frames[kMaxFrames] = {};
    int frameCount = 0;
    // For std::terminate: the uncaught exception's type and text, when there is one.
    const char* reason = nullptr;
};

// What runs at a crash, in order, on the crashing thread:
//  firstStep: inside the signal handler, async-signal-safe calls only (no malloc, no
//             stdio, no locks): the minimal report that must exist whatever follows;
//  report:    everything else (formatting, symbols, windows). It may fail half-way; the
//             first step's output is then what remains.
// Afterwards the signal's default action is restored and the signal raised again (abort
// for std::terminate), so the process ends as it would have without the handler.
struct CrashHooks {
    void (*firstStep)(const CrashRecord& record) = nullptr;
    void (*report)(const CrashRecord& record) = nullptr;
};

// Catches SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP and SIGABRT on an alternate stack of
// the calling thread, and std::terminate. Installing again replaces the hooks. The
// previous actions are put back at process exit. True when every action was installed.
bool InstallCrashHandler(const CrashHooks& hooks);
// Puts the actions and the terminate handler back as they were before the install.
void RemoveCrashHandler();
bool IsCrashHandlerInstalled();

// Gives the calling thread an alternate signal stack, so that a stack overflow on it is
// reported too (the installing thread gets one). The stack is kept until the process ends.
bool PrepareThreadForCrashes();

// An alternate signal stack for the calling thread while the object lives, for threads
// that end before the process does: a stack overflow on the thread is reported too. A
// thread that has a large enough stack already keeps it and the object does nothing; a
// smaller one is given back at the end. Create and
// destroy it on the same thread, outside any signal handler.
class ThreadCrashStack {
public:
    ThreadCrashStack();
    ~ThreadCrashStack();
    ThreadCrashStack(const ThreadCrashStack&) = delete;
    ThreadCrashStack& operator=(const ThreadCrashStack&) = delete;

    // The thread has an alternate stack (its own or this object's).
    bool IsReady() const { return mReady; }

private:
    void* mMemory = nullptr; // this object's mapping, guard page included
    bool mReady = false;
    // The thread's stack before, too small to use; given back at the end.
    void* mPreviousStack = nullptr;
    size_t mPreviousSize = 0;
    bool mPreviousEnabled = false;
};

// The kernel's id of the calling thread (async-signal-safe).
long CurrentThreadId();

// Text built without allocating, for the first step of a crash report. Text beyond the
// capacity is dropped.
class SignalSafeText {
public:
    static constexpr size_t kCapacity = 8192;

    SignalSafeText& Append(const char* text);
    SignalSafeText& Append(const char* text, size_t size);
    // Hexadecimal with at least minDigits digits.
    SignalSafeText& AppendHex(uint64_t value, int minDigits, bool upperCase);
    SignalSafeText& AppendDecimal(int64_t value);

    void Clear() { mSize = 0; }
    const char* Data() const { return mText; }
    size_t Size() const { return mSize; }

private:
    char mText[kCapacity];
    size_t mSize = 0;
};

// A file written with open, write and close only (async-signal-safe).
class SignalSafeFile {
public:
    SignalSafeFile() = default;
    ~SignalSafeFile() { Close(); }
    SignalSafeFile(const SignalSafeFile&) = delete;
    SignalSafeFile& operator=(const SignalSafeFile&) = delete;

    // Creates or truncates the file.
    bool Open(const char* path);
    bool Write(const char* data, size_t size);
    bool Write(const SignalSafeText& text) { return Write(text.Data(), text.Size()); }
    // True when the file was opened and everything written and closed.
    bool Close();

private:
    int mFd = -1;
    bool mOk = false;
};

} // namespace Platform

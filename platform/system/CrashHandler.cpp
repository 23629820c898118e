/*
 * Catches fatal signals and uncaught C++ exceptions. It fills one static CrashRecord with the
 * signal, the matching exception code, the registers and the stack frames, and passes it to the
 * caller's hooks; then the process dies by the original signal or by abort. InstallCrashHandler
 * puts OnFatalSignal on an alternate stack and OnTerminate into std::terminate, keeping the
 * previous actions so that RemoveCrashHandler, which also runs at exit, can restore them. Threads
 * get that alternate stack from PrepareThreadForCrashes or from a ThreadCrashStack. SignalSafeText
 * and SignalSafeFile let hooks format text in fixed buffers and write it with plain system calls.
 */
#include "platform/system/CrashHandler.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <exception>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <typeinfo>
#include <ucontext.h>
#include <unistd.h>

namespace Platform {

namespace {

// Each signal listed here is caught on install and reset to its default action before the process
// ends.
const int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT};
constexpr int kSignalCount = int(sizeof(kSignals) / sizeof(kSignals[0]));

// Room for the report steps, which format text, look up symbols and may show a window.
constexpr size_t kAltStackSize = 1024 * 1024;

CrashHooks gHooks;
// Indexed like kSignals, with one saved action per caught signal.
struct sigaction gPreviousActions[kSignalCount];
std::terminate_handler gPreviousTerminate = nullptr;
std::atomic<bool> gInstalled{false};
// Kept apart from gInstalled, so installing again after a removal does not register RemoveAtExit a
// second time.
bool gExitHookRegistered = false;
// The thread that is reporting a crash; 0 while none is.
std::atomic<long> gCrashingThread{0};
// The record lives outside the alternate stack: it is large and must not need malloc.
CrashRecord gRecord;
// The uncaught exception's text for std::terminate.
char gReason[1024];

void CopyText(char* target, size_t capacity, const char* text)
{
    size_t length = std::strlen(text);
    // Text that does not fit is cut to capacity - 1 bytes so that the terminator always fits;
    // capacity must be at least 1.
    if (length >= capacity)
        length = capacity - 1;
    std::memcpy(target, text, length);
    target[length] = '\0';
}

void FillRegisters(const ucontext_t* context, CrashRecord& record)
{
#if defined(__x86_64__)
    const greg_t* g = context->uc_mcontext.gregs;
    CrashRegisters& r = record.registers;
    r.rax = uint64_t(g[REG_RAX]);
    r.rbx = uint64_t(g[REG_RBX]);
    r.rcx = uint64_t(g[REG_RCX]);
    r.rdx = uint64_t(g[REG_RDX]);
    r.rsi = uint64_t(g[REG_RSI]);
    r.rdi = uint64_t(g[REG_RDI]);
    r.r8 = uint64_t(g[REG_R8]);
    r.r9 = uint64_t(g[REG_R9]);
    r.r10 = uint64_t(g[REG_R10]);
    r.r11 = uint64_t(g[REG_R11]);
    r.r12 = uint64_t(g[REG_R12]);
    r.r13 = uint64_t(g[REG_R13]);
    r.r14 = uint64_t(g[REG_R14]);
    r.r15 = uint64_t(g[REG_R15]);
    r.rip = uint64_t(g[REG_RIP]);
    r.rsp = uint64_t(g[REG_RSP]);
    r.rbp = uint64_t(g[REG_RBP]);
    r.flags = uint64_t(g[REG_EFL]);
    // cs, gs and fs, 16 bits each from the low end.
    const uint64_t segments = uint64_t(g[REG_CSGSFS]);
    r.cs = uint16_t(segments);
    r.gs = uint16_t(segments >> 16);
    r.fs = uint16_t(segments >> 32);
    record.hasRegisters = true;
    // The crash address is the faulting instruction, which CaptureFrames then looks for among the
    // backtrace frames.
    record.address = uintptr_t(r.rip);
#else
    (void)context;
    (void)record;
#endif
}

// backtrace() from inside the handler starts with the handler's own frames; the crash
// begins at the failing instruction. Without it among the frames all of them are kept.
void CaptureFrames(CrashRecord& record)
{
    void* frames[CrashRecord::kMaxFrames];
    int count = backtrace(frames, CrashRecord::kMaxFrames);
    int first = 0;
    if (record.address != 0) {
        for (int i = 0; i < count; ++i) {
            if (uintptr_t(frames[i]) == record.address) {
                first = i;
                break;
            }
        }
    }
    // backtrace returns at most kMaxFrames, so frameCount stays within the array.
    record.frameCount = 0;
    for (int i = first; i < count; ++i)
        record.frames[record.frameCount++] = frames[i];
}

// The signal is blocked while its own handler runs, because no SA_NODEFER flag is set. Unblocking
// it along with the default action lets a later raise end the process.
void RestoreDefaultAndUnblock(int signal)
{
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

// Only one crash is reported. A second thread that crashes meanwhile waits to be ended
// with the process; the reporting thread crashing again ends the process at once.
bool EnterCrash()
{
    const long self = CurrentThreadId();
    long expected = 0;
    // The first thread to swap its id in does the reporting; a failed swap leaves the winner's id
    // in expected.
    if (gCrashingThread.compare_exchange_strong(expected, self))
        return true;
    // Another thread is already reporting, so this one sleeps in pause() forever rather than touch
    // gRecord.
    if (expected != self) {
        for (;;)
            pause();
    }
    // The reporting thread faulted again, inside a hook, so reporting is skipped and the process
    // goes straight to its end.
    return false;
}

void RunHooks(const CrashRecord& record)
{
    // firstStep always runs before report, and each runs only when it is set.
    if (gHooks.firstStep != nullptr)
        gHooks.firstStep(record);
    if (gHooks.report != nullptr)
        gHooks.report(record);
}

void OnFatalSignal(int signal, siginfo_t* info, void* context)
{
    if (EnterCrash()) {
        CrashRecord& record = gRecord;
        // Values from any earlier use of the shared record are cleared before filling.
        record = CrashRecord();
        record.signal = signal;
        record.signalCode = info != nullptr ? info->si_code : 0;
        record.exceptionCode = ExceptionCodeForSignal(signal, record.signalCode);
        record.threadId = CurrentThreadId();
        // si_addr is the faulting memory address only for these two signals, so it is kept only
        // for them.
        if ((signal == SIGSEGV || signal == SIGBUS) && info != nullptr)
            record.faultAddress = uintptr_t(info->si_addr);
        if (context != nullptr)
            FillRegisters(static_cast<const ucontext_t*>(context), record);
        CaptureFrames(record);
        RunHooks(record);
    }
    // Every fatal action goes back to the default so that nothing is reported twice.
    for (int caught : kSignals)
        RestoreDefaultAndUnblock(caught);
    // The default action now applies, so raise normally ends the process here. _exit is a fallback
    // that uses a shell-style status, e.g. 139 for SIGSEGV (11).
    raise(signal);
    _exit(128 + signal);
}

// The text of the exception std::terminate was called for.
void DescribeCurrentException()
{
    // Cleared first, so that with no current exception the reason is empty and OnTerminate leaves
    // record.reason unset.
    gReason[0] = '\0';
    std::exception_ptr current = std::current_exception();
    if (!current)
        return;
    std::type_info* type = abi::__cxa_current_exception_type();
    char typeName[256] = "unknown type";
    if (type != nullptr) {
        int status = 0;
        // The demangled name is allocated with malloc and freed right after copying; when
        // demangling fails the mangled name is used.
        char* demangled = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
        CopyText(typeName, sizeof(typeName), status == 0 && demangled != nullptr ? demangled : type->name());
        std::free(demangled);
    }
    CopyText(gReason, sizeof(gReason), typeName);
    try {
        // Rethrowing is the only way to reach the exception object. A std::exception adds ": " and
        // its what() text; anything else keeps only the type name.
        std::rethrow_exception(current);
    } catch (const std::exception& error) {
        const size_t used = std::strlen(gReason);
        // The separator is appended only if it fits with room to spare; the what() text is cut to
        // whatever space is left.
        if (used + 2 < sizeof(gReason)) {
            CopyText(gReason + used, sizeof(gReason) - used, ": ");
            CopyText(gReason + used + 2, sizeof(gReason) - used - 2, error.what());
        }
    } catch (...) {
    }
}

[[noreturn]] void OnTerminate()
{
    if (EnterCrash()) {
        CrashRecord& record = gRecord;
        record = CrashRecord();
        record.exceptionCode = kExceptionCppUncaught;
        record.threadId = CurrentThreadId();
        // No fault context: the crash is where std::terminate was called from.
        record.address = uintptr_t(__builtin_return_address(0));
        DescribeCurrentException();
        if (gReason[0] != '\0')
            record.reason = gReason;
        CaptureFrames(record);
        RunHooks(record);
    }
    for (int caught : kSignals)
        RestoreDefaultAndUnblock(caught);
    // abort raises SIGABRT, which now has its default action, so OnFatalSignal does not report the
    // crash a second time.
    std::abort();
}

void RemoveAtExit()
{
    RemoveCrashHandler();
}

} // namespace

uint32_t ExceptionCodeForSignal(int signal, int signalCode)
{
    switch (signal) {
    case SIGSEGV:
        return kExceptionAccessViolation;
    case SIGBUS:
        // A misaligned access (BUS_ADRALN) maps to the misalignment code; every other bus error
        // maps to the in-page error.
        return signalCode == BUS_ADRALN ? kExceptionDatatypeMisalignment : kExceptionInPageError;
    case SIGFPE:
        switch (signalCode) {
        case FPE_INTDIV:
            return kExceptionIntDivideByZero;
        case FPE_INTOVF:
            return kExceptionIntOverflow;
        case FPE_FLTDIV:
            return kExceptionFltDivideByZero;
        case FPE_FLTOVF:
            return kExceptionFltOverflow;
        case FPE_FLTUND:
            return kExceptionFltUnderflow;
        case FPE_FLTRES:
            return kExceptionFltInexactResult;
        case FPE_FLTSUB:
            // FPE_FLTSUB means a subscript was out of range.
            return kExceptionArrayBoundsExceeded;
        default:
            // Any other code, FPE_FLTINV included, becomes an invalid operation.
            return kExceptionFltInvalidOperation;
        }
    case SIGILL:
        return signalCode == ILL_PRVOPC || signalCode == ILL_PRVREG ? kExceptionPrivilegedInstruction
                                                                    : kExceptionIllegalInstruction;
    case SIGTRAP:
        return signalCode == TRAP_TRACE ? kExceptionSingleStep : kExceptionBreakpoint;
    case SIGABRT:
        return kExceptionFatalAppExit;
    default:
        // 0 for any signal not listed above.
        return 0;
    }
}

bool InstallCrashHandler(const CrashHooks& hooks)
{
    // The hooks are replaced on every call, so a second call while installed only swaps the hooks.
    gHooks = hooks;
    if (gInstalled)
        return true;
    // The first backtrace() loads the unwinder, which allocates: never inside the handler.
    void* warmUp[2];
    backtrace(warmUp, 2);
    // Only the installing thread gets its alternate stack here; other threads are not covered by
    // this call.
    PrepareThreadForCrashes();

    bool ok = true;
    for (int i = 0; i < kSignalCount; ++i) {
        struct sigaction action = {};
        action.sa_sigaction = OnFatalSignal;
        // SA_ONSTACK runs the handler on the thread's alternate stack, so a crash caused by
        // overflowing the normal stack can still be reported.
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        // A failure for one signal makes the result false, but the other signals are still
        // installed.
        if (sigaction(kSignals[i], &action, &gPreviousActions[i]) != 0)
            ok = false;
    }
    gPreviousTerminate = std::set_terminate(OnTerminate);
    gInstalled = true;
    if (!gExitHookRegistered) {
        gExitHookRegistered = true;
        std::atexit(RemoveAtExit);
    }
    return ok;
}

void RemoveCrashHandler()
{
    if (!gInstalled)
        return;
    // The saved actions replace OnFatalSignal, and clearing the hooks means a stale hook is never
    // called.
    for (int i = 0; i < kSignalCount; ++i)
        sigaction(kSignals[i], &gPreviousActions[i], nullptr);
    std::set_terminate(gPreviousTerminate);
    gPreviousTerminate = nullptr;
    gHooks = CrashHooks();
    gInstalled = false;
}

bool IsCrashHandlerInstalled()
{
    return gInstalled;
}

namespace {

bool HasAltStack()
{
    stack_t current = {};
    // Only an enabled stack of at least kAltStackSize counts as ready; a smaller one gets
    // replaced.
    return sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) == 0
           && current.ss_size >= kAltStackSize;
}

size_t AltStackMappingSize()
{
    // One extra page holds the guard: with 4096-byte pages that is 1048576 + 4096 = 1052672 bytes.
    return kAltStackSize + size_t(sysconf(_SC_PAGESIZE));
}

// Maps a stack and makes it the calling thread's alternate stack; the mapping, or null.
void* MapAltStack()
{
    // A guard page below the stack turns an overflow of the handler itself into a plain
    // second fault instead of silent damage.
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    void* memory = mmap(nullptr, AltStackMappingSize(), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return nullptr;
    mprotect(memory, page, PROT_NONE);
    stack_t stack = {};
    // The usable stack starts one page in, above the guard page, and is exactly kAltStackSize
    // long.
    stack.ss_sp = static_cast<char*>(memory) + page;
    stack.ss_size = kAltStackSize;
    stack.ss_flags = 0;
    // If the new stack cannot be installed, the whole mapping, guard page included, is released.
    if (sigaltstack(&stack, nullptr) != 0) {
        munmap(memory, AltStackMappingSize());
        return nullptr;
    }
    return memory;
}

} // namespace

bool PrepareThreadForCrashes()
{
    // A thread that already has a large enough stack keeps it; otherwise a new mapping is made,
    // and nothing here unmaps it.
    return HasAltStack() || MapAltStack() != nullptr;
}

ThreadCrashStack::ThreadCrashStack()
{
    // When a suitable stack already exists nothing is mapped or owned, so the destructor does
    // nothing.
    if (HasAltStack()) {
        mReady = true;
        return;
    }
    stack_t previous = {};
    // A smaller enabled stack is remembered so that the destructor can put it back.
    if (sigaltstack(nullptr, &previous) == 0 && (previous.ss_flags & SS_DISABLE) == 0) {
        mPreviousStack = previous.ss_sp;
        mPreviousSize = previous.ss_size;
        mPreviousEnabled = true;
    }
    mMemory = MapAltStack();
    mReady = mMemory != nullptr;
}

ThreadCrashStack::~ThreadCrashStack()
{
    if (mMemory == nullptr)
        return;
    // The thread must not keep a stack that is about to be unmapped.
    stack_t restore = {};
    if (mPreviousEnabled) {
        restore.ss_sp = mPreviousStack;
        restore.ss_size = mPreviousSize;
    } else {
        restore.ss_flags = SS_DISABLE;
    }
    // The mapping is freed only once the thread has switched away from it; if the switch fails,
    // the mapping stays.
    if (sigaltstack(&restore, nullptr) == 0)
        munmap(mMemory, AltStackMappingSize());
}

long CurrentThreadId()
{
    // The kernel's id for the thread, which is never 0; EnterCrash relies on that, since 0 in
    // gCrashingThread means no crash.
    return long(syscall(SYS_gettid));
}

SignalSafeText& SignalSafeText::Append(const char* text, size_t size)
{
    if (text == nullptr)
        return *this;
    // Text beyond kCapacity is dropped without notice, so mSize never exceeds kCapacity.
    const size_t room = kCapacity - mSize;
    if (size > room)
        size = room;
    std::memcpy(mText + mSize, text, size);
    mSize += size;
    return *this;
}

SignalSafeText& SignalSafeText::Append(const char* text)
{
    return text != nullptr ? Append(text, std::strlen(text)) : *this;
}

SignalSafeText& SignalSafeText::AppendHex(uint64_t value, int minDigits, bool upperCase)
{
    const char* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
    char buffer[16];
    int count = 0;
    // Digits come out lowest first and are then reversed; a value of 0 still yields one digit.
    do {
        buffer[count++] = digits[value & 0xF];
        value >>= 4;
    } while (value != 0);
    // A 64-bit value has at most 16 hex digits, so padding is capped there and both buffers stay
    // in bounds; e.g. 0x2A with minDigits 4 gives "002A".
    if (minDigits > 16)
        minDigits = 16;
    while (count < minDigits)
        buffer[count++] = '0';
    char text[16];
    for (int i = 0; i < count; ++i)
        text[i] = buffer[count - 1 - i];
    return Append(text, size_t(count));
}

SignalSafeText& SignalSafeText::AppendDecimal(int64_t value)
{
    char buffer[24];
    int count = 0;
    const bool negative = value < 0;
    // Negating in unsigned arithmetic covers INT64_MIN, whose magnitude 9223372036854775808 has no
    // signed form; its 19 digits and sign fit the 24-byte buffer.
    uint64_t magnitude = negative ? uint64_t(0) - uint64_t(value) : uint64_t(value);
    do {
        buffer[count++] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (negative)
        buffer[count++] = '-';
    char text[24];
    for (int i = 0; i < count; ++i)
        text[i] = buffer[count - 1 - i];
    return Append(text, size_t(count));
}

bool SignalSafeFile::Open(const char* path)
{
    Close();
    // An existing file is truncated, and a new one is created with mode 0644 before the umask.
    mFd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    mOk = mFd >= 0;
    return mOk;
}

bool SignalSafeFile::Write(const char* data, size_t size)
{
    if (mFd < 0)
        return false;
    size_t done = 0;
    while (done < size) {
        const ssize_t written = write(mFd, data + done, size - done);
        // Interrupted writes are retried, and a partial write carries on from where it stopped.
        if (written < 0 && errno == EINTR)
            continue;
        // A write error or a zero-byte write marks the file failed, so Close reports false later.
        if (written <= 0) {
            mOk = false;
            return false;
        }
        done += size_t(written);
    }
    return true;
}

bool SignalSafeFile::Close()
{
    if (mFd < 0)
        return false;
    if (close(mFd) != 0)
        mOk = false;
    mFd = -1;
    // The result covers everything since Open: any failed write or a failed close gives false.
    return mOk;
}

} // namespace Platform

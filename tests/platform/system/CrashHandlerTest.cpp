/*
 * Tests the crash handler parts. These are the mapping from a signal and its si_code to an
 * exception code, and the fixed-capacity SignalSafeText formatter and SignalSafeFile writer.
 * Installing must set an SA_ONSTACK SIGSEGV action and a new terminate handler, and removal must
 * restore both. In a forked child, a real fault must run the firstStep hook and then the report
 * hook before the process dies by the signal.
 */
#include "platform/system/CrashHandler.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <exception>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(CrashHandlerTest, SignalsBecomeExceptionCodes)
{
    const struct {
        int signal;
        int code;
        uint32_t exception;
    } cases[] = {
        {SIGSEGV, SEGV_MAPERR, 0xC0000005},  {SIGSEGV, SEGV_ACCERR, 0xC0000005}, {SIGBUS, BUS_ADRERR, 0xC0000006},
        {SIGBUS, BUS_ADRALN, 0x80000002},    {SIGFPE, FPE_INTDIV, 0xC0000094},   {SIGFPE, FPE_INTOVF, 0xC0000095},
        {SIGFPE, FPE_FLTDIV, 0xC000008E},    {SIGFPE, FPE_FLTINV, 0xC0000090},   {SIGILL, ILL_ILLOPC, 0xC000001D},
        {SIGILL, ILL_PRVOPC, 0xC0000096},    {SIGTRAP, TRAP_BRKPT, 0x80000003},  {SIGTRAP, SI_KERNEL, 0x80000003},
        {SIGTRAP, TRAP_TRACE, 0x80000004},   {SIGABRT, SI_TKILL, 0x40000015},    {SIGUSR1, 0, 0},
    };
    // A pair with no mapping, here SIGUSR1 with code 0, gives 0.
    for (const auto& c : cases)
        EXPECT_EQ(Platform::ExceptionCodeForSignal(c.signal, c.code), c.exception) << c.signal << "/" << c.code;
}

TEST(CrashHandlerTest, SignalSafeTextFormatsNumbers)
{
    Platform::SignalSafeText text;
    // AppendHex takes a minimum width and an upper-case flag. 0x1F at width 8 pads to 0000001F, 0
    // at width 1 is a single digit, and UINT64_MAX asked at width 20 still gives only its 16
    // digits.
    text.Append("a").AppendHex(0xC0000005, 1, false).Append(" ").AppendHex(0x1F, 8, true).Append(" ");
    text.AppendHex(0, 1, true).Append(" ").AppendDecimal(-42).Append(" ").AppendDecimal(0);
    text.Append(" ").AppendHex(UINT64_MAX, 20, true);
    EXPECT_EQ(std::string(text.Data(), text.Size()), "ac0000005 0000001F 0 -42 0 FFFFFFFFFFFFFFFF");
}

TEST(CrashHandlerTest, SignalSafeTextDropsWhatDoesNotFit)
{
    Platform::SignalSafeText text;
    const std::string block(1000, 'x');
    // Ten blocks of 1000 bytes overflow the buffer; the excess is dropped, so Size stops at
    // exactly kCapacity.
    for (int i = 0; i < 10; ++i)
        text.Append(block.c_str());
    EXPECT_EQ(text.Size(), Platform::SignalSafeText::kCapacity);
    text.Clear();
    EXPECT_EQ(text.Size(), 0u);
}

TEST(CrashHandlerTest, SignalSafeFileTruncatesAndWrites)
{
    TestSupport::TempDir folder;
    // The old contents are longer than what is written, so reading back exactly "new" shows that
    // Open truncates.
    folder.WriteFile("out.txt", "old contents that are longer");
    Platform::SignalSafeFile file;
    ASSERT_TRUE(file.Open(folder.File("out.txt").c_str()));
    EXPECT_TRUE(file.Write("new", 3));
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(folder.ReadFile("out.txt"), "new");
    // Open fails when the folder does not exist, and Write after a failed Open returns false.
    EXPECT_FALSE(file.Open(folder.File("missing/out.txt").c_str()));
    EXPECT_FALSE(file.Write("x", 1));
}

TEST(CrashHandlerTest, RemovingPutsThePreviousActionsBack)
{
    // The prior SIGSEGV action and terminate handler are saved to compare with after removal.
    struct sigaction before = {};
    ASSERT_EQ(sigaction(SIGSEGV, nullptr, &before), 0);
    const std::terminate_handler terminateBefore = std::get_terminate();
    ASSERT_TRUE(Platform::InstallCrashHandler(Platform::CrashHooks()));
    EXPECT_TRUE(Platform::IsCrashHandlerInstalled());
    struct sigaction during = {};
    ASSERT_EQ(sigaction(SIGSEGV, nullptr, &during), 0);
    // The installed action runs on the alternate signal stack.
    EXPECT_NE(during.sa_flags & SA_ONSTACK, 0);
    EXPECT_NE(std::get_terminate(), terminateBefore);

    Platform::RemoveCrashHandler();
    EXPECT_FALSE(Platform::IsCrashHandlerInstalled());
    struct sigaction after = {};
    ASSERT_EQ(sigaction(SIGSEGV, nullptr, &after), 0);
    // The C library may add flags of its own (a restorer) when an action is set.
    const int meaningful = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND | SA_NODEFER;
    // Only flags that change how a handler runs are compared, and the handler itself must be the
    // previous one again.
    EXPECT_EQ(after.sa_flags & meaningful, before.sa_flags & meaningful);
    EXPECT_EQ(reinterpret_cast<void*>(after.sa_sigaction), reinterpret_cast<void*>(before.sa_sigaction));
    EXPECT_EQ(std::get_terminate(), terminateBefore);
}

// The hooks see the record of a real fault, in order, and the process still ends by the
// signal afterwards.
int gStepsFd = -1;

// Runs first and writes, through write() alone, the signal number, the exception code in
// lower-case hex, and whether frames and registers were captured.
void RecordFirstStep(const Platform::CrashRecord& record)
{
    Platform::SignalSafeText text;
    text.Append("first ").AppendDecimal(record.signal).Append(" ").AppendHex(record.exceptionCode, 1, false);
    text.Append(record.frameCount > 0 ? " frames" : " none").Append(record.hasRegisters ? " registers\n" : "\n");
    (void)!::write(gStepsFd, text.Data(), text.Size());
}

void RecordReport(const Platform::CrashRecord& record)
{
    // "at fault" requires the saved rip, the record's address and the first frame to all be the
    // same value.
    const bool atFault = record.registers.rip == record.address && record.frameCount > 0
                         && uintptr_t(record.frames[0]) == record.address;
    const char* text = atFault ? "report at fault\n" : "report elsewhere\n";
    (void)!::write(gStepsFd, text, strlen(text));
}

TEST(CrashHandlerTest, HooksRunInOrderAndTheSignalEndsTheProcess)
{
    TestSupport::TempDir folder;
    // Flushing stdio before fork keeps buffered output from being written by both parent and
    // child.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::alarm(30);
        // The hooks write to this descriptor, and the parent reads the file once the child has
        // ended.
        gStepsFd = ::open(folder.File("steps.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        Platform::CrashHooks hooks;
        hooks.firstStep = RecordFirstStep;
        hooks.report = RecordReport;
        // The child then writes to a PROT_NONE page. _exit(91) runs only if no fault happens, and
        // the WIFSIGNALED check below would catch that.
        Platform::InstallCrashHandler(hooks);
        // A fault through a bad pointer that no sanitizer checks: a protected page.
        void* page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        *static_cast<volatile char*>(page) = 1;
        ::_exit(91);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The handler must let the process end by SIGSEGV rather than by a normal exit.
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    // The firstStep line comes before the report line. The registers word and the at-fault result
    // are expected only on x86-64.
    const std::string expected = "first " + std::to_string(SIGSEGV) + " c0000005 frames"
#if defined(__x86_64__)
                                 + " registers\nreport at fault\n";
#else
                                 + "\nreport elsewhere\n";
#endif
    EXPECT_EQ(folder.ReadFile("steps.txt"), expected);
}

} // namespace

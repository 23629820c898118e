#include "framework/app/CrashReporter.h"

#include "platform/files/FileSystem.h"
#include "platform/system/Threads.h"
#include "platform/window/MessageBox.h"
#include "tests/framework/app/TestApp.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <stdexcept>
#include <thread>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using Platform::CrashRecord;

namespace {

std::string FirstLine(const std::string& text)
{
    return text.substr(0, text.find("\r\n"));
}

bool StartsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The test program's file name, as the report names modules.
std::string ProgramName()
{
    char path[4096];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0)
        return {};
    path[length] = '\0';
    const std::string full = path;
    return full.substr(full.rfind('/') + 1);
}

// ---- Crashing children ----

// Each body ends its process through a fatal signal or std::terminate.
[[gnu::noinline]] void WriteToProtectedPage()
{
    void* page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED)
        ::_exit(90);
    *static_cast<volatile int*>(page) = 1;
}

// Recurses until the stack runs out; the report is made on the alternate signal stack.
volatile int gDepthLimit = -1; // never reached
[[gnu::noinline]] int Recurse(int depth)
{
    if (depth == gDepthLimit)
        return 0;
    volatile char frame[512];
    frame[0] = char(depth);
    return Recurse(depth + 1) + frame[0];
}

[[gnu::noinline]] void OverflowTheStack()
{
    Recurse(0);
}

#if defined(__x86_64__)
// Divides in assembly, so that no sanitizer stops the division before the processor does.
[[gnu::noinline]] void DivideByZero()
{
    asm volatile("xorl %%ecx, %%ecx\n\tmovl $1, %%eax\n\tcltd\n\tidivl %%ecx" ::: "eax", "ecx", "edx", "cc");
}

[[gnu::noinline]] void HitBreakpoint()
{
    asm volatile("int3");
}
#endif

// A fault on a thread other than the main one: no window may be shown there.
void WriteToProtectedPageOnThread()
{
    std::thread(WriteToProtectedPage).join();
}

// A stack overflow on a thread the framework starts: reported on that thread's own
// alternate signal stack.
void OverflowTheStackOnThread()
{
    Platform::StartThread(Platform::ThreadPriority::Normal, OverflowTheStack).join();
}

[[gnu::noinline]] void ThrowBrokenPromise()
{
    throw std::runtime_error("broken promise");
}

// An exception leaving a noexcept function ends in std::terminate.
[[gnu::noinline]] void ThrowThroughNoexcept() noexcept
{
    ThrowBrokenPromise();
}

// Who installs the crash reporter in a crashing child: the test, writing into the folder,
// or the program itself, with the child working in the folder and nothing installed before.
enum class Reporter { FromTheTest, FromTheProgram };

// A fault after the application was made and before its Initialize, as in the game's main.
void FaultBeforeInitialize()
{
    Zorva::ZorvaAppBase app;
    app.mProductName = "EarlyFault";
    WriteToProtectedPage();
    app.Initialize();
}

// Runs the body in a child process with the crash reporter writing into the folder and
// returns the child's wait status. The child's standard error goes to "stderr.txt" in the
// folder. The child ends itself after 30 seconds at the latest.
int RunCrashingChild(const std::string& folder, void (*body)(), Reporter reporter = Reporter::FromTheTest)
{
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        const rlimit noCoreFiles = {0, 0};
        ::setrlimit(RLIMIT_CORE, &noCoreFiles);
        ::alarm(30);
        const int errors = ::open((folder + "/stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (errors >= 0)
            ::dup2(errors, STDERR_FILENO);
        // The crash window answers at once.
        Platform::SetMessageBoxHandler([](const Platform::MessageBoxRequest&) { return Platform::MessageBoxResult::Ok; });
        if (reporter == Reporter::FromTheTest) {
            Zorva::InstallCrashHandler(folder);
        } else {
            Zorva::RestoreExceptionFilter();
            if (::chdir(folder.c_str()) != 0)
                ::_exit(92);
        }
        body();
        ::_exit(91);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child)
        return -1;
    return status;
}

struct ChildCase {
    const char* name;
    void (*body)();
    int signal;
    const char* firstLine;
    bool inProgram; // the failing instruction is in the test program
    bool mainThread; // the crash window is shown, else the report goes to standard error
};

TEST(CrashReporterTest, CrashingChildWritesTheReport)
{
    const std::vector<ChildCase> cases = {
        {"access violation", WriteToProtectedPage, SIGSEGV, "Exception: Access Violation (code 0xc0000005) at address ",
         true, true},
        {"stack overflow", OverflowTheStack, SIGSEGV, "Exception: Access Violation (code 0xc0000005) at address ",
         true, true},
        {"other thread", WriteToProtectedPageOnThread, SIGSEGV,
         "Exception: Access Violation (code 0xc0000005) at address ", true, false},
        {"stack overflow on a started thread", OverflowTheStackOnThread, SIGSEGV,
         "Exception: Access Violation (code 0xc0000005) at address ", true, false},
#if defined(__x86_64__)
        {"integer division", DivideByZero, SIGFPE, "Exception: Integer Divide by Zero (code 0xc0000094) at address ",
         true, true},
        {"breakpoint", HitBreakpoint, SIGTRAP, "Exception: Breakpoint (code 0x80000003) at address ", false, true},
#endif
        {"uncaught exception", [] { ThrowThroughNoexcept(); }, SIGABRT,
         "Unknown exception: (code 0xe06d7363) at address ", false, true},
    };
    const std::string program = ProgramName();
    for (const ChildCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestSupport::TempDir folder;
        const int status = RunCrashingChild(folder.Path(), c.body);
        ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
        EXPECT_EQ(WTERMSIG(status), c.signal);

        const std::string report = folder.ReadFile("crash.txt");
        ASSERT_FALSE(report.empty());
        EXPECT_TRUE(StartsWith(FirstLine(report), c.firstLine)) << FirstLine(report);
        EXPECT_NE(report.find("\r\nModule: "), std::string::npos);
        EXPECT_NE(report.find("\r\nLogical Address: "), std::string::npos);
        // A signal brings the registers of the fault; std::terminate has none to give.
        const char* registers = c.signal == SIGABRT ? "\r\nRegisters not available\r\n" : "\r\nRIP:";
        EXPECT_NE(report.find(registers), std::string::npos);
        EXPECT_NE(report.find("\r\nSystem Ver: "), std::string::npos);
        if (c.inProgram) {
            EXPECT_NE(report.find("\r\nModule: " + program + "\r\n"), std::string::npos) << report;
            // The stack starts at the failing instruction, in the test program.
            const size_t stack = report.find("\r\n\r\n") + 4;
            EXPECT_NE(report.find(program, stack), std::string::npos) << report;
        }
        const bool printed = folder.ReadFile("stderr.txt").find("Fatal Error!: ") != std::string::npos;
        EXPECT_EQ(printed, !c.mainThread);
        // The full report replaced the first step's file and was written whole.
        EXPECT_EQ(report.back(), '\n');
        std::vector<std::string> names;
        ASSERT_TRUE(Platform::ListFolder(folder.Path(), names));
        for (const std::string& name : names)
            EXPECT_TRUE(name == "crash.txt" || name == "stderr.txt") << name;
    }
}

TEST(CrashReporterTest, UncaughtExceptionNamesItsTypeAndText)
{
    TestSupport::TempDir folder;
    const int status = RunCrashingChild(folder.Path(), [] { ThrowThroughNoexcept(); });
    ASSERT_TRUE(WIFSIGNALED(status));
    const std::string report = folder.ReadFile("crash.txt");
    EXPECT_NE(report.find("\r\nReason: std::runtime_error: broken promise\r\n"), std::string::npos) << report;
}

// The reporter is there from the application's construction on: a fault before Initialize
// leaves a report too, in the current folder, with the application's own lines.
TEST(CrashReporterTest, FaultBeforeInitializeLeavesAReport)
{
    TestSupport::TempDir folder;
    const int status = RunCrashingChild(folder.Path(), FaultBeforeInitialize, Reporter::FromTheProgram);
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    const std::string report = folder.ReadFile("crash.txt");
    EXPECT_TRUE(StartsWith(FirstLine(report), "Exception: Access Violation (code 0xc0000005) at address "))
        << FirstLine(report);
    EXPECT_NE(report.find("\r\nProduct: EarlyFault\r\n"), std::string::npos) << report;
}

// ---- The report's text ----

TEST(CrashReporterTest, ExceptionNameTable)
{
    const struct {
        uint32_t code;
        const char* name;
    } cases[] = {
        {0xC0000005, "Access Violation"},   {0xC0000094, "Integer Divide by Zero"},
        {0xC000001D, "Illegal Instruction"}, {0x80000003, "Breakpoint"},
        {0x00000000, "Wait 0"},              {0xC000013A, "Ctrl+C Exit"},
        {0xC00000FD, "Stack Overflow"},      {0x12345678, nullptr},
        {0xE06D7363, nullptr},               {0x40000015, nullptr},
    };
    for (const auto& c : cases) {
        const char* name = Zorva::GetExceptionName(c.code);
        if (c.name == nullptr) {
            EXPECT_EQ(name, nullptr) << std::hex << c.code;
        } else {
            EXPECT_STREQ(name, c.name) << std::hex << c.code;
        }
    }
}

TEST(CrashReporterTest, FirstLineOfKnownAndUnknownCodes)
{
    CrashRecord record;
    record.exceptionCode = 0xC0000005;
    record.address = 0xDEADBEEF;
    record.threadId = 0x2A;
    EXPECT_EQ(FirstLine(Zorva::FormatCrashReport(record)),
              "Exception: Access Violation (code 0xc0000005) at address 00000000DEADBEEF in thread 2A");
    record.exceptionCode = 0x1234ABCD;
    std::string title;
    const std::string report = Zorva::FormatCrashReport(record, &title);
    EXPECT_EQ(FirstLine(report), "Unknown exception: (code 0x1234abcd) at address 00000000DEADBEEF in thread 2A");
    // An address in no module.
    EXPECT_NE(report.find("\r\nModule: unknown\r\nLogical Address: 0000:00000000\r\n"), std::string::npos) << report;
    EXPECT_EQ(title, "Exception at 0000:00000000");
    EXPECT_NE(report.find("Registers not available"), std::string::npos);
}

TEST(CrashReporterTest, AddressesInTheProgramNameItsModuleAndSegment)
{
    CrashRecord record;
    record.exceptionCode = 0xC0000005;
    record.address = reinterpret_cast<uintptr_t>(&WriteToProtectedPage);
    record.frames[0] = reinterpret_cast<void*>(record.address);
    record.frameCount = 1;
    record.hasRegisters = true;
    record.registers.rip = record.address;
    record.registers.cs = 0x33;
    std::string title;
    const std::string report = Zorva::FormatCrashReport(record, &title);
    EXPECT_NE(report.find("\r\nModule: " + ProgramName() + "\r\n"), std::string::npos) << report;
    EXPECT_TRUE(StartsWith(title, "Exception at 000")) << title;
    EXPECT_NE(title, "Exception at 0000:00000000");
    EXPECT_NE(report.find(ProgramName(), report.find("\r\n\r\n")), std::string::npos) << report;
    EXPECT_NE(report.find("\r\nCS:0033 "), std::string::npos) << report;
}

TEST(CrashReporterTest, FirstStepWritesTheExceptionLineAndTheAddresses)
{
    TestSupport::TempDir folder;
    Zorva::SetCrashFileFolder(folder.Path());
    CrashRecord record;
    record.signal = SIGSEGV;
    record.exceptionCode = 0xC0000005;
    record.address = 0x401000;
    record.faultAddress = 0x10;
    record.threadId = 0x1F;
    record.frames[0] = reinterpret_cast<void*>(0x401000);
    record.frames[1] = reinterpret_cast<void*>(0x402345);
    record.frameCount = 2;
    ASSERT_TRUE(Zorva::WriteCrashFileFirstStep(record));
    const std::string text = folder.ReadFile("crash.txt");
    EXPECT_EQ(FirstLine(text), "Exception: Access Violation (code 0xc0000005) at address 0000000000401000 in thread 1F");
    EXPECT_NE(text.find("Fault Address: 0000000000000010\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Stack:\r\n0000000000401000\r\n0000000000402345\r\n"), std::string::npos) << text;
    Zorva::SetCrashFileFolder("");
}

TEST(CrashReporterTest, CrashFileIsReplacedWhole)
{
    TestSupport::TempDir folder;
    Zorva::SetCrashFileFolder(folder.Path());
    EXPECT_EQ(Zorva::GetCrashFilePath(), folder.File("crash.txt"));
    folder.WriteFile("crash.txt", std::string(1000, 'x'));
    ASSERT_TRUE(Zorva::WriteCrashFile("line one\r\nline two\r\n"));
    EXPECT_EQ(folder.ReadFile("crash.txt"), "line one\r\nline two\r\n\n");
    Zorva::SetCrashFileFolder("");
    EXPECT_EQ(Zorva::GetCrashFilePath(), "crash.txt");
}

TEST(CrashReporterTest, ApplicationLines)
{
    AppTest::FakeClockScope clock;
    AppTest::TestApp app;
    app.mProductName = "Quenmoor";
    app.mProductVersion = "1.0.0";
    app.mWindowed = false;
    clock.clock.Advance(((2 * 60 + 3) * 60 + 4) * 1000);
    const std::string text = app.GetCrashInfoText();
    EXPECT_TRUE(StartsWith(text, "Product: Quenmoor\r\nVersion: 1.0.0\r\nTime Loaded: 02:03:04\r\nFullscreen: Yes\r\n"
                                 "Primary ThreadId: "))
        << text;
    // With the application, the report carries its lines after the system's.
    CrashRecord record;
    const std::string report = Zorva::FormatCrashReport(record);
    EXPECT_NE(report.find("\r\nSDL Ver: "), std::string::npos);
    EXPECT_NE(report.find("\r\n\r\nProduct: Quenmoor\r\n"), std::string::npos) << report;
}

TEST(CrashReporterTest, SubmissionIsAMultipartFormPost)
{
    const std::map<std::string, std::string> fields = {{"b", "2"}, {"a", "1"}};
    const std::string attachment("demo\0bytes", 10);
    const std::string request =
        Zorva::BuildCrashSubmission(fields, "Quenmoor", "1.0", "my words", "Exception at 0001:00000010", "report",
                                    &attachment);
    const std::string boundary = "---------------------------7d3e1f30eec";
    ASSERT_TRUE(StartsWith(request, "POST /luxora_error.php HTTP/1.1\r\nContent-Type: multipart/form-data; boundary="
                                        + boundary + "\r\n"));
    const size_t bodyStart = request.find("\r\n\r\n") + 4;
    const std::string body = request.substr(bodyStart);
    EXPECT_NE(request.find("\r\nContent-Length: " + std::to_string(body.size()) + "\r\n"), std::string::npos);
    EXPECT_NE(request.find("\r\nConnection: close\r\n"), std::string::npos);

    auto part = [&](const std::string& name, const std::string& value) {
        return "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
    };
    const std::string expected = part("a", "1") + part("b", "2") + part("prod", "Quenmoor") + part("version", "1.0")
                                 + part("usertext", "my words") + part("errortitle", "Exception at 0001:00000010")
                                 + part("errortext", "report") + "--" + boundary
                                 + "\r\nContent-Disposition: form-data; name=\"demofile\"; filename=\"brannock.dmo\"\r\n"
                                   "Content-Type: application/octet-stream\r\n\r\n"
                                 + attachment + "\r\n--" + boundary + "--\r\n";
    EXPECT_EQ(body, expected);
}

} // namespace

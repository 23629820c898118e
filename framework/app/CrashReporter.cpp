/*
 * Collects and reports crashes. InstallCrashHandler records the crash file's path in a fixed
 * buffer and the main thread's id, then hands two hooks to the platform. FirstStep writes a raw
 * text of exception, stack addresses and a few registers using only signal-safe text and file
 * calls. CrashReportStep builds the full report with symbols, all registers and system and
 * application text. On the main thread it hides the application and copies the report to the
 * clipboard; it then writes the crash file, saves any demo being recorded, and shows the crash
 * box, which can offer to send everything to the report server as a multipart POST.
 */
#include "framework/app/CrashReporter.h"

#include "framework/app/DemoRecorder.h"
#include "framework/app/HTTPTransfer.h"
#include "framework/app/ZorvaAppBase.h"
#include "framework/files/PathFunctions.h"
#include "platform/files/AtomicFileWriter.h"
#include "platform/system/Clock.h"
#include "platform/system/StackSymbols.h"
#include "platform/system/SystemVersion.h"
#include "platform/window/MessageBox.h"

#include <atomic>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace Zorva {

// When false, BuildCrashReport skips ShowCrashWindow entirely, so there is no box, no
// standard-error text and no submission.
bool gShowCrashWindow = true;
// Only with this set, a non-empty gReportServer and a crash application does the crash box ask
// whether to send the report.
bool gAllowReportSubmit = true;
// Both the target handed to the transfer and the request's Host header.
std::string gReportServer;

namespace {

// One entry of the name table that GetExceptionName searches by code.
struct ExceptionName {
    uint32_t code;
    const char* name;
};

// Searched in this order.
const ExceptionName kExceptionNames[] = {
    {0x40000005, "Segment Notification"},
    {0x80000003, "Breakpoint"},
    {0x80000004, "Single step"},
    {0x00000000, "Wait 0"},
    {0x00000080, "Abandoned Wait 0"},
    {0x000000C0, "User APC"},
    {0x00000102, "Timeout"},
    {0x00000103, "Pending"},
    {0x80000001, "Guard Page Violation"},
    {0x80000002, "Data Type Misalignment"},
    {0xC0000005, "Access Violation"},
    {0xC0000006, "In Page Error"},
    {0xC0000017, "No Memory"},
    {0xC000001D, "Illegal Instruction"},
    {0xC0000025, "Noncontinuable Exception"},
    {0xC0000026, "Invalid Disposition"},
    {0xC000008C, "Array Bounds Exceeded"},
    {0xC000008D, "Float Denormal Operand"},
    {0xC000008E, "Divide by Zero"},
    {0xC000008F, "Float Inexact Result"},
    {0xC0000090, "Float Invalid Operation"},
    {0xC0000091, "Float Overflow"},
    {0xC0000092, "Float Stack Check"},
    {0xC0000093, "Float Underflow"},
    {0xC0000094, "Integer Divide by Zero"},
    {0xC0000095, "Integer Overflow"},
    {0xC0000096, "Privileged Instruction"},
    {0xC00000FD, "Stack Overflow"},
    {0xC000013A, "Ctrl+C Exit"},
};

// Also the fallback path, relative to the working folder, when the folder is empty or the joined
// path is too long for gCrashFilePath.
const char* const kCrashFileName = "crash.txt";
const char* const kCrashHeaderText = "An unexpected error has occured!";
const char* const kSubmitHeaderText = "Please help out by providing as much information as you can about this crash.";
const char* const kConnectFailedText = "Failed to connect to server.";
// Each part of the submission starts with "--" and this boundary, and the body ends with the
// boundary followed by "--".
const char* const kBoundary = "---------------------------7d3e1f30eec";
// Frames written at most, as many as the record can hold.
constexpr int kMaxStackLines = Platform::CrashRecord::kMaxFrames;
// How often the submission's progress is looked at, ms.
constexpr uint32_t kSubmitPollInterval = 20;

// The path is kept in a fixed buffer: the signal handler reads it without allocating.
char gCrashFilePath[PATH_MAX] = "crash.txt";
// Stays 0 until InstallCrashHandler runs; IsMainThread never matches 0, so before that every
// thread counts as another thread.
std::atomic<long> gMainThreadId{0};

// ShowCrashWindow sets the title and report, and BuildCrashReport sets the attachment;
// SubmitCrashReport reads them all back later.
std::string gCrashTitle;
std::string gCrashReport;
std::string gCrashUserText;
std::string gCrashAttachmentPath;
bool gCrashAttach = false;

// Report lines end in CR LF; WriteCrashFile adds one plain "\n" at the very end.
const char* const CrashLineEnd = "\r\n";
// The first step's text: static, so that the signal handler needs no large stack.
Platform::SignalSafeText gFirstStepText;

// The file-name part of a module path, or "unknown" when that part is empty.
std::string ModuleFileName(const std::string& path)
{
    const std::string name = StripDirectory(path);
    return name.empty() ? std::string("unknown") : name;
}

// Built only from SignalSafeText calls, so the first step, which must stay signal-safe, and
// FormatCrashReport open with the same line. A code found in the table is printed with its name,
// for example "Exception: Access Violation (code 0x…"; any other code gets "Unknown exception:".
void AppendExceptionLine(Platform::SignalSafeText& text, const Platform::CrashRecord& record)
{
    const char* name = GetExceptionName(record.exceptionCode);
    if (name != nullptr)
        text.Append("Exception: ").Append(name).Append(" (code 0x");
    else
        text.Append("Unknown exception: (code 0x");
    text.AppendHex(record.exceptionCode, 1, false).Append(") at address ");
    text.AppendHex(record.address, 16, true).Append(" in thread ");
    text.AppendHex(uint64_t(record.threadId), 1, true).Append(CrashLineEnd);
}

// Compares against the id recorded at install; a thread id of 0 is never the main thread.
bool IsMainThread(long threadId)
{
    return threadId != 0 && threadId == gMainThreadId.load();
}

// Fits BuildCrashReport to the hook's signature.
void CrashReportStep(const Platform::CrashRecord& record)
{
    BuildCrashReport(record);
}

// Fits WriteCrashFileFirstStep to the hook's signature; its success flag is dropped.
void FirstStep(const Platform::CrashRecord& record)
{
    WriteCrashFileFirstStep(record);
}

// A demo being recorded is closed with a filler record and written, to go along with
// the report; true when it was recording.
bool SaveDemoOfCrash(ZorvaAppBase& app)
{
    if (!app.mDemoRecording)
        return false;
    app.mDemo->WriteLongHeader(DemoRecorder::kFiller);
    app.WriteDemoFile();
    return true;
}

// Sends the report to the report server and waits for the answer; asks again on a
// failure. Only reached when a report server is set.
void SubmitCrashReport(ZorvaAppBase& app)
{
    // attached stays null when no attachment is wanted or the file cannot be read; a readable but
    // empty file still gives a pointer to an empty string, so an empty demo part is sent.
    std::string attachment;
    const std::string* attached = nullptr;
    if (gCrashAttach) {
        Buffer file;
        if (app.ReadBufferFromFile(gCrashAttachmentPath, file, true)) {
            if (file.GetSize() > 0)
                attachment.assign(reinterpret_cast<const char*>(file.GetData()), size_t(file.GetSize()));
            attached = &attachment;
        }
    }
    std::map<std::string, std::string> fields;
    app.GetCrashReportFields(fields);
    const std::string request = BuildCrashSubmission(fields, app.mProductName, app.mProductVersion, gCrashUserText,
                                                     gCrashTitle, gCrashReport, attached);
    HTTPTransfer& transfer = GetProcessTransfer();
    // Every pass sends the whole request again. The loop ends on a done or aborted result, or when
    // the user declines to retry.
    for (;;) {
        transfer.SendRequest(gReportServer, request);
        int result = HTTPTransfer::kPending;
        // Polls every kSubmitPollInterval ms with no time limit, for as long as the transfer
        // reports pending or idle.
        while (result == HTTPTransfer::kPending || result == HTTPTransfer::kIdle) {
            Platform::Sleep(kSubmitPollInterval);
            transfer.UpdateStatus();
            result = transfer.GetResult();
        }
        // Any other result counts as a failed connection; the transfer is reset before the user is
        // asked.
        if (result == HTTPTransfer::kDone || result == HTTPTransfer::kAborted)
            return;
        transfer.Reset();
        Platform::MessageBoxRequest retry;
        retry.caption = "Connection Failed";
        retry.text = std::string(kConnectFailedText) + "\nTry again?";
        retry.buttons = Platform::MessageBoxButtons::YesNo;
        retry.icon = Platform::MessageBoxIcon::Error;
        if (Platform::ShowMessageBox(retry) != Platform::MessageBoxResult::Yes)
            return;
    }
}

} // namespace

// Linear search that returns the first entry with the code, or null when none matches.
const char* GetExceptionName(uint32_t code)
{
    for (const ExceptionName& entry : kExceptionNames)
        if (entry.code == code)
            return entry.name;
    return nullptr;
}

// The crash path and the main thread id are set before the hooks are installed, so a crash just
// after installation already finds both. Returns the platform's result.
bool InstallCrashHandler(const std::string& folder)
{
    SetCrashFileFolder(folder);
    gMainThreadId = Platform::CurrentThreadId();
    Platform::CrashHooks hooks;
    hooks.firstStep = FirstStep;
    hooks.report = CrashReportStep;
    return Platform::InstallCrashHandler(hooks);
}

// Only the platform handler is removed; the crash path and the main thread id keep their values.
void RestoreExceptionFilter()
{
    Platform::RemoveCrashHandler();
}

// For example, a folder "saves" gives that folder with a trailing separator followed by
// "crash.txt". The length check leaves room for the terminator that memcpy copies as well.
void SetCrashFileFolder(const std::string& folder)
{
    std::string path = folder.empty() ? std::string(kCrashFileName) : AddTrailingSlash(folder, false) + kCrashFileName;
    if (path.size() >= sizeof(gCrashFilePath))
        path = kCrashFileName;
    // Written before a crash can read it; a crash during the copy finds a shorter path.
    std::memcpy(gCrashFilePath, path.c_str(), path.size() + 1);
}

// A copy of the fixed buffer as a string.
std::string GetCrashFilePath()
{
    return gCrashFilePath;
}

long GetCrashMainThreadId()
{
    return gMainThreadId.load();
}

// All text goes into the static gFirstStepText, so nothing is allocated in the signal handler. The
// fault address appears only for SIGSEGV and SIGBUS, every recorded frame is written as a bare
// address, and only RIP, RSP and RBP are given. Returns false when the file cannot be opened,
// otherwise the result of closing it.
bool WriteCrashFileFirstStep(const Platform::CrashRecord& record)
{
    Platform::SignalSafeText& text = gFirstStepText;
    text.Clear();
    AppendExceptionLine(text, record);
    if (record.signal == SIGSEGV || record.signal == SIGBUS)
        text.Append("Fault Address: ").AppendHex(record.faultAddress, 16, true).Append(CrashLineEnd);
    text.Append(CrashLineEnd);
    text.Append("Stack:").Append(CrashLineEnd);
    for (int i = 0; i < record.frameCount; ++i)
        text.AppendHex(uintptr_t(record.frames[i]), 16, true).Append(CrashLineEnd);
    text.Append(CrashLineEnd);
    if (record.hasRegisters) {
        const Platform::CrashRegisters& r = record.registers;
        text.Append("RIP:").AppendHex(r.rip, 16, true).Append(" RSP:").AppendHex(r.rsp, 16, true);
        text.Append("  RBP:").AppendHex(r.rbp, 16, true).Append(CrashLineEnd);
    }
    Platform::SignalSafeFile file;
    if (!file.Open(gCrashFilePath))
        return false;
    file.Write(text);
    return file.Close();
}

// At most kMaxStackLines frames. Each frame tries a symbol, then a module and logical address,
// then the bare address. Frames after the first are looked up one byte earlier, and that byte is
// added back to the printed offset: a return address 0x1005 in a symbol starting at 0x1000 is
// looked up at 0x1004 with displacement 4 and printed as "+5". The text is empty only when there
// are no frames.
std::string WalkStackWithSymbols(const Platform::CrashRecord& record)
{
    std::string text;
    for (int i = 0; i < record.frameCount && i < kMaxStackLines; ++i) {
        const uintptr_t pc = uintptr_t(record.frames[i]);
        // Past the first frame the addresses are return addresses, one past the call.
        const uintptr_t lookup = i == 0 ? pc : pc - 1;
        Platform::SymbolName symbol;
        Platform::ModuleLocation location;
        if (Platform::LookupSymbol(lookup, symbol)) {
            text += FormatString("%016llX %s+%llX", (unsigned long long)pc, symbol.name.c_str(),
                                 (unsigned long long)(symbol.displacement + (pc - lookup)));
        } else if (Platform::LocateAddress(lookup, location)) {
            text += FormatString("%016llX %04X:%08llX %s", (unsigned long long)pc, location.segment,
                                 (unsigned long long)(location.offset + (pc - lookup)),
                                 ModuleFileName(location.modulePath).c_str());
        } else {
            text += FormatString("%016llX", (unsigned long long)pc);
        }
        text += CrashLineEnd;
    }
    return text;
}

// The fallback when no frames were recorded: RIP followed by the frame-pointer chain from RBP,
// kMaxStackLines addresses at most, each with its module location when one is found. Without
// registers it returns an empty string.
std::string WalkStackSimple(const Platform::CrashRecord& record)
{
    if (!record.hasRegisters)
        return {};
    std::vector<uintptr_t> addresses{uintptr_t(record.registers.rip)};
    for (uintptr_t address : Platform::WalkFramePointers(uintptr_t(record.registers.rbp), kMaxStackLines - 1))
        addresses.push_back(address);
    std::string text;
    for (uintptr_t pc : addresses) {
        Platform::ModuleLocation location;
        if (Platform::LocateAddress(pc, location))
            text += FormatString("%016llX  %04X:%08llX %s", (unsigned long long)pc, location.segment,
                                 (unsigned long long)location.offset, ModuleFileName(location.modulePath).c_str());
        else
            text += FormatString("%016llX", (unsigned long long)pc);
        text += CrashLineEnd;
    }
    return text;
}

// Every saved register in fixed-width hex, four per line, or one line saying that none are
// available.
std::string GetRegistersText(const Platform::CrashRecord& record)
{
    if (!record.hasRegisters)
        return std::string("Registers not available") + CrashLineEnd;
    const Platform::CrashRegisters& r = record.registers;
    using U = unsigned long long;
    std::string text;
    text += FormatString("RAX:%016llX RBX:%016llX RCX:%016llX RDX:%016llX", U(r.rax), U(r.rbx), U(r.rcx), U(r.rdx));
    text += CrashLineEnd;
    text += FormatString("RSI:%016llX RDI:%016llX R8:%016llX R9:%016llX", U(r.rsi), U(r.rdi), U(r.r8), U(r.r9));
    text += CrashLineEnd;
    text += FormatString("R10:%016llX R11:%016llX R12:%016llX R13:%016llX", U(r.r10), U(r.r11), U(r.r12), U(r.r13));
    text += CrashLineEnd;
    text += FormatString("R14:%016llX R15:%016llX", U(r.r14), U(r.r15));
    text += CrashLineEnd;
    text += FormatString("RIP:%016llX RSP:%016llX  RBP:%016llX", U(r.rip), U(r.rsp), U(r.rbp));
    text += CrashLineEnd;
    text += FormatString("CS:%04X FS:%04X GS:%04X", r.cs, r.fs, r.gs);
    text += CrashLineEnd;
    text += FormatString("Flags:%08llX", U(r.flags));
    text += CrashLineEnd;
    return text;
}

// The C library and media library versions are added only while a crash application is set.
std::string GetSystemInfoText()
{
    std::string text = "System Ver: " + Platform::OperatingSystemVersion() + CrashLineEnd;
    if (gCrashApp != nullptr) {
        text += "libc Ver: " + Platform::CLibraryVersion() + CrashLineEnd;
        text += "SDL Ver: " + Platform::MediaLibraryVersion() + CrashLineEnd;
    }
    return text;
}

// The report is laid out as exception line, optional reason, module and logical address, fault
// address for SIGSEGV and SIGBUS, stack, registers, system information and finally the
// application's own text. The title, when asked for, reuses the logical address.
std::string FormatCrashReport(const Platform::CrashRecord& record, std::string* title)
{
    Platform::SignalSafeText first;
    AppendExceptionLine(first, record);
    std::string report(first.Data(), first.Size());
    if (record.reason != nullptr)
        report += std::string("Reason: ") + record.reason + CrashLineEnd;

    Platform::ModuleLocation location;
    const bool located = Platform::LocateAddress(record.address, location);
    report += "Module: " + (located ? ModuleFileName(location.modulePath) : std::string("unknown")) + CrashLineEnd;
    report += FormatString("Logical Address: %04X:%08llX", location.segment, (unsigned long long)location.offset);
    report += CrashLineEnd;
    if (record.signal == SIGSEGV || record.signal == SIGBUS)
        report += FormatString("Fault Address: %016llX", (unsigned long long)record.faultAddress) + CrashLineEnd;
    report += CrashLineEnd;
    if (title != nullptr)
        *title = FormatString("Exception at %04X:%08llX", location.segment, (unsigned long long)location.offset);

    // An empty symbol walk, meaning no recorded frames, falls back to walking frame pointers.
    std::string stack = WalkStackWithSymbols(record);
    if (stack.empty())
        stack = WalkStackSimple(record);
    report += stack;
    report += CrashLineEnd;

    report += GetRegistersText(record);
    report += CrashLineEnd;
    report += GetSystemInfoText();
    if (gCrashApp != nullptr) {
        const std::string appText = gCrashApp->GetCrashInfoText();
        // The application's text is added after a blank line, and only when it is not empty.
        if (!appText.empty())
            report += CrashLineEnd + appText;
    }
    return report;
}

// Hiding and silencing come first, and only on the main thread, which owns the window. The file is
// written before any box appears, so the report is on disk even while the box waits.
void BuildCrashReport(const Platform::CrashRecord& record)
{
    ZorvaAppBase* app = gCrashApp;
    // The window, the clipboard and the crash box belong to the main thread.
    const bool onMainThread = IsMainThread(record.threadId);
    if (app != nullptr && onMainThread)
        app->HideAndSilence();

    std::string title;
    const std::string report = FormatCrashReport(record, &title);
    if (app != nullptr && onMainThread)
        app->CopyToClipboard(report);
    WriteCrashFile(report);

    if (app != nullptr) {
        // A demo being recorded becomes the attachment, but an attachment path from the
        // application replaces it. Clearing the recording and playing flags afterwards keeps the
        // demo from being touched further.
        gCrashAttach = SaveDemoOfCrash(*app);
        if (gCrashAttach)
            gCrashAttachmentPath = app->mDemoFileName;
        const std::string attachment = app->GetCrashAttachmentPath();
        if (!attachment.empty()) {
            gCrashAttachmentPath = attachment;
            gCrashAttach = true;
        }
        app->mDemoRecording = false;
        app->mDemoPlaying = false;
    }

    if (gShowCrashWindow)
        ShowCrashWindow(title, report);
}

// Written to the same path as the first step's file, so the full report takes its place.
bool WriteCrashFile(const std::string& report)
{
    const std::string text = report + "\n";
    return Platform::WriteFileAtomically(GetCrashFilePath(), text.data(), text.size());
}

// The title and report are kept first, so a later submission can use them whichever way the report
// is shown.
void ShowCrashWindow(const std::string& title, const std::string& report)
{
    gCrashTitle = title;
    gCrashReport = report;
    const std::string text = std::string(kCrashHeaderText) + "\r\n\r\n" + report;
    // Off the main thread no window may be made: the report goes to standard error.
    if (!IsMainThread(Platform::CurrentThreadId())) {
        const std::string line = "Fatal Error!: " + text + "\n";
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fflush(stderr);
        return;
    }
    ZorvaAppBase* app = gCrashApp;
    Platform::MessageBoxRequest request;
    request.caption = "Fatal Error!";
    request.icon = Platform::MessageBoxIcon::Error;
    // Answering No, like declining a retry, ends the report without sending it.
    if (gAllowReportSubmit && !gReportServer.empty() && app != nullptr) {
        request.text = text + "\r\n" + kSubmitHeaderText + "\r\nSend Report?";
        request.buttons = Platform::MessageBoxButtons::YesNo;
        if (Platform::ShowMessageBox(request) == Platform::MessageBoxResult::Yes)
            SubmitCrashReport(*app);
        return;
    }
    request.text = text;
    Platform::ShowMessageBox(request);
}

// Builds the complete HTTP request text. The caller's fields come first in the map's key order,
// then the fixed parts, then an optional binary demo part; values are inserted as they are,
// without escaping.
std::string BuildCrashSubmission(const std::map<std::string, std::string>& fields, const std::string& productName,
                                 const std::string& productVersion, const std::string& userText,
                                 const std::string& title, const std::string& report, const std::string* attachment)
{
    const std::string boundary = kBoundary;
    std::string body;
    auto addPart = [&](const std::string& name, const std::string& value) {
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
    };
    for (const auto& [name, value] : fields)
        addPart(name, value);
    addPart("prod", productName);
    addPart("version", productVersion);
    addPart("usertext", userText);
    addPart("errortitle", title);
    addPart("errortext", report);
    if (attachment != nullptr) {
        body += "--" + boundary
                + "\r\nContent-Disposition: form-data; name=\"demofile\"; filename=\"brannock.dmo\"\r\n"
                  "Content-Type: application/octet-stream\r\n\r\n"
                + *attachment + "\r\n";
    }
    body += "--" + boundary + "--\r\n";
    // Content-Length counts the body's bytes; the Host comes from gReportServer, not from a
    // parameter.
    return "POST /luxora_error.php HTTP/1.1\r\nContent-Type: multipart/form-data; boundary=" + boundary
           + "\r\nUser-Agent: Mozilla/4.0 (compatible; brannock)\r\nHost: " + gReportServer
           + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

} // namespace Zorva

#pragma once

#include "platform/system/CrashHandler.h"

#include <cstdint>
#include <map>
#include <string>

namespace Zorva {

// The crash reporter: a fatal signal or an uncaught C++ exception ends here. It writes a
// short report to "crash.txt" at once (from inside the signal handler), then builds the
// full report (exception, module and address, stack with symbols, registers, system and
// application lines), puts it on the clipboard and into "crash.txt" again, and shows it
// in a "Fatal Error!" box. Then the process ends as the signal would have ended it.
//
// The application object is reached through gCrashApp (ZorvaAppBase.h).

// Settings of the reporter. The report server is empty in this program, so sending the
// report is never offered.
extern bool gShowCrashWindow;
extern bool gAllowReportSubmit;
extern std::string gReportServer;

// The name of an exception code, or null for a code outside the table.
const char* GetExceptionName(uint32_t code);

// Catches fatal signals and std::terminate. "crash.txt" goes into the folder (the
// current folder when it is empty). The calling thread counts as the main thread: only
// there are the clipboard and the crash window used. True when everything was installed.
bool InstallCrashHandler(const std::string& folder);
// Puts back what was installed before.
void RestoreExceptionFilter();
// The folder of "crash.txt" from now on.
void SetCrashFileFolder(const std::string& folder);
std::string GetCrashFilePath();
// The kernel thread id of the thread that installed the reporter; 0 before.
long GetCrashMainThreadId();

// The short report of the first step, written without allocating; false when the file
// could not be written. Runs inside the signal handler.
bool WriteCrashFileFirstStep(const Platform::CrashRecord& record);
// The whole report of a crash record, lines ending in "\r\n"; sets the title (from the
// module and logical address) when one is asked for.
std::string FormatCrashReport(const Platform::CrashRecord& record, std::string* title = nullptr);
// Everything after the first step: the report, the clipboard, "crash.txt", the demo
// seam and the crash window.
void BuildCrashReport(const Platform::CrashRecord& record);

// The report's parts.
std::string WalkStackWithSymbols(const Platform::CrashRecord& record);
std::string WalkStackSimple(const Platform::CrashRecord& record);
std::string GetRegistersText(const Platform::CrashRecord& record);
std::string GetSystemInfoText();
// Replaces "crash.txt" with the report and a line feed, atomically: a failure leaves the
// first step's file as it was.
bool WriteCrashFile(const std::string& report);
// Shows the report; the answer of the box ends the crash flow.
void ShowCrashWindow(const std::string& title, const std::string& report);

// The body of the form post that sends a report: one part per field, then the product,
// version, user text, title and report, and the attachment as "demofile" when given.
std::string BuildCrashSubmission(const std::map<std::string, std::string>& fields, const std::string& productName,
                                 const std::string& productVersion, const std::string& userText,
                                 const std::string& title, const std::string& report, const std::string* attachment);

} // namespace Zorva

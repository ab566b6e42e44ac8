#pragma once
// The last line of a run that crashes: on a fatal signal (SIGSEGV, SIGBUS,
// SIGFPE, SIGILL, SIGABRT) or an uncaught exception, one line starting with
// SIGNATURE goes to standard error and to the warning log's file, so the next
// start finds the log worth uploading. The handler only writes with write(2)
// to descriptors opened at install time, on a stack of its own (a stack
// overflow still reports), then lets the signal end the process as it would
// have.
#include <string>

class ZVCrashHandler {
public:
    static constexpr const char* SIGNATURE = "Program crashed";

    // Opens the warning log and installs the handlers; again after the log
    // moved (another user folder) to follow it.
    static void install();
    // The default dispositions back, the log's descriptor closed.
    static void uninstall();
    // "Program crashed : signal 11 (SIGSEGV)".
    static std::string line(int signal);
};

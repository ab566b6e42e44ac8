/*
 * Writes one line about a fatal signal or an uncaught exception to standard error and the log
 * file, then lets the process die. install() opens the log's descriptor ahead of time, so that the
 * handler only has to write. on_signal() and on_terminate() both go through report(), which
 * composes the line in a stack buffer. uninstall() restores the defaults and closes the
 * descriptor.
 */
#include "base/zv_crash_handler.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <vector>

#include "base/zv_log.hpp"

namespace {

constexpr std::array<int, 5> SIGNALS = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// The log file's descriptor for the handler (the warning log's own handle).
std::atomic<int> log_fd{-1};
// Set by the first report, so the SIGABRT that follows on_terminate() adds no second line.
std::atomic<bool> reported{false};

const char* signal_name(int s) {
    switch (s) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    case SIGABRT:
        return "SIGABRT";
    default:
        return "?";
    }
}

// Async-signal-safe: a fixed buffer, no allocation, no stdio.
size_t compose(char* out, size_t size, int s, const char* cause) {
    size_t n = 0;
    // Text that does not fit is cut, and no terminator is added: callers rely on the returned
    // length.
    auto put = [&](const char* text) {
        while (*text && n + 1 < size) out[n++] = *text++;
    };
    put(ZVCrashHandler::SIGNATURE);
    put(" : ");
    if (cause) {
        put(cause);
    } else {
        put("signal ");
        char digits[12];
        int d = 0;
        unsigned v = static_cast<unsigned>(s);
        // Digits come out lowest first and are copied backwards: 11 is stored as two digits, 15 as
        // 5 then 1.
        do {
            digits[d++] = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v && d < 11);
        while (d > 0 && n + 1 < size) out[n++] = digits[--d];
        put(" (");
        put(signal_name(s));
        put(")");
    }
    put("\n");
    return n;
}

void write_all(int fd, const char* data, size_t size) {
    // A partial write goes on with the rest, an error ends the loop, and a descriptor of -1 writes
    // nothing.
    while (fd >= 0 && size > 0) {
        const ssize_t w = ::write(fd, data, size);
        if (w <= 0) return;
        data += w;
        size -= static_cast<size_t>(w);
    }
}

void report(int s, const char* cause) {
    if (reported.exchange(true)) return;
    char text[128];
    const size_t n = compose(text, sizeof text, s, cause);
    write_all(STDERR_FILENO, text, n);
    write_all(log_fd.load(), text, n);
}

void on_signal(int s) {
    report(s, nullptr);
    // SA_RESETHAND restored the default: raising again ends the process
    // with the signal's own status (and core dump).
    ::raise(s);
}

void on_terminate() {
    report(SIGABRT, "exception non rattrapée");
    std::abort();
}

#if !defined(__EMSCRIPTEN__)
std::vector<char>& alt_stack() {
    // Allocated once and not freed, so the stack is still there for a signal during exit.
    static std::vector<char>* stack =
        new std::vector<char>(static_cast<size_t>(SIGSTKSZ) < 65536 ? 65536 : SIGSTKSZ);
    return *stack;
}
#endif

} // namespace

std::string ZVCrashHandler::line(int s) {
    char text[128];
    const size_t n = compose(text, sizeof text, s, nullptr);
    // Drops the newline that compose() puts last.
    return std::string(text, n > 0 ? n - 1 : 0);
}

void ZVCrashHandler::install() {
    ZVLog::open();
    const std::string path = ZVLog::current_path();
    // Without a path, or when open fails, fd is -1 and only standard error gets the line.
    const int fd = path.empty() ? -1 : ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    // Swapped before the close, so log_fd does not name a closed descriptor in between.
    const int old = log_fd.exchange(fd);
    if (old >= 0) ::close(old);
    reported = false;

#if !defined(__EMSCRIPTEN__)
    // A page has no alternate signal stack (nor signals from faults).
    stack_t st{};
    st.ss_sp = alt_stack().data();
    st.ss_size = alt_stack().size();
    ::sigaltstack(&st, nullptr);
#endif
    struct sigaction action {};
    action.sa_handler = &on_signal;
    sigemptyset(&action.sa_mask);
    // SA_ONSTACK lets the handler run when the normal stack has overflowed; the alternate stack
    // belongs to the thread that called install().
    action.sa_flags = SA_RESETHAND | SA_ONSTACK;
    for (int s : SIGNALS) ::sigaction(s, &action, nullptr);
    std::set_terminate(&on_terminate);
}

void ZVCrashHandler::uninstall() {
    for (int s : SIGNALS) ::signal(s, SIG_DFL);
    std::set_terminate(nullptr);
    const int old = log_fd.exchange(-1);
    if (old >= 0) ::close(old);
}

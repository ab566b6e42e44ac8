#pragma once
// The warning log: every line goes to standard error and to logs/ in the user
// data directory. The current run writes "zelvorant.log"; when a run opens the
// log, the previous run's file is renamed "zelvorant_<date stamp>.log" (the stamp
// from its modification time, UTC, "2026-12-30_05-15-41"), and only the newest
// KEEP rotated files are kept.
#include <string>
#include <string_view>

class ZVLog {
public:
    static constexpr const char* CURRENT = "zelvorant.log";
    static constexpr const char* PREFIX = "zelvorant_";
    static constexpr int KEEP = 10;

    // One French warning line. Never throws; a log folder that cannot be written
    // leaves standard error as the only output.
    static void warn(std::string_view line);
    // Printf-style convenience over ZVFormat::sprintf.
    template <class... A>
    static void warnf(std::string_view format, const A&... args);

    // Lines are also written to the file only once the log has been opened;
    // the first warn() opens it lazily. close() flushes and forgets the file
    // (tests use it to start afresh with another user directory).
    static void open();
    static void close();
    static std::string current_path();
    // When false, warnings stop going to standard error (tests that provoke them).
    static void set_stderr(bool on);
};

#include "base/zv_format.hpp"
template <class... A>
void ZVLog::warnf(std::string_view format, const A&... args) {
    warn(ZVFormat::sprintf(format, args...));
}

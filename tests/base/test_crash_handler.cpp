// A crash leaves its signature in the warning log, where the upload finds it.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "base/zv_crash_handler.hpp"
#include "base/zv_files.hpp"
#include "base/zv_log.hpp"
#include "support/zv_temp_dir.hpp"

namespace {

TEST(CrashHandler, FatalSignalsWriteTheSignatureToTheLog) {
    EXPECT_EQ(ZVCrashHandler::line(SIGSEGV), "Program crashed : signal 11 (SIGSEGV)");
    for (int s : {SIGSEGV, SIGABRT, SIGFPE}) {
        ZVTempDir user;
        // The signal has to kill a child, so that the test itself lives on to read the status and
        // the log.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const rlimit no_core{0, 0};
            setrlimit(RLIMIT_CORE, &no_core);
            setenv("ZV_USER_DIR", user.path.c_str(), 1);
            // Closing after setenv makes the next warning open its log under this case's folder.
            ZVLog::close();
            ZVLog::set_stderr(false);
            ZVLog::warn("avant");
            ZVCrashHandler::install();
            // The sanitizers' own handlers are replaced; stderr stays quiet.
            close(STDERR_FILENO);
            raise(s);
            // Reached only if the signal did not kill the child; the normal exit then fails the
            // WIFSIGNALED check.
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status)) << s;
        if (WIFSIGNALED(status)) {
            EXPECT_EQ(WTERMSIG(status), s);
        }
        const std::string log = ZVFiles::read_text(user.file("logs/zelvorant.log")).value_or("");
        // The whole file is compared, so the crash line must follow the ordinary one, appear once
        // and end with a newline.
        EXPECT_EQ(log, "avant\n" + ZVCrashHandler::line(s) + "\n") << s;
    }
}

} // namespace

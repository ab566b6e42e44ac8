#pragma once
// A packaged content read once, the French text, and a profile in a fresh
// user folder on a fixed day, for the suites that drive runs without a window.
#include <gtest/gtest.h>

#include <string>

#include "base/zv_files.hpp"
#include "base/zv_log.hpp"
#include "run/zv_content.hpp"
#include "run/zv_profile.hpp"
#include "run/zv_run.hpp"
#include "support/zv_env_guard.hpp"
#include "support/zv_temp_dir.hpp"
#include "support/zv_test_text.hpp"

inline const ZVContent& zv_packaged_content() {
    static const ZVContent content = ZVContent::load(ZV_SOURCE_DATADIR);
    return content;
}

class ZVRunCase : public ::testing::Test {
protected:
    static constexpr const char* DAY = "2026-03-14";

    ZVTempDir user;
    ZVEnvGuard user_env{"ZV_USER_DIR", user.path.c_str()};
    const ZVContent& content = zv_packaged_content();
    const ZVText& text = zv_test_text();
    ZVProfile profile{content};

    void SetUp() override {
        ZVLog::close();
        ZVLog::set_stderr(false);
        ZVProfile::PATH = ZVProfile::FILE_NAME;
        ZVProfile::set_clock([] { return std::string(DAY); });
    }
    void TearDown() override {
        ZVProfile::set_clock({});
        ZVLog::close();
        ZVLog::set_stderr(true);
    }
    std::string warnings() const { return ZVFiles::read_text(ZVLog::current_path()).value_or(""); }
    ZVProfile reloaded() const { return ZVProfile::load_or_new(content); }

    // Plays the run's choices until it stands before a duel of that kind:
    // the first offered node of the kind, else the first one, events acknowledged.
    static void reach_duel(ZVRun& run, ZVRun::NodeKind kind) {
        for (int guard = 0; guard < 64 && run.phase != ZVRun::Phase::DUEL; ++guard) {
            if (run.phase == ZVRun::Phase::EVENT) {
                run.acknowledge_event();
                continue;
            }
            if (run.phase == ZVRun::Phase::DRAFT) {
                run.take_draft(0);
                continue;
            }
            int64_t pick = 0;
            for (size_t i = 0; i < run.offered_nodes.size(); ++i)
                if (run.offered_nodes[i] == kind) pick = static_cast<int64_t>(i);
            run.choose(pick);
        }
    }
};

// The committed replay corpus (tools/replay_corpus wrote it): every stored match
// must re-simulate to the fingerprint and score recorded when it was played, so
// a change to the simulation that alters a stored match fails here.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "base/zv_files.hpp"
#include "base/zv_format.hpp"
#include "base/zv_json.hpp"
#include "run/zv_content.hpp"
#include "sim/zv_replay.hpp"
#include "sim/zv_state.hpp"

namespace {
const std::string FOLDER = ZV_TEST_DATADIR "/replays";
}

TEST(ReplayCorpus, EveryStoredMatchReplaysAsRecorded) {
    const ZVContent packaged = ZVContent::load();
    auto record = ZVJsonIO::read_file(FOLDER + "/fingerprints.json");
    ASSERT_TRUE(record && record->is_object());

    // A file without a record entry (or the reverse) would go unchecked.
    std::set<std::string> files, entries;
    for (const auto& entry : std::filesystem::directory_iterator(FOLDER))
        if (entry.path().extension() == ".zvr") files.insert(entry.path().filename().string());
    for (const auto& [name, expected] : record->items()) entries.insert(name);
    EXPECT_EQ(files, entries);
    EXPECT_GE(files.size(), 5u);

    for (const auto& [name, expected] : record->items()) {
        SCOPED_TRACE(name);
        auto content = ZVFiles::read_text(FOLDER + "/" + name);
        ASSERT_TRUE(content);
        auto replay = ZVReplay::from_bytes(
            std::span(reinterpret_cast<const uint8_t*>(content->data()), content->size()));
        ASSERT_TRUE(replay);
        EXPECT_EQ(replay->version, ZVReplay::VERSION);
        EXPECT_EQ(replay->tick_count(), zvjson::integer(expected, "ticks", -1));
        ZVState end = replay->play(packaged.supers);
        EXPECT_EQ(ZVFormat::hex16(end.fingerprint()), zvjson::string(expected, "fingerprint", "?"));
        EXPECT_EQ(end.score0, zvjson::integer(expected, "score0", -1));
        EXPECT_EQ(end.score1, zvjson::integer(expected, "score1", -1));
    }
}

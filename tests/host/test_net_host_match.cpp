// One whole online match between two computer-driven clients through the
// host, from the JOINs to the closed table and its stored replay; and the
// pruning of online replays.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "base/zv_files.hpp"
#include "host/zv_fake_endpoint.hpp"
#include "host/zv_net_host.hpp"
#include "net/zv_match_client.hpp"
#include "run/zv_recorder.hpp"
#include "sim/zv_ai.hpp"
#include "sim/zv_replay.hpp"

namespace {
using P = ZVProtocol;
using Bench = ZVHostBench;
namespace fs = std::filesystem;

// A player's client as far as the host can tell: it reads HELLO and
// SNAPSHOT into a predicting view, lets a computer player choose its target
// on the predicted table, and answers every tick with its INPUT window.
struct Client {
    ZVPeerId peer = 0;
    // The packaged super table, the one the host loads for its matches.
    ZVMatchClient view{ZVContent::load().supers};
    std::optional<ZVAi> ai;
    int64_t seed = 0;
    std::optional<ZVSnapshotPacket> last;
    int64_t bye = -1;

    void tick(ZVFakeEndpoint& ep) {
        for (const auto& sent : ep.take(peer)) {
            if (sent.kind() == static_cast<int64_t>(P::Kind::BYE)) bye = P::decode_bye(sent.bytes)->reason;
            if (sent.kind() == static_cast<int64_t>(P::Kind::SNAPSHOT)) last = P::decode_snapshot(sent.bytes);
            const bool hello = sent.kind() == static_cast<int64_t>(P::Kind::HELLO);
            view.handle(sent.bytes);
            if (hello && view.ready) ai = ZVAi::make(seed, view.player, 4);
        }
        if (!view.ready || !view.state || !ai) return;
        ep.receive(peer, view.poll(ai->think(*view.state)));
    }
};

TEST(NetHostMatch, TwoComputerClientsPlayAWholeMatchToItsStoredReplay) {
    Bench bench(3);
    bench.host.configure_replays(true);
    Client one, two;
    one.seed = 11;
    two.seed = 29;
    one.peer = bench.join(P::Lobby::DUEL, 30.0);
    two.peer = bench.join(P::Lobby::DUEL, 45.0);
    int64_t ticks = 0;
    bool opened = false;
    while (ticks < 60 * 60 * 10) {
        bench.run();
        ++ticks;
        opened = opened || !bench.host.duels().empty();
        one.tick(bench.ep);
        two.tick(bench.ep);
        if (opened && bench.host.duels().empty()) break;
    }
    ASSERT_TRUE(opened);
    ASSERT_TRUE(bench.host.duels().empty()) << "the match did not end in " << ticks << " ticks";
    EXPECT_EQ(one.view.player, 0);
    EXPECT_EQ(two.view.player, 1);
    ASSERT_TRUE(one.last && two.last);
    EXPECT_EQ(one.last->phase, static_cast<int64_t>(Phase::FINISHED));
    EXPECT_EQ(two.last->tick, one.last->tick);
    EXPECT_EQ(std::max(one.last->score0, one.last->score1), 3);
    EXPECT_EQ(one.bye, -1);
    EXPECT_TRUE(bench.ep.was_disconnected(one.peer));
    EXPECT_TRUE(bench.ep.was_disconnected(two.peer));
    EXPECT_EQ(bench.host.duels_finished(), 1);
    EXPECT_EQ(bench.host.forfeits(), 0);
    EXPECT_GT(one.view.snapshots_received, 100);

    // One stored match, whose re-simulation ends as the live one did.
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(ZVRecorder::folder())) files.push_back(entry.path());
    ASSERT_EQ(files.size(), 2u);
    std::sort(files.begin(), files.end());
    const fs::path meta_path = files[0].extension() == ".json" ? files[0] : files[1];
    const fs::path replay_path = files[0].extension() == ".zvr" ? files[0] : files[1];
    EXPECT_NE(meta_path.filename().string().find("_ligne_"), std::string::npos);
    const auto meta = ZVJsonIO::read_file(meta_path.string());
    ASSERT_TRUE(meta);
    EXPECT_EQ((*meta)["mode"], "en ligne");
    EXPECT_EQ((*meta)["forfeited_by"], -1);
    EXPECT_EQ((*meta)["score0"], one.last->score0);
    EXPECT_EQ((*meta)["score1"], one.last->score1);
    EXPECT_EQ((*meta)["ticks"], one.last->tick);
    const auto bytes = ZVFiles::read_text(replay_path.string());
    ASSERT_TRUE(bytes);
    const auto replay =
        ZVReplay::from_bytes(std::span(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()));
    ASSERT_TRUE(replay);
    // The clients' targets reached the match: seat 1 moved all over its half.
    std::set<double> seen;
    for (int64_t t = 0; t < replay->tick_count(); ++t) seen.insert(replay->input_at(t, 1).y);
    EXPECT_GT(seen.size(), 50u);
    const ZVState end = replay->play(ZVContent::load().supers);
    EXPECT_EQ(end.score0, one.last->score0);
    EXPECT_EQ(end.score1, one.last->score1);
    EXPECT_EQ(end.phase, Phase::FINISHED);
}

TEST(NetHostMatch, EachWrittenReplayPrunesTheOnlineKindToTheKeptNumber) {
    struct Case {
        int64_t keep;
        size_t online_left;
    };
    const Case cases[] = {{2, 2}, {0, 4}, {200, 4}};
    for (const Case& c : cases) {
        Bench bench;
        bench.host.configure_replays(true, c.keep);
        // Three older online matches and a local one already stored.
        ASSERT_TRUE(ZVFiles::make_dirs(ZVRecorder::folder()));
        for (const char* name : {"20200101T000000_ligne_1", "20200101T000001_ligne_2",
                                 "20200101T000002_ligne_3", "20190101T000000_9"}) {
            std::ofstream(ZVRecorder::folder() + "/" + name + ".zvr") << "x";
            std::ofstream(ZVRecorder::folder() + "/" + name + ".json") << "{}";
        }
        // A match that ends by forfeit is stored like any other.
        const ZVPeerId a = bench.join();
        bench.join();
        bench.run_to(60);
        while (!bench.host.duels().empty()) {
            bench.ep.receive(a, P::encode_ping());
            bench.run();
        }
        size_t online = 0, local = 0;
        for (const auto& entry : fs::directory_iterator(ZVRecorder::folder())) {
            const std::string name = entry.path().filename().string();
            if (entry.path().extension() != ".zvr") continue;
            (name.find("_ligne_") != std::string::npos ? online : local) += 1;
        }
        EXPECT_EQ(online, c.online_left) << c.keep;
        EXPECT_EQ(local, 1u) << c.keep;
        if (c.keep == 2) {
            EXPECT_FALSE(fs::exists(ZVRecorder::folder() + "/20200101T000001_ligne_2.json"));
            EXPECT_TRUE(fs::exists(ZVRecorder::folder() + "/20200101T000002_ligne_3.zvr"));
        }
    }
}
} // namespace

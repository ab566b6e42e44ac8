#pragma once
// Plays one ranked ladder on the game host. Each of the two teams (one human
// each, or two) advances its own run through the standings: the team's
// players decide by PICK packets, every duel of a run is a match server in
// which the team's humans play computer foes driven from here, and once per
// act the two teams meet in a crossing where all humans play each other.
//
// Players are numbered 0 to 2 * per_team - 1: team = player / per_team,
// rank = player % per_team. Table seats are team + 2 * rank; in a team's own
// duel its humans take the team-0 seats and the computers the team-1 seats.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "host/zv_host_ladder.hpp"
#include "net/zv_match_server.hpp"
#include "run/zv_content.hpp"
#include "run/zv_ladder.hpp"
#include "sim/zv_ai.hpp"
#include "sim/zv_rng.hpp"
#include "sim/zv_tuning.hpp"

class ZVLadderServer : public ZVHostLadder {
public:
    static constexpr int64_t TEAMS = ZVLadder::TEAMS;
    // The ladder's generator starts from the ladder seed XOR this.
    static constexpr int64_t RNG_SALT = 20909;
    // Each computer of a duel: match seed XOR (AI_SALT + rank * AI_SALT_STEP).
    static constexpr int64_t AI_SALT = 24378;
    static constexpr int64_t AI_SALT_STEP = 45;
    // Seats a HELLO can carry: more humans per team than half of it are cut.
    static constexpr int64_t MAX_PER_TEAM = ZVProtocol::MAX_SEATS / 2;

    // tuning null means the defaults; it is copied. The runs' and replays'
    // texts (foe and node names) are written in text, the host's, which
    // outlives the ladder.
    ZVLadderServer(int64_t seed, const ZVContent& content, const ZVText& text, int64_t ascension = 0,
                   int64_t per_team = 1, const ZVTuning* tuning = nullptr, bool record_replays = false);
    ZVLadderServer(const ZVLadderSetup& setup, const ZVText& text);
    // What the host is given to make ranked tables, their texts in text (which
    // outlives every ladder it makes).
    static ZVLadderFactory factory(const ZVText& text);

    // --- players and seats -------------------------------------------------
    int64_t players() const { return 2 * _per_team; }
    int64_t per_team() const { return _per_team; }
    // Both clamp the player number into range first.
    int64_t team_of(int64_t player) const;
    int64_t rank_of(int64_t player) const;
    static int64_t seat_for(int64_t team, int64_t rank) { return team + 2 * rank; }
    // With one human per team, always; otherwise only the team's chooser.
    bool may_choose(int64_t player) const;
    int64_t chooser(int64_t team) const;

    // The crossing in progress, else the player's team duel, else null.
    const ZVMatchServer* server_for(int64_t player) const;
    const ZVLadder& standings() const { return _ladder; }
    // The computers of the team's current duel, one per rank.
    const std::vector<ZVAi>& computers(int64_t team) const;

    // --- ZVHostLadder ------------------------------------------------------
    // A player number out of range plays nothing: its inputs and picks are
    // ignored, its HELLO and SNAPSHOT are empty, its view never changes.
    void step() override;
    bool is_over() const override;
    void end() override;
    void input(int64_t player, std::span<const uint8_t> packet) override;
    void pick(int64_t player, int64_t what, int64_t index) override;
    int64_t match_serial(int64_t player) const override;
    int64_t side_of(int64_t player) const override;
    bool view_changed(int64_t player) const override;
    ZVBytes run_packet(int64_t player, std::span<const uint8_t> token) override;
    ZVBytes hello_for(int64_t player) override;
    std::span<const uint8_t> snapshot_view(int64_t player) override;
    void finish_replays() override;
    int64_t replays_written() const override { return _replays_written; }

private:
    // One match with what belongs to it: its number and, in a team duel, the
    // computers (one per rank) and the longest rally seen.
    struct Match {
        std::unique_ptr<ZVMatchServer> server;
        int64_t serial = 0;
        std::vector<ZVAi> ais;
        int64_t best_rally = 0;
    };

    const ZVText* _text;
    ZVLadder _ladder;
    // The content's super table: every match of the ladder plays with it.
    std::shared_ptr<const ZVSuperTable> _supers;
    int64_t _per_team = 1;
    std::optional<ZVTuning> _tuning;
    bool _record_replays = false;
    ZVRng _rng;
    std::array<Match, TEAMS> _duels;
    Match _crossing;
    int64_t _last_serial = 0;
    int64_t _replays_written = 0;
    std::vector<bool> _dirty;
    std::array<int64_t, TEAMS> _chooser = {0, 0};
    // Meeting-point flags as last settled: both views show them.
    std::array<bool, TEAMS> _waiting = {false, false};

    bool _valid(int64_t player) const { return player >= 0 && player < players(); }
    ZVMatchServer* _server_for(int64_t player) const;
    const ZVTuning* _tuning_ptr() const { return _tuning ? &*_tuning : nullptr; }
    Match _open(int64_t seed, const std::vector<ZVPower>& powers0, const std::vector<ZVPower>& powers1);

    void _step_duel(int64_t team);
    void _open_duel(int64_t team);
    void _step_crossing();
    void _open_crossing();
    void _write_duel_replay(int64_t team);
    void _write_crossing_replay();
    void _write_replay(Match& match, const ZVJson& context, const char* kind);

    void _mark_team(int64_t team);
    void _mark_all();
    void _settle();
};

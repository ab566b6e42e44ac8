#pragma once
// What one step did, in the order it happened: hits, bounces, a goal, a serve,
// a rewind, a super launch. Filled by the step for the client's cues and the
// tools, cleared when the next step starts. It describes the step and is never
// part of the match: no fingerprint, snapshot or replay reads it, and the
// step never reads it back.
#include <algorithm>
#include <array>
#include <cstdint>

#include "sim/zv_config.hpp"

// Values are those of the tools' output: never renumber.
enum class ZVStepEventKind : int32_t {
    HIT = 0,     // seat's mallet struck the puck: value = drive, extra = impulse
    RAIL = 1,    // puck off a side rail: value = its speed across the rail
    CUSHION = 2, // puck off an end wall beside a mouth: value = its speed across it
    GOAL = 3,    // seat = the scoring team, at the puck's position before the serve
    SERVE = 4,   // seat = the team served toward
    REWIND = 5,  // seat = the conceding team whose goal was taken back
    SUPER = 6,   // seat launched a super: extra = its kind
};

// Trivial, so that a list's unused records cost nothing to make or copy.
struct ZVStepEvent {
    ZVStepEventKind kind;
    int32_t seat;
    double x, y; // the puck's position
    double value;
    double extra;
};

struct ZVStepEvents {
    // Seats a step is bounded for; matches have two or four.
    static constexpr int64_t MAX_SEATS = 8;
    // Per substep at most one rail, one end wall and one hit per seat; per step
    // at most one goal or rewind, one serve and one super launch.
    static constexpr int64_t CAPACITY = ZVConfig::MAX_SUBSTEPS * (2 + MAX_SEATS) + 4;

    // Records from count on are unspecified: a copy (every state's clone)
    // copies only the records in use.
    std::array<ZVStepEvent, CAPACITY> list;
    int64_t count = 0;
    bool overflow = false; // never expected: an event was dropped

    ZVStepEvents() = default;
    ZVStepEvents(const ZVStepEvents& other) : count(other.count), overflow(other.overflow) {
        std::copy(other.list.begin(), other.list.begin() + count, list.begin());
    }
    ZVStepEvents& operator=(const ZVStepEvents& other) {
        count = other.count;
        overflow = other.overflow;
        std::copy(other.list.begin(), other.list.begin() + count, list.begin());
        return *this;
    }

    void clear() {
        count = 0;
        overflow = false;
    }
    void add(ZVStepEventKind kind, int64_t seat, double x, double y, double value = 0.0, double extra = 0.0) {
        if (count >= CAPACITY) {
            overflow = true;
            return;
        }
        list[static_cast<size_t>(count++)] =
            ZVStepEvent{kind, static_cast<int32_t>(seat), x, y, value, extra};
    }
    const ZVStepEvent* begin() const { return list.data(); }
    const ZVStepEvent* end() const { return list.data() + count; }
    int64_t size() const { return count; }
};

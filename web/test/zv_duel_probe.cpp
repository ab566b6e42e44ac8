// A client session played by a computer player, for the page tests' online
// duel: built for the page (its WebSocket, through the game host's web gate)
// and natively (ENet), it queues for a quick duel on the host it is given,
// plays the match to its end and prints the final score as the host's state
// had it, seen from team 0:
//
//   zv_duel_probe ADDRESS PORT          (natively: the host's UDP port)
//   page: its first argument ws://HOST:PORT/duel
//
// "duel : fin, score A - B" then exit status 0, or "duel : abandon (...)" and 1.
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

#include "net/zv_session.hpp"
#include "run/zv_content.hpp"
#include "sim/zv_ai.hpp"

namespace {

void wait_a_tick() {
#if defined(__EMSCRIPTEN__)
    emscripten_sleep(16);
#else
    std::this_thread::sleep_for(std::chrono::milliseconds(16));
#endif
}

double seconds_since(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const int64_t port = argc >= 3 ? std::stoll(argv[2]) : 0;
    ZVSession session(argv[1], ZVContent::load().supers, port);
    ZVAi ai;
    int64_t seat = -1;
    int64_t score0 = 0, score1 = 0;
    bool played = false;
    const auto started = std::chrono::steady_clock::now();
    auto last = started;
    while (seconds_since(started) < 170.0) {
        ZVInput target;
        if (session.view.ready && session.view.state) {
            const ZVState& state = *session.view.state;
            if (session.view.player != seat) {
                seat = session.view.player;
                ai = ZVAi::make(17 + seat, seat, 6);
            }
            target = ai.think(state);
            score0 = state.score0;
            score1 = state.score1;
            played = true;
        }
        const double delta = seconds_since(last);
        last = std::chrono::steady_clock::now();
        session.poll(target, delta);
        if (session.link == ZVSession::Link::OVER || session.outcome != ZVSession::Outcome::NONE) break;
        wait_a_tick();
    }
    // The last state the session holds has the final goal.
    if (session.view.state) {
        score0 = session.view.state->score0;
        score1 = session.view.state->score1;
    }
    const bool finished = played && session.outcome == ZVSession::Outcome::FINISHED;
    if (finished) {
        std::printf("duel : fin, score %lld - %lld\n", static_cast<long long>(score0),
                    static_cast<long long>(score1));
    } else {
        std::printf("duel : abandon (lien %d, issue %d)\n", static_cast<int>(session.link),
                    static_cast<int>(session.outcome));
    }
    std::fflush(stdout);
    session.close();
    return finished ? 0 : 1;
}

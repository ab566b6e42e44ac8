#pragma once
// One client's stay on a game host: it opens a transport, sends the JOIN,
// runs the client's fixed 60 Hz tick, feeds the predicting client with HELLO
// and SNAPSHOT packets and sends its INPUTs, keeps what RUN, WAIT and BYE say
// for the screens, notices a silent link, re-dials with the resume token and
// ends with an outcome. Polled once per frame, never waiting; no thread.
//
// Transports: ENet (ZVNetClient) on native builds; WebSocket (ZVWebClient) in
// a browser build, and on native builds for an address that begins with
// "ws://" or "wss://".
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/zv_json.hpp"
#include "net/zv_command_line.hpp"
#include "net/zv_match_client.hpp"
#include "net/zv_ports.hpp"
#include "net/zv_protocol.hpp"
#include "sim/zv_config.hpp"
#include "sim/zv_input.hpp"

class ZVNetClient;
class ZVWebClient;

class ZVSession {
public:
    // Ticks without any packet after which the link is lost (2 s).
    static constexpr int64_t LINK_TIMEOUT = 120;
    // Ticks between reconnection attempts while lost.
    static constexpr int64_t RETRY_EVERY = 120;
    static constexpr int64_t PING_EVERY = 20;
    // The host's forfeit limit: after this long lost there is no seat left.
    static constexpr int64_t GIVE_UP_TICKS = 45 * 60;
    // The host's own default port (local-network hosting).
    static constexpr int64_t DEFAULT_PORT = ZVPorts::GAME_UDP;
    // Frame time taken per poll, and ticks run per poll at most.
    static constexpr double MAX_FRAME_SECONDS = 0.25;
    static constexpr int64_t MAX_TICKS_PER_POLL = 8;

    enum class Link : uint8_t { CONNECTING = 0, PLAYING = 1, LOST = 2, OVER = 3 };
    enum class Outcome : uint8_t {
        NONE = 0,
        FINISHED = 1,
        WON_BY_FORFEIT = 2,
        REJECTED = 3,
        GAVE_UP = 4,
        OUTDATED = 5
    };
    using Lobby = ZVProtocol::Lobby;

    // The predicting client.
    ZVMatchClient view;
    Link link = Link::CONNECTING;
    // How the stay ended; FINISHED also marks a ranked or series run that is
    // won or lost while the link stays open.
    Outcome outcome = Outcome::NONE;
    // Ticks before an absent player forfeits, from the last WAIT; -1 when
    // nobody is awaited.
    int64_t opponent_back_in = -1;
    // The host last said this client is in a queue.
    bool queued = false;
    Lobby lobby = Lobby::DUEL;
    // Cleaned room code, "" for none.
    std::string room;
    // The two members of the last RUN packet (empty objects until one comes).
    ZVJson run = ZVJson::object();
    ZVJson ladder = ZVJson::object();
    // Grows with every RUN packet; screens compare it to redraw.
    int64_t run_version = 0;
    // The RUN's ladder member "player": the team in a ladder, the side in a series.
    int64_t seat = 0;
    // Reconnection attempts over the whole stay.
    int64_t attempts = 0;
    // HELLOs received while the link was lost.
    int64_t resumes = 0;
    // At least one packet ever arrived.
    bool reached = false;
    // Series settings sent in JOIN.
    int64_t target_wins = 1;
    bool draft_bonus = false;

    // Opens the transport at once. The room is cleaned. Matches are predicted
    // with that super table, the host's.
    ZVSession(std::string_view address, std::shared_ptr<const ZVSuperTable> supers,
              int64_t port = DEFAULT_PORT, std::span<const uint8_t> token = {}, Lobby lobby = Lobby::DUEL,
              std::string_view room = "", int64_t target_wins = 1, bool draft_bonus = false);
    ~ZVSession();
    ZVSession(const ZVSession&) = delete;
    ZVSession& operator=(const ZVSession&) = delete;

    // Once per displayed frame: takes what arrived, sends the JOIN once the
    // transport is connected, then runs the ticks the frame time owes (at most
    // MAX_TICKS_PER_POLL; a remainder is worked off by later polls). True
    // while the link is not OVER.
    bool poll(const ZVInput& target, double delta = ZVConfig::DT);

    // The ladder member says "series", or target wins above 1, or drafts on.
    bool is_series() const;
    bool watching() const { return lobby == Lobby::WATCH; }
    // Fraction of a tick owed, 0..1, for interpolated drawing.
    double alpha() const;
    // The native transport's round trip to its peer; 0 without a peer and
    // always 0 over WebSocket.
    double round_trip_ms() const;
    // Reliable channel.
    void send_pick(ZVProtocol::Pick what, int64_t index = 0);
    // Disconnects the transport; the link is OVER.
    void close();
    bool is_waiting_for_opponent() const { return opponent_back_in >= 0; }
    const ZVBytes& resume_token() const { return _token; }

    // --- running values, read-only --------------------------------------------
    const std::string& address() const { return _address; }
    int64_t port() const { return _port; }
    // The current transport is the WebSocket one.
    bool on_web() const { return _web != nullptr; }
    // Ticks since the last packet (reset by each re-dial).
    int64_t silence_ticks() const { return _silence; }
    // Ticks spent lost since the link was last found lost.
    int64_t lost_ticks() const { return _lost; }
    bool join_sent() const { return _join_sent; }

    // The process's arguments followed by the user's (after the separator).
    static std::vector<std::string> cmdline_args();
    // In a browser build, the names of the page's query parameters; outside a
    // browser, empty.
    static std::vector<std::string> web_args();
    // The names of a query string's parameters: an optional leading "?",
    // parts split on "&", each cut at its first "=" and trimmed; empty
    // parts and names dropped.
    static std::vector<std::string> query_names(std::string_view query);
    static ZVServerAddress parse_server(std::span<const std::string> args, std::string_view default_host,
                                        int64_t default_port) {
        return ZVCommandLine::parse_server(args, default_host, default_port);
    }
    // Whether an address is dialled over WebSocket on this build.
    static bool uses_web(std::string_view address);
    // 16 hexadecimal digits (either case) as TOKEN_SIZE bytes; empty otherwise.
    static ZVBytes token_from_hex(std::string_view text);

private:
    std::string _address;
    int64_t _port = DEFAULT_PORT;
    std::unique_ptr<ZVNetClient> _net;
    std::unique_ptr<ZVWebClient> _web;
    ZVBytes _token;
    int64_t _silence = 0;
    int64_t _lost = 0;
    int64_t _since_attempt = 0;
    bool _join_sent = false;
    double _accumulator = 0.0;

    void _open();
    void _drop_transport();
    bool _connected() const;
    std::vector<ZVBytes> _receive();
    void _send(std::span<const uint8_t> packet);
    void _send_sure(std::span<const uint8_t> packet);

    void _tick(const ZVInput& target);
    void _retry();
    void _handle(std::span<const uint8_t> packet);
    void _on_hello(std::span<const uint8_t> packet);
    void _on_snapshot(std::span<const uint8_t> packet);
    void _on_run(std::span<const uint8_t> packet);
    void _on_wait(std::span<const uint8_t> packet);
    void _on_bye(std::span<const uint8_t> packet);
};

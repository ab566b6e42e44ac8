// The native WebSocket client's addressing, and the command-line helpers the
// session and the dedicated host share.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "net/zv_command_line.hpp"
#include "net/zv_web_client.hpp"

namespace {
using Args = std::vector<std::string>;

// Checks the helpers that turn text into addresses, ports and argument lists, mostly through
// tables of cases and without any server to answer. The client tests cover how a URL is built and
// which addresses are refused before dialling. The command-line tests pin down the fallbacks,
// where text that does not parse leaves the caller's default in place.
TEST(WebClientUrl, SchemeAddressPortAndPath) {
    struct Case {
        const char* address;
        int64_t port;
        bool secure_page;
        const char* url;
    };
    const Case cases[] = {
        {"127.0.0.1", 27061, false, "ws://127.0.0.1:27061/duel"},
        {"jeu.exemple", 9000, true, "wss://jeu.exemple:9000/duel"},
        {"ws://h:1/x", 27061, true, "ws://h:1/x"},
        {"wss://h.exemple/duel", 27061, false, "wss://h.exemple/duel"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZVWebClient::url_for(c.address, c.port, c.secure_page), c.url) << c.address;
}

TEST(WebClientUrl, WhatCannotBeDialledFailsAtOnce) {
    // Malformed addresses; ports out of range.
    for (const char* address : {"wss://", "ws://", "ws://:80/duel", "wss://[::1:443/duel",
                                "ws://127.0.0.1:99999/duel", "ws://[::1/duel", "ws://127.0.0.1:12ab/duel"}) {
        ZVWebClient client;
        EXPECT_FALSE(client.connect_to(address, 0)) << address;
        EXPECT_TRUE(client.failed) << address;
        EXPECT_TRUE(client.closed()) << address;
        EXPECT_TRUE(client.poll().empty());
        EXPECT_FALSE(client.connected);
    }
    ZVWebClient client;
    EXPECT_FALSE(client.connect_to("127.0.0.1", 70000));
    EXPECT_EQ(client.round_trip_ms(), 0.0);
    // Sending while nothing is open drops the packet quietly.
    client.send(std::vector<uint8_t>{1, 2, 3});
}

TEST(CommandLine, ArgumentsAfterTheProgramNameWithoutTheFirstSeparator) {
    const char* argv[] = {"zelvorant", "--serve", "--", "--port", "9000", "--", "x"};
    // Only the separator at index 2 is removed. The one at index 5 is passed on like an ordinary
    // argument.
    EXPECT_EQ(ZVCommandLine::from_argv(7, argv), (Args{"--serve", "--port", "9000", "--", "x"}));
    EXPECT_EQ(ZVCommandLine::from_argv(1, argv), Args{});
    EXPECT_EQ(ZVCommandLine::from_argv(0, nullptr), Args{});
    // The running test binary has at least its own name.
    EXPECT_NO_FATAL_FAILURE(ZVCommandLine::cmdline_args());
}

TEST(CommandLine, WholeIntegersOnly) {
    EXPECT_EQ(ZVCommandLine::integer("27060"), 27060);
    EXPECT_EQ(ZVCommandLine::integer("-3"), -3);
    // The last text exceeds the range of int64_t, and must give no value instead of a wrapped or
    // clamped one.
    for (const char* text : {"", "+5", "5 ", " 5", "5x", "x", "99999999999999999999"})
        EXPECT_FALSE(ZVCommandLine::integer(text).has_value()) << text;
}

TEST(CommandLine, ParseServer) {
    struct Case {
        Args args;
        std::string host;
        int64_t port;
    };
    // The text is split at its last colon, and only if a whole integer follows: h:12ab stays in
    // one piece as the host and the port falls back to 27060. An empty value is skipped in favour
    // of the next --server, while an option without a value leaves both defaults.
    const Case cases[] = {
        {{"--server", "jeu.exemple:9000"}, "jeu.exemple", 9000},
        {{"--server", "jeu.exemple:"}, "jeu.exemple:", 27060},
        {{"--server", "jeu.exemple"}, "jeu.exemple", 27060},
        {{"--server", "", "--server", "autre:7"}, "autre", 7},
        {{"--server"}, "defaut", 27060},
        {{}, "defaut", 27060},
        {{"--server", ":9000"}, ":9000", 27060}, // no colon after the first character
        {{"--server", "::1:9000"}, "::1", 9000}, // the last colon counts
        {{"--server", "h:12ab"}, "h:12ab", 27060},
        {{"--server", "a:1", "--server", "b:2"}, "a", 1}, // the first one wins
    };
    for (const Case& c : cases) {
        ZVServerAddress got = ZVCommandLine::parse_server(c.args, "defaut", 27060);
        EXPECT_EQ(got.host, c.host);
        EXPECT_EQ(got.port, c.port) << c.host;
    }
}
} // namespace

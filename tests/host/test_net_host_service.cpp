// The host behind the dedicated server's loop, on a real UDP endpoint bound
// to 127.0.0.1: a port already taken is logged, and a client's JOIN reaches
// the host logic and is answered.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "base/zv_files.hpp"
#include "base/zv_log.hpp"
#include "host/zv_host_service.hpp"
#include "net/zv_enet_host.hpp"
#include "net/zv_net_client.hpp"
#include "support/zv_env_guard.hpp"
#include "support/zv_temp_dir.hpp"

namespace {
using P = ZVProtocol;

TEST(NetHostService, APortInUseIsLoggedAndRefused) {
    ZVTempDir user;
    ZVEnvGuard env("ZV_USER_DIR", user.path.c_str());
    // The log is closed on both sides of the check and stderr is muted, because this test provokes
    // an error message. The text is read back while the temporary user directory still exists.
    ZVLog::close();
    ZVLog::set_stderr(false);
    ZVEnetHost taken;
    // Port 0 lets the system pick a free port. `taken` stays open until the end of the test, so
    // the service asks for a port that is certainly in use.
    ASSERT_TRUE(taken.open(0, "127.0.0.1")) << taken.error_text();
    ZVDrivenClock clock;
    ZVHostService service(clock, "127.0.0.1");
    EXPECT_FALSE(service.start(taken.port()));
    const std::string log = ZVFiles::read_text(ZVLog::current_path()).value_or("");
    ZVLog::close();
    ZVLog::set_stderr(true);
    EXPECT_NE(log.find("Impossible d'ouvrir le port " + std::to_string(taken.port()) + " : "),
              std::string::npos)
        << log;
}

TEST(NetHostService, AnOutdatedClientIsAnsweredOverTheWire) {
    ZVTempDir user;
    ZVEnvGuard env("ZV_USER_DIR", user.path.c_str());
    ZVDrivenClock clock;
    clock.utc = 1'800'000'000;
    ZVHostService service(clock, "127.0.0.1");
    service.configure_replays(true, 5);
    ASSERT_TRUE(service.start(0));
    EXPECT_TRUE(service.host().record_replays());
    EXPECT_EQ(service.host().keep_replays(), 5);
    ZVNetClient client;
    ASSERT_TRUE(client.connect_to("127.0.0.1", service.endpoint().port()));
    ZVBytes join = P::encode_join();
    // Bytes 22 and 23 carry the compatibility level, low byte first, so this JOIN claims level 1.
    join[22] = 1;
    join[23] = 0;
    bool sent = false;
    std::optional<ZVByePacket> bye;
    // Service and client share this thread, so they are polled in turn. 400 rounds of 5 ms give
    // the exchange at least 2 s before the test gives up, and the first BYE ends it early.
    for (int i = 0; i < 400 && !bye; ++i) {
        service.poll();
        for (const ZVBytes& packet : client.poll())
            if (auto b = P::decode_bye(packet)) bye = b;
        if (client.connected && !sent) {
            client.send(join);
            sent = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(bye);
    EXPECT_EQ(bye->reason, static_cast<int64_t>(P::Bye::OUTDATED));
    // The refused client leaves no trace: it is neither waiting nor counted as a played match.
    EXPECT_EQ(service.status(),
              "0 tables · 0 en attente (0 classé) · 0 jouées · 0 classés · 0 reprises · 0 forfaits");
    service.stop();
}
} // namespace

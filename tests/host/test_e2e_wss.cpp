// wss:// from the native client to the host's WebSocket gate through the
// reference front (deploy/web started as a game host's front: nginx ends TLS
// and hands /duel to the gate), with a certificate made by openssl at start:
// trusted through the client's extra-authorities setting, two clients are
// paired and play; a certificate the client does not trust, or one naming
// another host, is refused before any packet. Skipped without nginx.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/zv_format.hpp"
#include "base/zv_log.hpp"
#include "host/zv_host_service.hpp"
#include "net/zv_session.hpp"
#include "net/zv_web_client.hpp"
#include "run/zv_content.hpp"
#include "support/zv_env_guard.hpp"
#include "support/zv_shell.hpp"
#include "support/zv_temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using Link = ZVSession::Link;

using zvtest::run_command;
using zvtest::value_of;

// Two levels above the data folder: /src/a/b gives /src. The deploy scripts are found from there.
fs::path source_root() { return fs::path(ZV_SOURCE_DATADIR).parent_path().parent_path(); }

// One front started by deploy/web/start on a free port (tests/deploy/ports.sh).
struct Front {
    // Also marks a front that has to be stopped: empty before start(), after a failed start and
    // after stop().
    std::string prefix;
    int64_t port = 0;
    // Path of the authority file, as printed by the start script.
    std::string ca;
    // Output of the last failed attempt, shown when the suite cannot run.
    std::string error;

    bool start(const std::string& folder, const std::string& env) {
        const std::string ports = (source_root() / "tests" / "deploy" / "ports.sh").string();
        const std::string script = (source_root() / "deploy" / "web" / "start").string();
        prefix = folder;
        // A port found free can be taken before nginx binds it, so each attempt picks a new one.
        for (int attempt = 0; attempt < 5; ++attempt) {
            int status = 0;
            const std::string picked = run_command("bash -c \". '" + ports + "' && free_port\"", status);
            // Text that is not a number becomes 0 and leads to the next attempt.
            port = std::atoll(picked.c_str());
            if (port <= 0) continue;
            const std::string out =
                run_command(env + " ZV_WEB_ROLE=gamehost ZV_WEB_PREFIX='" + prefix + "' bash '" + script +
                                "' " + std::to_string(port) + " 2>&1",
                            status);
            if (status == 0) {
                ca = value_of(out, "ZV_WEB_CA");
                return true;
            }
            error = out;
        }
        // Nothing was started, so stop() must have nothing to do.
        prefix.clear();
        return false;
    }
    void stop() {
        // Makes stop() harmless on a front that was not started or has already been stopped.
        if (prefix.empty()) return;
        int status = 0;
        run_command("ZV_WEB_PREFIX='" + prefix + "' bash '" +
                        (source_root() / "deploy" / "web" / "stop").string() + "' >/dev/null 2>&1",
                    status);
        prefix.clear();
    }
    std::string url(const char* host = "127.0.0.1") const {
        return ZVFormat::sprintf("wss://%s:%d/duel", host, port);
    }
};

// The host service and the two fronts are started once and shared by the tests, as starting nginx
// and making certificates is slow. What went wrong is kept in statics: a null scratch_ means no
// nginx, a filled error_ means a failed start.
class E2eWss : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        int status = 0;
        // The second test covers systems where /usr/sbin is not in an ordinary user's PATH.
        run_command("command -v nginx >/dev/null 2>&1 || test -x /usr/sbin/nginx", status);
        if (status != 0) return;
        scratch_ = new ZVTempDir;
        // As root the workers run as another account, which must reach the prefix.
        fs::permissions(scratch_->path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                            fs::perms::others_read | fs::perms::others_exec);
        service_ = new ZVHostService(ZVHostClock::system(), "127.0.0.1");
        content_ = new ZVContent(ZVContent::load());
        service_->host().set_content(*content_);
        // Both listeners get ports from the system; the web one is then passed to the fronts as
        // the gate's address.
        if (!service_->start(0) || !service_->open_web(0)) {
            error_ = "hôte non démarré";
            return;
        }
        const std::string gate = ZVFormat::sprintf("127.0.0.1:%d", service_->endpoint().web_port());
        // No certificate is given here, so this front uses its own and reports the authority to
        // trust. The second front below is handed one.
        if (!front_.start((scratch_->path / "front").string(), "ZV_WEB_GATE=" + gate)) {
            error_ = front_.error;
            return;
        }
        // A front whose certificate names "localhost" only, its own authority.
        const std::string tls = (scratch_->path / "autre").string();
        fs::create_directories(tls);
        run_command("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout '" +
                        tls + "/key.pem' -out '" + tls +
                        "/cert.pem' -days 2 -subj /CN=localhost -addext subjectAltName=DNS:localhost "
                        ">/dev/null 2>&1 && chmod 644 '" +
                        tls + "/key.pem'",
                    status);
        if (status != 0 || !other_.start((scratch_->path / "front-autre").string(),
                                         "ZV_WEB_LISTEN=localhost ZV_WEB_GATE=" + gate + " ZV_WEB_CERT='" +
                                             tls + "/cert.pem' ZV_WEB_KEY='" + tls + "/key.pem'")) {
            // The prefix keeps the error text non-empty even when it was openssl that failed and
            // the front has nothing to report.
            error_ = "second front: " + other_.error;
            return;
        }
        both_ = (scratch_->path / "both.pem").string();
        // PEM files can simply be joined: a reader takes the certificates one after the other.
        run_command("cat '" + front_.ca + "' '" + other_.ca + "' > '" + both_ + "'", status);
        // A system folder of authorities (hashed names) that holds the front's.
        hashed_ = (scratch_->path / "systeme").string();
        fs::create_directories(hashed_);
        // OpenSSL looks up a folder's certificates by names made from a hash of the subject, so
        // the plain copy would not be found without the rehash.
        run_command("cp '" + front_.ca + "' '" + hashed_ + "/front.pem' && openssl rehash '" + hashed_ +
                        "' >/dev/null 2>&1",
                    status);
    }
    // Also runs after a skipped or half-finished start: stop() ignores a front without a prefix,
    // and deleting null does nothing. The fronts stop before the gate they relay to, and the
    // folder with their files goes last.
    static void TearDownTestSuite() {
        front_.stop();
        other_.stop();
        delete service_;
        service_ = nullptr;
        delete content_;
        content_ = nullptr;
        delete scratch_;
        scratch_ = nullptr;
    }
    void SetUp() override {
        // Checked before the error: no nginx is a reason to skip, while a start that failed with
        // nginx present is a failure.
        if (!scratch_) GTEST_SKIP() << "nginx n'est pas installé";
        ASSERT_TRUE(error_.empty()) << error_;
    }

    // Host ticks and client polls, paced in real time (the front relays
    // asynchronously), until done or 10 s.
    static bool run_until(const std::function<bool()>& done, const std::function<void()>& each) {
        // A deadline in real time rather than a number of ticks, because nginx is another process
        // and works at its own pace.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            // The host runs on this same thread; without its poll the gate would not answer what
            // the front passes on.
            service_->poll();
            each();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    ZVTempDir user;
    // Declared after the folder, so the variable is restored before the folder is removed.
    ZVEnvGuard user_env{"ZV_USER_DIR", user.path.c_str()};

    // Plain pointers, because the objects are made only when nginx is there and must be destroyed
    // in a given order at the end of the suite.
    static inline ZVTempDir* scratch_ = nullptr;
    static inline ZVHostService* service_ = nullptr;
    static inline ZVContent* content_ = nullptr;
    static inline Front front_;
    static inline Front other_;
    static inline std::string both_; // both fronts' authorities in one file
    static inline std::string hashed_;
    static inline std::string error_;
};

// One client dials an IP address, the other a name resolved without waiting.
TEST_F(E2eWss, TwoClientsTrustingTheFrontsAuthoritiesArePairedAndPlay) {
    // Set before the sessions are made: a client takes the setting when it is constructed, as the
    // ca_file check in the last test shows.
    ZVEnvGuard ca{ZVWebClient::CA_SETTING, both_.c_str()};
    std::vector<std::unique_ptr<ZVSession>> sessions;
    // The first front is dialled by address, the second as localhost, the one name its certificate
    // carries. Both lead to the same gate, so the two can be paired.
    sessions.push_back(std::make_unique<ZVSession>(front_.url(), content_->supers, 0));
    sessions.push_back(std::make_unique<ZVSession>(other_.url("localhost"), content_->supers, 0));
    // Sixty snapshots and an agreed tick on both sides show a game that is running, not merely an
    // open connection.
    const auto playing = [&] {
        for (const auto& s : sessions)
            if (!s->view.ready || s->view.snapshots_received < 60 || s->view.agreed <= 0) return false;
        return true;
    };
    ASSERT_TRUE(run_until(playing, [&] {
        for (auto& s : sessions) s->poll(ZVInput{});
    }));
    for (const auto& s : sessions) {
        EXPECT_TRUE(s->on_web());
        EXPECT_EQ(s->link, Link::PLAYING);
        // Neither session had to reconnect on the way, so the first handshake of both was
        // accepted.
        EXPECT_EQ(s->attempts, 0);
    }
    EXPECT_NE(sessions[0]->view.player, sessions[1]->view.player);
    EXPECT_EQ(service_->host().duels().size(), 1u);
    for (auto& s : sessions) s->close();
}

// Without the extra file, what the system's folder of authorities trusts.
TEST_F(E2eWss, TheSystemsAuthoritiesAreTrusted) {
    ZVEnvGuard ca{ZVWebClient::CA_SETTING, nullptr};
    // SSL_CERT_DIR is OpenSSL's own variable for the folder of trusted authorities; here it stands
    // in for the machine's folder.
    ZVEnvGuard system{"SSL_CERT_DIR", hashed_.c_str()};
    ZVWebClient client;
    ASSERT_TRUE(client.connect_to(front_.url(), 0));
    // Also ends when the link closes, so a refusal fails at once on the next check instead of
    // using up the ten seconds.
    EXPECT_TRUE(run_until([&] { return client.connected || client.closed(); }, [&] { client.poll(); }));
    EXPECT_TRUE(client.connected);
    client.disconnect_from();
}

TEST_F(E2eWss, ACertificateTheClientDoesNotTrustIsRefusedBeforeAnyMessage) {
    // The refusals are expected, so their log messages are kept off the test output until the end.
    ZVLog::set_stderr(false);
    struct Case {
        const char* name;
        const Front* front;
        std::string ca; // the extra authorities
    };
    const Case cases[] = {
        {"the system's authorities only", &front_, ""},
        {"another authority", &front_, other_.ca},
        {"a trusted certificate naming another host", &other_, both_},
        {"an unreadable authorities file", &front_, (scratch_->path / "absent.pem").string()},
    };
    for (const Case& c : cases) {
        ZVEnvGuard ca{ZVWebClient::CA_SETTING, c.ca.c_str()};
        ZVWebClient client;
        // Confirms that the setting reached this client; otherwise a refusal could come from the
        // wrong list of authorities.
        EXPECT_EQ(client.ca_file, c.ca) << c.name;
        ASSERT_TRUE(client.connect_to(c.front->url(), 0)) << c.name;
        // These gather over all the polls, since a link that opened for a moment and closed again
        // would be missed by a look at the end.
        bool opened = false;
        int64_t at_gate = 0;
        std::vector<ZVBytes> received;
        EXPECT_TRUE(run_until([&] { return client.closed(); },
                              [&] {
                                  for (ZVBytes& m : client.poll()) received.push_back(std::move(m));
                                  opened = opened || client.connected;
                                  // Connections at the gate are counted in two groups, pending and
                                  // not yet joined; the highest sum seen must stay 0.
                                  ZVWebGate& gate = *service_->endpoint().web();
                                  at_gate = std::max(at_gate, gate.pending_count() + gate.unjoined_count());
                              }))
            << c.name;
        EXPECT_FALSE(opened) << c.name;
        EXPECT_TRUE(received.empty()) << c.name;
        // The front refused it: nothing was handed to the gate.
        EXPECT_EQ(at_gate, 0) << c.name;
    }
    ZVLog::set_stderr(true);
}

} // namespace

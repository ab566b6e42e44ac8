// The self-check's verdicts on the packaged data and on broken copies of it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "base/zv_files.hpp"
#include "base/zv_json.hpp"
#include "base/zv_log.hpp"
#include "run/zv_self_check.hpp"
#include "support/zv_env_guard.hpp"
#include "support/zv_temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

// Sound files of the fixtures: "RIFF..." or "OggS..." decode and last one
// second, "VIDE" decodes and lasts nothing, anything else does not decode.
std::optional<double> fake_duration(const std::string& path) {
    // A search with rfind from position 0 can match only at the very start, so it works as a
    // prefix test: "RIFF a" gives 1.0, while "bruit" passes both tests and ends as nullopt, as
    // does a file that cannot be read.
    std::optional<std::string> bytes = ZVFiles::read_text(path);
    if (!bytes) return std::nullopt;
    if (bytes->rfind("RIFF", 0) == 0 || bytes->rfind("OggS", 0) == 0) return 1.0;
    if (bytes->rfind("VIDE", 0) == 0) return 0.0;
    return std::nullopt;
}

// Music gets its own level, -3 dB, so the bus line of the report shows whether the volumes were
// matched to the right names; any other bus name answers -1 dB.
ZVSelfCheckAudio fake_audio() {
    ZVSelfCheckAudio a;
    a.duration = &fake_duration;
    a.bus_volume_db = [](std::string_view bus) -> std::optional<double> {
        if (bus == "Musique") return -3.0;
        return -1.0;
    };
    a.driver = "dummy";
    return a;
}

// A copy of the packaged data (links to its files) in which a test replaces
// or removes files, with a fresh user folder.
class SelfCheckCase : public ::testing::Test {
protected:
    // Runs before each test, and once more by hand for each case of BrokenDataFailsWithItsReason.
    // The data folder must be empty at that point, because create_symlink throws when the name
    // already exists.
    void SetUp() override {
        ZVLog::set_stderr(false);
        for (const auto& entry : fs::directory_iterator(ZV_SOURCE_DATADIR))
            fs::create_symlink(entry.path(), data.path / entry.path().filename());
        // Two effects, one language and one music layer: the counts that CompleteDataPasses looks
        // for. The four files written next are exactly the samples this manifest names, so the
        // starting state has no failure.
        put("audio.json", R"({"sfx": {"hit": ["hit_a", "hit_b"]},
            "voice": {"fr": {"title": ["titre"]}},
            "music": {"styles": {"pulsation": {"layers": ["base"]}}}})");
        put("assets/audio/sfx/hit_a.wav", "RIFF a");
        put("assets/audio/sfx/hit_b.wav", "RIFF b");
        put("assets/audio/voice/fr/titre.ogg", "OggS t");
        put("assets/audio/music/base.ogg", "OggS m");
    }
    // The switch belongs to the logger and not to the fixture, so it has to be turned back on for
    // tests that run afterwards.
    void TearDown() override { ZVLog::set_stderr(true); }

    // The name may be a link to a packaged file. Removing it first deletes the link alone, so the
    // new contents land in the temporary folder; a name that does not exist yet is no error.
    // ASSERT_TRUE leaves just this helper on failure, and the calling test goes on.
    void put(const std::string& name, const std::string& contents) {
        const fs::path p = data.path / name;
        fs::remove(p);
        ASSERT_TRUE(ZVFiles::write_atomic(p.string(), contents));
    }
    // fs::remove acts on the link itself, also when it leads to a folder, so the packaged original
    // stays where it is.
    void drop(const std::string& name) { fs::remove(data.path / name); }
    // Keeps the output in text, which failures() and the tests read afterwards; a second call
    // replaces the first report.
    int run(ZVSelfCheckAudio audio = fake_audio()) {
        std::ostringstream out;
        const int status = ZVSelfCheck::report(out, audio);
        text = out.str();
        return status;
    }
    // Failure reasons in the order the report prints them, without their prefix. The length is
    // taken from a std::string since it counts bytes, and É takes two of them in UTF-8.
    std::vector<std::string> failures() const {
        std::vector<std::string> out;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("ÉCHEC  ", 0) == 0) out.push_back(line.substr(std::string("ÉCHEC  ").size()));
        }
        return out;
    }
    std::string path(const std::string& name) const { return (data.path / name).string(); }

    // The order of these members matters: the two guards read the folders' paths while they are
    // built, so the folders come first. Destruction runs the other way round, and the guards end
    // before the folders they name.
    ZVLogOpened log;
    ZVTempDir data;
    ZVTempDir user;
    ZVEnvGuard data_env{"ZV_DATA_DIR", data.path.c_str()};
    ZVEnvGuard user_env{"ZV_USER_DIR", user.path.c_str()};
    std::string text;
};

TEST_F(SelfCheckCase, CompleteDataPasses) {
    EXPECT_EQ(run(), 0) << text;
    // Compared from the end of the report, because the lines above it hold paths that change with
    // the temporary folder.
    const std::string expected_tail = "  durées       effet 1.00 s, voix 1.00 s, musique 1.00 s\n"
                                      "  réglages     aucun fichier — valeurs d'usine\n"
                                      "  son          2 effets, 1 langues, 1 couches de musique\n"
                                      "  bus          musique -3 dB, effets -1 dB, voix -1 dB\n"
                                      "  sortie       48000 Hz, pilote dummy\n"
                                      "\n"
                                      "Auto-vérification : tout est en place.\n"
                                      "\n";
    EXPECT_EQ(text.front(), '\n');
    // Stops the test before the subtraction below: with a shorter text the unsigned result would
    // wrap and substr would throw.
    ASSERT_GE(text.size(), expected_tail.size());
    EXPECT_EQ(text.substr(text.size() - expected_tail.size()), expected_tail) << text;
    // This number follows the packaged powers.json, so adding or removing a power there means
    // changing it here.
    EXPECT_NE(text.find("  pouvoirs        56\n"), std::string::npos) << text;
    EXPECT_NE(text.find("  réglages        table 1.20 × 2.20, plafond "), std::string::npos) << text;
    EXPECT_NE(text.find("  scène           " + path("skins.json") + "\n"), std::string::npos) << text;
}

TEST_F(SelfCheckCase, BrokenDataFailsWithItsReason) {
    // The failures are compared as a whole and in order, so a breakage that sets off a second,
    // unexpected failure is caught too.
    struct Case {
        const char* what;
        std::function<void()> breaks;
        std::vector<std::string> failures;
    };
    const std::vector<Case> cases = {
        {"a missing effect sample",
         [&] { drop("assets/audio/sfx/hit_b.wav"); },
         {"1 effets sur 2 absents du paquet"}},
        {"an effect that does not decode",
         [&] { put("assets/audio/sfx/hit_a.wav", "bruit"); },
         {
             "1 effets sur 2 présents mais illisibles comme flux audio",
         }},
        {"an empty first effect",
         [&] { put("assets/audio/sfx/hit_a.wav", "VIDE"); },
         {"le flux « effet » est VIDE (" + path("assets/audio/sfx/hit_a.wav") + ")"}},
        {"a manifest that is a list", [&] { put("audio.json", "[]"); }, {"manifeste audio illisible"}},
        {"a manifest that is not JSON", [&] { put("audio.json", "{"); }, {"manifeste audio illisible"}},
        {"no manifest", [&] { drop("audio.json"); }, {"manifeste audio absent : " + path("audio.json")}},
        {"a missing voice and an unreadable one",
         [&] {
             // "it" names two samples, x and y, and x alone gets a file, hence 1/2; the empty
             // group "a" adds nothing. This manifest has no effects and no music, and the expected
             // list shows that their absence is no failure.
             put("audio.json",
                 R"({"voice": {"fr": {"title": ["titre"]}, "it": {"a": [], "b": ["x", "y"]}}})");
             put("assets/audio/voice/fr/titre.ogg", "pas du son");
             put("assets/audio/voice/it/x.ogg", "OggS");
         },
         {"voix absentes du paquet : it (1/2)", "voix illisibles comme flux audio : fr"}},
        {"a missing music layer",
         [&] { drop("assets/audio/music/base.ogg"); },
         {"1 couches de musique sur 1 absentes"}},
        {"a missing font",
         [&] { put("fonts.json", R"({"chakra": {"res": "fonts/Absente-Bold.ttf"}})"); },
         {"police absente du paquet : " + path("fonts/Absente-Bold.ttf")}},
        {"a font that is not one",
         [&] {
             // The file exists, so the reason must be "illisible" and not "absente" as in the case
             // before.
             put("fonts/Fausse.ttf", "ceci n'est pas une police");
             put("fonts.json", R"({"chakra": {"res": "fonts/Fausse.ttf"}})");
         },
         {"police illisible : " + path("fonts/Fausse.ttf")}},
        {"no tuning", [&] { drop("tuning_default"); }, {"réglages introuvables : " + path("tuning_default")}},
        {"a tuning that is a list",
         [&] { put("tuning_default", "[1]"); },
         {"réglages illisibles : " + path("tuning_default")}},
        {"no controls", [&] { drop("controls"); }, {"contrôles introuvables : " + path("controls")}},
        {"no main scene", [&] { drop("skins.json"); }, {"scène principale absente du paquet"}},
        {"an unreadable main scene",
         [&] { put("skins.json", "{\"neon\": "); },
         {"scène principale illisible"}},
    };
    for (const Case& c : cases) {
        // A complete copy for each case.
        for (const auto& entry : fs::directory_iterator(data.path)) fs::remove_all(entry.path());
        SetUp();
        c.breaks();
        EXPECT_EQ(run(), 1) << c.what << "\n" << text;
        EXPECT_EQ(failures(), c.failures) << c.what << "\n" << text;
        EXPECT_EQ(text.substr(text.size() - 2), "\n\n") << c.what;
    }
}

TEST_F(SelfCheckCase, VoicesFromPacksAreNotMissing) {
    // "de" has no sample on disk but is listed in voice_packs, so it is left out of the failures.
    // "ja" is not listed, and its single sample is missing: 1/1.
    put("audio.json", R"({"voice": {"fr": {"title": ["titre"]}, "de": {"title": ["titel"]},
        "ja": {"title": ["a"]}}, "voice_packs": ["de"]})");
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(failures(), (std::vector<std::string>{"voix absentes du paquet : ja (1/1)"}));
}

TEST_F(SelfCheckCase, CatalogueNeedsTwentyPowers) {
    std::optional<ZVOrderedJson> powers =
        ZVJsonIO::read_file_ordered(std::string(ZV_SOURCE_DATADIR) + "/powers.json");
    // The loop below indexes up to entry 19, so a shorter catalogue has to stop the test here.
    ASSERT_TRUE(powers && powers->is_array() && powers->size() >= 20);
    // Both sides of the limit: 20 powers pass and 19 fail. The second round overwrites the file of
    // the first.
    for (size_t count : {size_t{20}, size_t{19}}) {
        ZVOrderedJson some = ZVOrderedJson::array();
        for (size_t i = 0; i < count; ++i) some.push_back((*powers)[i]);
        put("powers.json", ZVJsonIO::dump(some));
        const int status = run();
        if (count == 20) {
            EXPECT_EQ(status, 0) << text;
            EXPECT_NE(text.find("  pouvoirs        20\n"), std::string::npos);
        } else {
            EXPECT_EQ(failures(), (std::vector<std::string>{"catalogue de pouvoirs incomplet : 19 entrées"}));
        }
    }
}

TEST_F(SelfCheckCase, SavedVolumesAtZeroMuteTheirBus) {
    ASSERT_TRUE(ZVFiles::write_atomic(user.file("options.json"),
                                      R"({"volume_master": 0.8, "volume_music": 0, "volume_voice": 0.5})"));
    EXPECT_EQ(run(), 1);
    // The volume that is missing from the file is printed as "absent" and is no failure; the zero
    // for music is the sole reason for status 1.
    EXPECT_NE(text.find("  réglages     master 0.8, music 0, sfx absent, voice 0.5\n"), std::string::npos)
        << text;
    EXPECT_EQ(failures(),
              (std::vector<std::string>{"volume_music est à zéro dans les réglages : la bus est COUPÉE"}));
}

TEST_F(SelfCheckCase, MissingBusFails) {
    ZVSelfCheckAudio audio = fake_audio();
    // nullopt means that the bus does not exist. It is then left out of the bus line, while a
    // level of 0.0 is printed with its sign, as "+0 dB".
    audio.bus_volume_db = [](std::string_view bus) -> std::optional<double> {
        if (bus == "Voix") return std::nullopt;
        return 0.0;
    };
    EXPECT_EQ(run(audio), 1);
    EXPECT_EQ(failures(), (std::vector<std::string>{"bus audio absente : Voix"}));
    EXPECT_NE(text.find("  bus          musique +0 dB, effets +0 dB\n"), std::string::npos) << text;
}

} // namespace

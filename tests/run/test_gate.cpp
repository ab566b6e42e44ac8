/*
 * Runs the determinism gate in-process and compares its exit status and printed text with what
 * this build should give. The expected fingerprints come from prints(), which plays the seeds once
 * and keeps the result, and header() turns them into the opening text that each run of the tool
 * must print. The comparison test puts different references in a temporary data folder, and the
 * write tests move into a temporary working folder. Status 0 means success, 1 a divergence or a
 * failed write, and 2 a reference that is missing or unusable.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "base/zv_json.hpp"
#include "base/zv_paths.hpp"
#include "run/zv_content.hpp"
#include "run/zv_gate.hpp"
#include "zv_run_fixtures.hpp"

namespace {
struct GateRun {
    int status;
    std::string out;
};

// Runs the tool in its own statement before the stream is read, so the returned text holds
// everything it printed. With no arguments the tool compares; with write it records a new
// reference.
GateRun gate(const std::vector<std::string>& args = {}) {
    std::ostringstream out;
    int status = ZVGate::run_tool(args, out);
    return {status, out.str()};
}

// This build's five fingerprints, computed once on the packaged super table.
const std::vector<uint32_t>& prints() {
    // A function-local static runs the matches on the first call only, and later calls reuse the
    // list. The order follows ZVGate::SEEDS, so index 1 is the same seed here, in header() and in
    // the reference file.
    static const std::vector<uint32_t> p = [] {
        const ZVContent content = ZVContent::load();
        std::vector<uint32_t> v;
        for (int64_t seed : ZVGate::SEEDS) v.push_back(ZVGate::run_match(seed, content.supers));
        return v;
    }();
    return p;
}

std::string hex(uint32_t v) {
    // Sixteen digits plus the terminating zero make 17. The value has 32 bits, so the first eight
    // digits are zeros: 255 prints as 00000000000000ff.
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016x", v);
    return buf;
}

std::string header() {
    std::string h = "\nÉpreuve du déterminisme — " + ZVGate::platform_text() + "\n5 graines × 3600 ticks\n\n";
    // Seeds are padded with spaces to eight characters so that the fingerprints line up. The
    // entries must stay in the order of prints(), because the loop pairs them by index.
    const char* pads[] = {"2026    ", "31337   ", "7       ", "999983  ", "424242  "};
    for (size_t i = 0; i < 5; ++i) h += std::string("  graine ") + pads[i] + " " + hex(prints()[i]) + "\n";
    return h + "\n";
}

// A packaged-data folder holding the real super table and a chosen reference.
struct GateCase : ZVDataDirCase {
    GateCase() {
        prints(); // the table is loaded from the real data before we move away
        // Using the same super table keeps the fingerprints of this folder equal to prints(), so
        // the header matches whatever the reference says. No gate.json is copied, which leaves its
        // presence to each case.
        std::filesystem::copy_file(std::string(ZV_SOURCE_DATADIR) + "/supers.json", data.file("supers.json"));
    }
};
} // namespace

TEST(Gate, PackagedReferenceHoldsForThisBuild) {
    GateRun r = gate();
    EXPECT_EQ(r.status, 0) << r.out;
    // Searching backwards from position 0 can match only at the start, so this is a starts-with
    // test that does not scan the whole output.
    EXPECT_EQ(r.out.rfind(header(), 0), 0u) << r.out;
    EXPECT_NE(r.out.find("Identique à la référence ("), std::string::npos) << r.out;
}

TEST(Gate, PlatformTextNamesTheSystemAndTheArchitecture) {
    std::string p = ZVGate::platform_text();
    EXPECT_EQ(std::count(p.begin(), p.end(), ' '), 1) << p;
    EXPECT_EQ(p.find("(navigateur)"), std::string::npos);
}

TEST(Gate, ComparesEverySeedAndReportsEachDivergence) {
    struct Case {
        const char* name;
        std::function<std::string()> reference; // nullptr result: no file
        int status;
        std::string tail;
    };
    // The tails are built with the list, so prints() has already run before the loop opens its
    // first folder. The references are functions called later, once that folder exists; an empty
    // function means that no gate.json is written.
    const std::vector<Case> cases = {
        {"matching", [] { return ZVGate::reference_text(prints()); }, 0,
         "Identique à la référence (" + ZVGate::platform_text() + ").\n"},
        {"no platform", [] { return "{\"fingerprints\": " + ZVJson(prints()).dump() + "}"; }, 0,
         "Identique à la référence (?).\n"},
        {"no gate.json in the data folder", nullptr, 2,
         "Aucune référence à comparer : %PATH% est introuvable.\n"
         "Épreuve ÉCHOUÉE. Lancez « gate write » sur la machine de référence,\n"
         "puis relancez ceci ailleurs.\n"},
        {"not an object", [] { return std::string("[1, 2, 3]"); }, 2, "Référence illisible : %PATH%\n"},
        {"not json", [] { return std::string("{\"fingerprints\": [1,"); }, 2,
         "Référence illisible : %PATH%\n"},
        {"four prints",
         [] {
             return "{\"fingerprints\": " +
                    ZVJson(std::vector<uint32_t>(prints().begin(), prints().end() - 1)).dump() + "}";
         },
         2, "La référence porte 4 graines, l'épreuve en joue 5.\n"},
        {"no prints", [] { return std::string("{\"platform\": \"X\"}"); }, 2,
         "La référence porte 0 graines, l'épreuve en joue 5.\n"},
        {"two differ",
         [] {
             std::vector<uint32_t> p = prints();
             // Flipping the lowest bit and adding 7 both guarantee a different value, even if the
             // addition wraps around. The report must then name only the seeds at indexes 1 and 4,
             // with the altered values as expected and those of this build as obtained.
             p[1] ^= 1;
             p[4] += 7;
             ZVJson doc = {{"fingerprints", p}, {"platform", "Autre arm64"}};
             return doc.dump();
         },
         1,
         "  DIVERGENCE graine 31337\n    attendu " + hex(prints()[1] ^ 1) + "\n    obtenu  " +
             hex(prints()[1]) + "\n  DIVERGENCE graine 424242\n    attendu " + hex(prints()[4] + 7) +
             "\n    obtenu  " + hex(prints()[4]) +
             "\n\n2 graine(s) sur 5 divergent de la référence (Autre arm64).\n"
             "Le déterminisme entre plateformes est CASSÉ : ni rejeu ni\n"
             "netcode autoritatif ne tiennent dans ces conditions.\n"},
        {"a non-number entry differs",
         [] {
             ZVJson doc = {{"fingerprints", {prints()[0], "x", prints()[2], prints()[3], prints()[4]}}};
             return doc.dump();
         },
         1,
         "  DIVERGENCE graine 31337\n    attendu ?\n    obtenu  " + hex(prints()[1]) +
             "\n\n1 graine(s) sur 5"},
    };
    for (const auto& c : cases) {
        GateCase dir;
        if (c.reference) dir.put("gate.json", c.reference());
        GateRun r = gate();
        EXPECT_EQ(r.status, c.status) << c.name;
        std::string tail = c.tail;
        // The folder of a case is known only now, so the six characters of the marker are swapped
        // for the real path of its gate.json.
        if (auto at = tail.find("%PATH%"); at != std::string::npos)
            tail.replace(at, 6, dir.data.file("gate.json"));
        EXPECT_EQ(r.out.rfind(header(), 0), 0u) << c.name << "\n" << r.out;
        // Compares only as many characters as the tail has, so a case may give just the start of
        // the report, as the last one does.
        EXPECT_EQ(r.out.substr(header().size(), tail.size()), tail) << c.name << "\n" << r.out;
    }
}

TEST(Gate, WriteRecordsASortedReferenceInTheSourceTree) {
    ZVTempDir root;
    std::filesystem::create_directories(root.path / "src" / "data");
    auto cwd = std::filesystem::current_path();
    // The tool writes to a path relative to the working folder, which belongs to the whole
    // process. It is put back straight after the run, before any assertion can leave the test
    // early.
    std::filesystem::current_path(root.path);
    GateRun r = gate({"write"});
    std::filesystem::current_path(cwd);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, header() + "Référence écrite dans src/data/gate.json\n");
    auto text = ZVFiles::read_text(root.file("src/data/gate.json"));
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, ZVGate::reference_text(prints()));
    EXPECT_EQ(text->back(), '\n');
    auto doc = ZVJsonIO::parse(*text);
    ASSERT_TRUE(doc);
    EXPECT_EQ((*doc)["fingerprints"].get<std::vector<uint32_t>>(), prints());
    EXPECT_EQ((*doc)["ticks"], 3600);
    EXPECT_EQ((*doc)["seeds"], ZVJson(ZVGate::SEEDS));
    // Sorted keys, two-space indentation.
    EXPECT_LT(text->find("\"fingerprints\""), text->find("\"platform\""));
    EXPECT_LT(text->find("\"platform\""), text->find("\"runtime\""));
    EXPECT_LT(text->find("\"runtime\""), text->find("\"seeds\""));
    EXPECT_LT(text->find("\"seeds\""), text->find("\"ticks\""));
    // The first 20 characters are the brace, the line break, two spaces, the quoted 12-letter key,
    // the colon and a space: 1 + 1 + 2 + 14 + 1 + 1.
    EXPECT_EQ(text->substr(0, 20), "{\n  \"fingerprints\": ");
}

TEST(Gate, WriteFailsWhenTheReferenceCannotBeOpened) {
    ZVTempDir root; // no src/data here
    auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(root.path);
    GateRun r = gate({"write"});
    std::filesystem::current_path(cwd);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, header() + "Impossible d'écrire src/data/gate.json\n");
    // The tool must not create the missing folders itself; a failed write leaves the working
    // folder as it was.
    EXPECT_FALSE(std::filesystem::exists(root.path / "src"));
}

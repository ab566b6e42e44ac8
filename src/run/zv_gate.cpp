/*
 * Plays the fixed scripted matches, then either records their final fingerprints or compares them
 * with the recorded ones. run_tool drives it all: run_match gives one value per seed, in the order
 * of SEEDS, and the comparison goes by that position. Writing goes to WRITE_PATH, relative to the
 * working directory, while comparing reads reference_path. The status is 0 for a match or a
 * written reference, 1 for a divergence or a failed write, 2 when no usable reference is found.
 */
#include "run/zv_gate.hpp"

#include <fstream>

#include "base/zv_files.hpp"
#include "base/zv_format.hpp"
#include "base/zv_json.hpp"
#include "base/zv_paths.hpp"
#include "base/zv_system.hpp"
#include "run/zv_content.hpp"
#include "sim/zv_scripted_player.hpp"
#include "sim/zv_sim.hpp"
#include "sim/zv_state.hpp"

uint32_t ZVGate::run_match(int64_t seed, std::shared_ptr<const ZVSuperTable> supers) {
    ZVState state = ZVState::create(seed, std::move(supers));
    // Each player's seed comes from the match seed and its seat, so the same match seed sets up
    // the same two players.
    ZVScriptedPlayer p0(ZVScriptedPlayer::seed_for(seed, 0), 0);
    ZVScriptedPlayer p1(ZVScriptedPlayer::seed_for(seed, 1), 1);
    for (int64_t i = 0; i < TICKS; ++i) {
        // Both inputs are taken before the step, so the two players decide on the same tick.
        // Stepping between the two calls would change the fingerprints.
        ZVInput in0 = p0.think(state);
        ZVInput in1 = p1.think(state);
        ZVSim::step(state, in0, in1);
    }
    return state.fingerprint();
}

std::string ZVGate::platform_text() {
    std::string text = ZVSystem::os_name();
    if (ZVSystem::in_browser()) text += " (navigateur)";
    return text + " " + ZVSystem::arch_name();
}

std::string ZVGate::reference_path() { return ZVPaths::data_file(FILE_NAME); }

std::string ZVGate::reference_text(const std::vector<uint32_t>& fingerprints) {
    ZVJson doc = ZVJson::object();
    // run_tool reads back "fingerprints" for the comparison and "platform" for its messages.
    doc["fingerprints"] = fingerprints;
    doc["platform"] = platform_text();
    doc["runtime"] = ZVSystem::runtime_text();
    doc["seeds"] = SEEDS;
    doc["ticks"] = TICKS;
    return ZVJsonIO::dump(doc, 2) + "\n";
}

namespace {
std::string hex(uint64_t v) { return ZVFormat::hex16(v); }

// A reference entry as the 32-bit value it should hold; nullopt when it is not one.
std::optional<uint64_t> reference_value(const ZVJson& v) {
    // A value held as signed is accepted too if it is not negative. A negative number, a fraction
    // or a string gives nullopt, which run_tool counts as a divergence and prints as "?".
    if (v.is_number_unsigned()) return v.get<uint64_t>();
    if (v.is_number_integer()) {
        int64_t i = v.get<int64_t>();
        if (i >= 0) return static_cast<uint64_t>(i);
    }
    return std::nullopt;
}
} // namespace

int ZVGate::run_tool(const std::vector<std::string>& args, std::ostream& out) {
    // Loaded once, so the matches all share one super table.
    const ZVContent content = ZVContent::load();
    std::vector<uint32_t> prints;
    for (int64_t seed : SEEDS) prints.push_back(run_match(seed, content.supers));

    out << "\n";
    out << ZVFormat::sprintf("Épreuve du déterminisme — %s", platform_text()) << "\n";
    out << ZVFormat::sprintf("%d graines × %d ticks", static_cast<int>(SEEDS.size()), TICKS) << "\n";
    out << "\n";
    for (size_t i = 0; i < SEEDS.size(); ++i)
        out << ZVFormat::sprintf("  graine %-8d %s", SEEDS[i], hex(prints[i])) << "\n";
    out << "\n";

    bool write = false;
    // The word may stand anywhere among the arguments; others are ignored.
    for (const auto& a : args)
        if (a == "write") write = true;
    if (write) {
        std::string path = WRITE_PATH;
        // Binary mode keeps line ends the same on every system, and trunc drops what an older,
        // longer file held.
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        if (file) file << reference_text(prints);
        // Flushed before the last check because a buffered write may only fail here, on a full
        // disk for instance; that must end in status 1.
        if (file) file.flush();
        if (!file) {
            out << ZVFormat::sprintf("Impossible d'écrire %s", path) << "\n";
            return 1;
        }
        out << ZVFormat::sprintf("Référence écrite dans %s", path) << "\n";
        return 0;
    }

    std::string path = reference_path();
    auto text = ZVFiles::read_text(path);
    // A build that finds nothing to compare with has proved nothing: it fails.
    if (!text) {
        out << ZVFormat::sprintf("Aucune référence à comparer : %s est introuvable.", path) << "\n";
        out << "Épreuve ÉCHOUÉE. Lancez « gate write » sur la machine de référence,\n";
        out << "puis relancez ceci ailleurs.\n";
        return 2;
    }
    auto doc = ZVJsonIO::parse(*text);
    if (!doc || !doc->is_object()) {
        out << ZVFormat::sprintf("Référence illisible : %s", path) << "\n";
        return 2;
    }
    // A missing or mistyped list stays an empty array, which the size check below turns into
    // status 2.
    ZVJson expected = ZVJson::array();
    if (auto* f = zvjson::find(*doc, "fingerprints"); f && f->is_array()) expected = *f;
    if (expected.size() != SEEDS.size()) {
        out << ZVFormat::sprintf("La référence porte %d graines, l'épreuve en joue %d.",
                                 static_cast<int>(expected.size()), static_cast<int>(SEEDS.size()))
            << "\n";
        return 2;
    }
    std::string where = zvjson::string(*doc, "platform", "?");
    int differing = 0;
    for (size_t i = 0; i < SEEDS.size(); ++i) {
        auto want = reference_value(expected[i]);
        // Compared in 64 bits, without narrowing the reference: 4294967296 would become 0 in 32
        // bits and could then match a fingerprint of 0.
        if (want && *want == prints[i]) continue;
        differing += 1;
        out << ZVFormat::sprintf("  DIVERGENCE graine %d", SEEDS[i]) << "\n";
        out << ZVFormat::sprintf("    attendu %s", want ? hex(*want) : std::string("?")) << "\n";
        out << ZVFormat::sprintf("    obtenu  %s", hex(prints[i])) << "\n";
    }
    if (differing > 0) {
        out << "\n";
        out << ZVFormat::sprintf("%d graine(s) sur %d divergent de la référence (%s).", differing,
                                 static_cast<int>(SEEDS.size()), where)
            << "\n";
        out << "Le déterminisme entre plateformes est CASSÉ : ni rejeu ni\n";
        out << "netcode autoritatif ne tiennent dans ces conditions.\n";
        return 1;
    }
    out << ZVFormat::sprintf("Identique à la référence (%s).", where) << "\n";
    return 0;
}

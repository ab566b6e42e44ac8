/*
 * Turns replay files into one-line summaries by playing them again: the file is read, parsed,
 * simulated to its end, and the final state supplies the score and fingerprint. A file that fails
 * is reported and the loop goes on to the next.
 */
#include "tools/zv_replay_tool.hpp"

#include "base/zv_files.hpp"
#include "base/zv_format.hpp"
#include "run/zv_content.hpp"
#include "sim/zv_replay.hpp"
#include "sim/zv_state.hpp"

std::optional<std::string> ZVReplayTool::describe(const std::string& name, std::span<const uint8_t> bytes,
                                                  const std::shared_ptr<const ZVSuperTable>& supers) {
    std::optional<ZVReplay> replay = ZVReplay::from_bytes(bytes);
    if (!replay) return std::nullopt;
    ZVState end = replay->play(supers);
    // The seed is printed as its low 32 bits, unsigned, so -1 would show as 4294967295.
    return ZVFormat::sprintf("%s : v%d, graine %u, %d places, %d ticks, score %d-%d, empreinte %016x", name,
                             replay->version, static_cast<uint32_t>(replay->seed_value), replay->seats(),
                             replay->tick_count(), end.score0, end.score1, end.fingerprint());
}

int ZVReplayTool::run_tool(const std::vector<std::string>& args, std::ostream& out) {
    if (args.empty()) {
        out << "Usage : replay FICHIER...\n";
        return 2;
    }
    // Loaded once and shared by the files' simulations.
    const std::shared_ptr<const ZVSuperTable> supers = ZVContent::load().supers;
    bool all_read = true;
    for (const std::string& path : args) {
        std::optional<std::string> content = ZVFiles::read_text(path);
        std::optional<std::string> line;
        // An unreadable file and unparsable content both leave the line empty and get the same
        // message.
        if (content)
            line = describe(
                path, std::span(reinterpret_cast<const uint8_t*>(content->data()), content->size()), supers);
        if (line) {
            out << *line << "\n";
        } else {
            out << ZVFormat::sprintf("Replay illisible : %s", path) << "\n";
            all_read = false;
        }
    }
    return all_read ? 0 : 2;
}

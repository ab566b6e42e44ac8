#pragma once
// The run under way, kept in the profile after every change so that it can be
// taken up again when the program starts: the run's dictionary with its
// generator, edge, the daily flag and the rewards gathered so far. A stored
// run that does not read back whole (an unknown power, a phase, node or step
// out of range, a hand-edited or cut file) is set aside beside the profile
// with one warning, and the player starts fresh.
#include <cstdint>
#include <optional>
#include <string>

#include "base/zv_json.hpp"
#include "run/zv_run.hpp"
#include "view_core/zv_run_record.hpp"

class ZVProfile;
class ZVText;
struct ZVContent;

struct ZVSavedRun {
    ZVRun run;
    bool daily = false;
    ZVRunRewards rewards;
    int64_t duel_supers_start = 0;
};

class ZVSavedRunStore {
public:
    static constexpr int64_t VERSION = 1;
    // Beside the profile file.
    static constexpr const char* ASIDE_FILE = "course_mise_de_cote.json";

    static ZVOrderedJson to_json(const ZVSavedRun& saved);
    // The run a stored object holds, or nothing when any part of it is out of
    // place. The run writes its texts in text, which must outlive it.
    static std::optional<ZVSavedRun> from_json(const ZVOrderedJson& doc, const ZVContent& content,
                                               const ZVText& text);

    // Keeps the run in the profile and saves it; a run that is over is
    // forgotten instead. save false: the profile changes in memory only, for
    // the caller to save when the disk's wait suits it.
    static void store(ZVProfile& profile, const ZVSavedRun& saved, bool save = true);
    static void forget(ZVProfile& profile, bool save = true);
    // The stored run, if any. One that cannot be restored is written to
    // ASIDE_FILE, dropped from the profile (saved) with one warning (which
    // says so when the copy could not be written), and nothing is returned.
    static std::optional<ZVSavedRun> take(ZVProfile& profile, const ZVContent& content, const ZVText& text);
    // Where a run is set aside: the profile's folder.
    static std::string aside_path();

    static ZVOrderedJson report_to_json(const ZVRewardsReport& report);
    static ZVRewardsReport report_from_json(const ZVOrderedJson& doc);
};

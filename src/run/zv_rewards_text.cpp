/*
 * Turns reward data into display text, taking titles from the content's style tables and labels
 * from the text table. The small label functions feed two larger ones: source_text asks
 * ZVRewards::source_of what gives an item and words the answer as a hint, while run_rewards_text
 * lays out a finished ZVRewardsReport line by line. Both name an achievement through
 * achievement_title, which in turn uses the label of its statistic. No state is kept between
 * calls, and the report must already be filled in.
 */
#include "run/zv_rewards_text.hpp"

#include <vector>

#include "base/zv_format.hpp"
#include "run/zv_content.hpp"
#include "run/zv_impact_style.hpp"
#include "run/zv_rewards.hpp"
#include "run/zv_skin.hpp"
#include "run/zv_text.hpp"
#include "run/zv_trail_style.hpp"

namespace {
using J = ZVOrderedJson;

std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        // The separator goes before every part but the first, so an empty list gives "" and a
        // single part comes back unchanged.
        if (i > 0) out += separator;
        out += parts[i];
    }
    return out;
}
} // namespace

std::string ZVRewardsText::item_title(const ZVContent& content, std::string_view kind, std::string_view id,
                                      const ZVMusicTitle& music_title) {
    if (kind == "skin") return ZVSkin::title_of(content.skins, id);
    if (kind == "impact") return ZVImpactStyle::title_of(content.impacts, id);
    if (kind == "trail") return ZVTrailStyle::title_of(content.trails, id);
    // An empty std::function would throw if called, hence the test before the call.
    return music_title ? music_title(id) : std::string(id);
}

std::string ZVRewardsText::kind_label(const ZVText& text, std::string_view kind) {
    if (kind == "skin") return text.t("ui.settings.skin");
    if (kind == "impact") return text.t("ui.settings.impact");
    if (kind == "trail") return text.t("ui.settings.trail");
    // Any kind not matched above gets the music label, just as item_title sends such kinds to
    // music_title.
    return text.t("ui.settings.music.style");
}

std::string ZVRewardsText::stat_label(const ZVText& text, std::string_view stat) {
    // The key is built from the statistic's name: "duels" would look up "stat.duels".
    return text.t("stat." + std::string(stat));
}

std::string ZVRewardsText::achievement_title(const ZVContent& content, const ZVText& text,
                                             std::string_view id) {
    const J* achievements = zvjson::find(content.rewards, "achievements");
    // An entry without an "id" reads as "", so the extra find keeps it from matching an empty id
    // that is being looked up.
    if (achievements && achievements->is_array())
        for (const J& a : *achievements)
            if (zvjson::string(a, "id", "") == id && zvjson::find(a, "id"))
                return stat_label(text, zvjson::string(a, "stat", ""));
    return std::string(id);
}

std::string ZVRewardsText::source_text(const ZVContent& content, const ZVText& text, std::string_view kind,
                                       std::string_view id) {
    const ZVItemSource source = ZVRewards::source_of(kind, id, content.rewards, content.reward_catalog);
    switch (source.kind) {
    case ZVItemSource::Kind::LEVEL:
        // The rank phrase is built first and then placed inside the "locked" phrase.
        return text.t("ui.rewards.locked", text.t("ui.rewards.rank", source.level));
    case ZVItemSource::Kind::ACHIEVEMENT:
        return text.t("ui.rewards.locked",
                      ZVFormat::sprintf("%s : %d", achievement_title(content, text, source.achievement),
                                        source.target));
    case ZVItemSource::Kind::STARTER:
    case ZVItemSource::Kind::NONE:
        break;
    }
    return "";
}

std::string ZVRewardsText::run_rewards_text(const ZVContent& content, const ZVText& text,
                                            const ZVRewardsReport& report, const ZVMusicTitle& music_title) {
    const int64_t before = report.level_before;
    const int64_t after = report.level_after;
    std::vector<std::string> lines;
    // This line is written even when nothing was unlocked; the arrow appears only if the level
    // rose during the run.
    lines.push_back(ZVFormat::sprintf("%s   ·   %s%s", text.t("ui.rewards.gained", report.xp),
                                      text.t("ui.rewards.rank", after), after > before ? "  ↑" : ""));

    std::vector<std::string> titles;
    for (const ZVRewardItem& item : report.unlocks)
        titles.push_back(item_title(content, item.kind, item.id, music_title));
    if (!titles.empty()) lines.push_back(text.t("ui.rewards.new", joined(titles, ", ")));

    std::vector<std::string> tiers;
    // The number shown is the tier's target, the amount to reach, and not the tier's rank in the
    // list.
    for (const ZVAchievementTier& a : report.achievements)
        tiers.push_back(ZVFormat::sprintf("%s %d", achievement_title(content, text, a.id), a.target));
    if (!tiers.empty())
        lines.push_back(ZVFormat::sprintf("%s : %s", text.t("ui.rewards.achievements"), joined(tiers, ", ")));

    return "\n" + joined(lines, "\n");
}

#pragma once
// The display texts of rewards: item titles, kind and statistic labels, the
// "locked" hint of an item, and the rewards line of a run's end screen.
// Graphics-free: runs, rewards and options read it.
#include <functional>
#include <string>
#include <string_view>

#include "run/zv_rewards.hpp"

struct ZVContent;
class ZVText;

// The title of a music style (the audio engine's).
using ZVMusicTitle = std::function<std::string(std::string_view)>;

class ZVRewardsText {
public:
    // The title from the item's style table; music (and any other kind) through
    // music_title, or the id itself when none is given.
    static std::string item_title(const ZVContent& content, std::string_view kind, std::string_view id,
                                  const ZVMusicTitle& music_title);
    static std::string kind_label(const ZVText& text, std::string_view kind);
    static std::string stat_label(const ZVText& text, std::string_view stat);
    // The label of the achievement's statistic, or the id for an unknown achievement.
    static std::string achievement_title(const ZVContent& content, const ZVText& text, std::string_view id);
    // How a locked item is earned: its rank on the track or its achievement
    // tier; empty for a starter or an item nothing gives.
    static std::string source_text(const ZVContent& content, const ZVText& text, std::string_view kind,
                                   std::string_view id);
    // A run's accumulated rewards as lines that begin with a line break: the
    // experience and rank, the items unlocked, the achievement tiers reached.
    static std::string run_rewards_text(const ZVContent& content, const ZVText& text,
                                        const ZVRewardsReport& report, const ZVMusicTitle& music_title);
};

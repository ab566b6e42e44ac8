// The run under way is kept in the profile and taken up again whole; a stored
// run that does not read back is set aside with one warning.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/zv_run_case.hpp"
#include "view_core/zv_saved_run.hpp"

namespace {
class SavedRun : public ZVRunCase {
protected:
    // A run that won a duel and stands at its draft, kept in the profile.
    ZVSavedRun at_draft() {
        ZVSavedRun s{ZVRun::create(21, content, text, 2)};
        s.run.edge = 1;
        reach_duel(s.run, ZVRun::NodeKind::DUEL);
        // A won duel moves the run on to its draft, so what gets stored includes the powers on
        // offer.
        ZVRunRecord::record_duel(s.run, profile, {3, 0, 800}, 0, DAY);
        // These values live beside the run and not inside it. They are set here so that the round
        // trip has to carry them too.
        s.daily = true;
        s.duel_supers_start = 3;
        ZVRewardsReport r;
        r.xp = 90;
        r.level_before = 1;
        r.level_after = 2;
        r.unlocks = {{"skin", "magma_vif"}};
        s.rewards.add(r);
        return s;
    }
};
} // namespace

TEST_F(SavedRun, ARestoredRunGoesOnAsTheOriginalWould) {
    ZVSavedRun original = at_draft();
    ASSERT_EQ(original.run.phase, ZVRun::Phase::DRAFT);
    ZVSavedRunStore::store(profile, original);

    ZVProfile again = reloaded();
    // Read from a profile loaded again from disk, so nothing can survive through the objects still
    // in memory.
    std::optional<ZVSavedRun> back = ZVSavedRunStore::take(again, content, text);
    ASSERT_TRUE(back.has_value());
    EXPECT_TRUE(back->daily);
    EXPECT_EQ(back->duel_supers_start, 3);
    EXPECT_EQ(back->rewards, original.rewards);
    EXPECT_EQ(back->run.edge, 1);
    // The whole dictionaries are compared, so a field that to_dict writes but the restoring loses
    // would show here.
    EXPECT_EQ(back->run.to_dict(), original.run.to_dict());

    // Same calls, same draws: the generator came back with the run.
    for (ZVRun* r : {&original.run, &back->run}) {
        r->take_draft(1);
        reach_duel(*r, ZVRun::NodeKind::ELITE);
    }
    EXPECT_EQ(back->run.to_dict(), original.run.to_dict());
    EXPECT_EQ(warnings(), "");
}

TEST_F(SavedRun, AFinishedRunIsForgotten) {
    ZVSavedRun s = at_draft();
    ZVSavedRunStore::store(profile, s);
    // Shows that a run was really on disk first; otherwise the null below would prove nothing.
    ASSERT_TRUE(reloaded().saved_run.is_object());
    s.run.phase = ZVRun::Phase::LOST;
    // Storing a run that is over clears the saved one, so the next start does not offer it again.
    ZVSavedRunStore::store(profile, s);
    EXPECT_TRUE(reloaded().saved_run.is_null());
}

TEST_F(SavedRun, ARunThatCannotBeRestoredIsSetAsideOnce) {
    const ZVOrderedJson good = ZVSavedRunStore::to_json(at_draft());
    // The untouched document has to be readable. If it were not, every spoiled case below would be
    // refused for the wrong reason.
    ASSERT_TRUE(ZVSavedRunStore::from_json(good, content, text).has_value());
    struct Case {
        const char* name;
        // Breaks one place in a fresh copy of the good document, so each refusal has a single
        // cause.
        std::function<void(ZVOrderedJson&)> spoil;
    };
    const Case cases[] = {
        {"an unknown power", [](ZVOrderedJson& d) { d["run"]["powers"].push_back("pouvoir_inconnu"); }},
        {"an unknown offered power", [](ZVOrderedJson& d) { d["run"]["offered_powers"] = {"rien_du_tout"}; }},
        {"a node out of range",
         [](ZVOrderedJson& d) {
             // The first node is valid and the second is not: one bad entry is enough to refuse
             // the list.
             d["run"]["offered_nodes"] = {0, 9};
         }},
        {"a phase out of range", [](ZVOrderedJson& d) { d["run"]["phase"] = 12; }},
        {"an act out of range", [](ZVOrderedJson& d) { d["run"]["act"] = 5; }},
        {"a step past the boss", [](ZVOrderedJson& d) { d["run"]["step"] = 9; }},
        {"a draft without powers",
         [](ZVOrderedJson& d) { d["run"]["offered_powers"] = ZVOrderedJson::array(); }},
        {"a style out of range", [](ZVOrderedJson& d) { d["run"]["foe_style"] = 40; }},
        {"a text where a number goes", [](ZVOrderedJson& d) { d["run"]["gold"] = "beaucoup"; }},
        {"no generator", [](ZVOrderedJson& d) { d.erase("rng"); }},
        {"another version", [](ZVOrderedJson& d) { d["version"] = 99; }},
        {"a cut dictionary",
         [](ZVOrderedJson& d) {
             // The run is still an object but has lost nearly all its members, so a missing member
             // must be refused and not filled with a default.
             d["run"] = ZVOrderedJson{{"ascension", 0}};
         }},
        {"no dictionary", [](ZVOrderedJson& d) { d["run"] = "tronqué"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with an empty log, so the single warning counted below is its own. The
        // log is closed before its file is removed, since some systems refuse to delete an open
        // file.
        ZVLog::close();
        std::filesystem::remove(ZVLog::current_path());
        ZVOrderedJson doc = good;
        c.spoil(doc);
        profile.saved_run = doc;
        profile.save();
        ZVProfile p = reloaded();
        // Taking a bad run has three effects checked here: no run is returned, the profile in
        // memory drops it, and the file on disk drops it as well.
        EXPECT_FALSE(ZVSavedRunStore::take(p, content, text).has_value());
        EXPECT_TRUE(p.saved_run.is_null());
        EXPECT_TRUE(reloaded().saved_run.is_null()) << "the profile no longer holds it";
        // The copy set aside is the complete document, indented by two and ended by a line break,
        // so nothing of the player's run is lost.
        EXPECT_EQ(ZVFiles::read_text(ZVSavedRunStore::aside_path()).value_or(""),
                  ZVJsonIO::dump(doc, 2) + "\n");
        const std::string log = warnings();
        EXPECT_NE(log.find("Course en cours illisible, mise de côté : "), std::string::npos) << log;
        // Each warning takes one line, so one line break means one warning.
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        // The saved run is already null, so a second call finds nothing to complain about and the
        // log stays the same.
        EXPECT_FALSE(ZVSavedRunStore::take(p, content, text).has_value()) << "and says nothing more";
        EXPECT_EQ(warnings(), log);
    }
}

TEST_F(SavedRun, ATruncatedProfileKeepsNoRunAndStartsFresh) {
    ZVSavedRunStore::store(profile, at_draft());
    std::string file = ZVFiles::read_text(ZVProfile::path()).value_or("");
    // Makes sure there is a real document to cut in half and not an almost empty file.
    ASSERT_GT(file.size(), 100u);
    // Half of a JSON document does not parse, so the whole profile starts anew and there is no
    // stored run left to set aside.
    ZVFiles::write_atomic(ZVProfile::path(), file.substr(0, file.size() / 2));
    ZVProfile p = reloaded();
    EXPECT_TRUE(p.saved_run.is_null());
    EXPECT_FALSE(ZVSavedRunStore::take(p, content, text).has_value());
}

TEST_F(SavedRun, ARunThatCannotBeCopiedAsideIsStillDroppedAndSaysSo) {
    ZVOrderedJson doc = ZVSavedRunStore::to_json(at_draft());
    doc["run"]["phase"] = 40;
    profile.saved_run = doc;
    profile.save();
    // A file cannot be written over a folder, which makes the copy fail.
    std::filesystem::create_directories(ZVSavedRunStore::aside_path()); // a folder where the copy goes
    ZVProfile p = reloaded();
    EXPECT_FALSE(ZVSavedRunStore::take(p, content, text).has_value());
    // The run is dropped even though no copy exists; kept, it would fail again at each start.
    EXPECT_TRUE(reloaded().saved_run.is_null());
    const std::string log = warnings();
    EXPECT_NE(log.find("Course en cours illisible, abandonnée (copie impossible : "), std::string::npos)
        << log;
    // The failed copy is told in the same warning and does not add a second one.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
}

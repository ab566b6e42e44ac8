/*
 * Checks the balance bench at three levels: the error margin as a plain formula, win rates that
 * must be equal whatever the thread count, and the whole console text for a small power table. The
 * rate tests play short series with the packaged supers, while the text test supplies its own
 * powers.json.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>

#include "run/zv_content.hpp"
#include "run/zv_run_fixtures.hpp"
#include "tools/zv_balance.hpp"

TEST(Balance, MarginOfErrorForARateNearOneHalf) {
    // With no duels, or a negative count, the margin is the full 100 points, so zero never reaches
    // the division.
    EXPECT_EQ(ZVBalance::margin(0), 100.0);
    EXPECT_EQ(ZVBalance::margin(-3), 100.0);
    EXPECT_DOUBLE_EQ(ZVBalance::margin(80), 196.0 * std::sqrt(0.25 / 80.0));
    EXPECT_NEAR(ZVBalance::margin(80), 10.96, 0.01);
    // 196 * sqrt(0.25 / 600) is about 4.0008, so the tolerance of 0.001 only just holds.
    EXPECT_NEAR(ZVBalance::margin(600), 4.0, 0.001);
}

TEST(Balance, RatesDoNotDependOnTheThreadCount) {
    const ZVContent content = ZVContent::load();
    ZVPower p;
    p.id = "x";
    p.mods = {{ZVPower::Scope::SELF, "mallet_max_speed", ZVPower::Op::MUL, 1.3}};
    for (int64_t seats : {2, 4}) {
        ZVBalance::Rate a =
            ZVBalance::power_rate(content.supers, {p}, ZVAi::Style::BALANCED, 3, seats, 6, 9000, 1);
        ZVBalance::Rate b =
            ZVBalance::power_rate(content.supers, {p}, ZVAi::Style::BALANCED, 3, seats, 6, 9000, 5);
        EXPECT_EQ(a.wins, b.wins);
        EXPECT_EQ(a.decided, b.decided);
        // Each seed is played from both camps, so 6 seeds give at most 12 decided duels; undecided
        // ones lower the figure.
        EXPECT_LE(a.decided, 12);
    }
    ZVBalance::Rate a = ZVBalance::style_rate(content.supers, ZVAi::Style::EEL, 3, 5, 9000, 1);
    ZVBalance::Rate b = ZVBalance::style_rate(content.supers, ZVAi::Style::EEL, 3, 5, 9000, 4);
    EXPECT_EQ(a.wins, b.wins);
    // The balanced style against itself from both camps wins exactly half.
    ZVBalance::Rate same = ZVBalance::style_rate(content.supers, ZVAi::Style::BALANCED, 3, 5, 9000, 2);
    // Doubling the wins keeps the check in whole numbers, with no division by the decided count.
    EXPECT_EQ(same.wins * 2, same.decided);
}

TEST(Balance, PowerBenchPrintsItsHeaderLiveRowsAndSortedTable) {
    ZVDataDirCase dir;
    dir.put("powers.json",
            R"([{"id": "vitesse", "mods": [{"field": "mallet_max_speed", "op": "MUL", "value": 1.25}]},
                               {"id": "lourd", "mods": [{"field": "mallet_max_speed", "op": "MUL", "value": 0.7}]}])");
    std::ostringstream out;
    // Naming lourd limits the bench to that power, and 500 becomes the first seed: 80 duels over
    // two camps take 40 seeds, 500 to 539.
    EXPECT_EQ(ZVBalance::run({"lourd", "depuis", "500"}, out, 4), 0);
    std::string text = out.str();
    std::regex expected("\nBanc d'équilibrage — 80 duels par pouvoir, camps inversés, niveau 3\n"
                        "Référence sans pouvoir : 50\\.0 % sur \\d+ décidés\n"
                        "Graines 500 à 539 — « -- depuis N » en donne d'autres, donc une mesure NEUVE\n"
                        "MARGE D'ERREUR : ±\\d+\\.\\d points\\. En deçà, un écart ne veut RIEN dire\\.\n"
                        "\\(« -- fin » monte à 300 duels et ramène la marge sous ±4 points\\)\n"
                        "\n"
                        "au fil de l'eau \\(le tableau trié suit\\) :\n"
                        "   lourd +[ \\d]{4}\\.\\d% [ +-]{1,4}\\d+\\.\\d +\\d+\n"
                        "\n"
                        "pouvoir                victoire    écart   décidés\n"
                        "lourd +[ \\d]{4}\\.\\d% [ +-]{1,4}\\d+\\.\\d +\\d+(  ~|  \\?)?\n"
                        "\n");
    EXPECT_TRUE(std::regex_match(text, expected)) << text;
    EXPECT_EQ(text.find("vitesse"), std::string::npos);
}

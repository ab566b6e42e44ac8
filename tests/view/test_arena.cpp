/*
 * Checks how the arena turns tuning, side records and a skin into scene nodes, and how later calls
 * change them. Each test reads the nodes back from the scene and compares sizes, positions and
 * materials with values worked out from the same inputs. A build has to come first, since placing,
 * pulsing or shifting hue before it leaves the scene empty. Goal and emission scales are set
 * before the build that uses them. A rebuild reuses the nodes and keeps the hue shift, but resets
 * the pulse.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/zv_json.hpp"
#include "run/zv_content.hpp"
#include "view/zv_arena.hpp"

namespace {
constexpr float EPS = 1e-5f;
constexpr double PI = 3.14159265358979323846;

// Every part coloured apart, all glowing, so a wrong source shows.
std::string skin_json(const char* cycle) {
    std::string s = "{\"title\": \"Essai\"";
    // A null cycle leaves the key out entirely, which makes a skin that does not turn.
    if (cycle) s += std::string(", \"cycle\": ") + cycle;
    // The raw text opens with a comma, so it joins on with or without a cycle. The felt has zero
    // energy and no glow colour, which supplies the case of a part that gives no light.
    s += R"(,
      "felt":    {"albedo": "204060", "roughness": 0.8, "energy": 0.0},
      "rail":    {"albedo": "402010", "roughness": 0.3, "metallic": 0.2, "energy": 1.6, "glow": "3ecbe3"},
      "line":    {"albedo": "105030", "energy": 1.2, "glow": "30e080"},
      "goal":    {"albedo": "601020", "energy": 1.8, "glow": "ff4f7b"},
      "puck":    {"albedo": "e8f6ff", "energy": 0.6, "glow": "bfefff"},
      "mallet0": {"albedo": "1d8fb0", "energy": 0.5, "glow": "3ecbe3"},
      "mallet1": {"albedo": "b02d5a", "energy": 0.5, "glow": "ff4f7b"}})";
    return s;
}

// value() throws if the text does not parse, so a broken fixture fails at once instead of giving
// an empty skin.
ZVSkin test_skin(const char* cycle = nullptr) {
    return ZVSkin::from_json("essai", ZVJsonIO::parse_ordered(skin_json(cycle)).value());
}

void expect_vec(ZVVec3 got, ZVVec3 want, const char* what) {
    EXPECT_NEAR(got.x, want.x, EPS) << what;
    EXPECT_NEAR(got.y, want.y, EPS) << what;
    EXPECT_NEAR(got.z, want.z, EPS) << what;
}

// Compares red, green and blue; alpha is not looked at.
void expect_rgba(ZVRgba got, const ZVColor& want, const char* what) {
    EXPECT_NEAR(got.r, want.r, EPS) << what;
    EXPECT_NEAR(got.g, want.g, EPS) << what;
    EXPECT_NEAR(got.b, want.b, EPS) << what;
}

class ArenaCase : public ::testing::Test {
protected:
    ZVScene scene;
    // Built on the scene above, so the scene has to stay declared first: members are constructed
    // in order of declaration and destroyed in reverse.
    ZVArena arena{scene};
    ZVTuning tuning;
    ZVSkin skin = test_skin();

    const ZVSceneNode& node(int id) const { return scene.node(id); }
    // Looked up afresh at each call, so it reads the strength as the last arena call left it.
    float strength(int id) const { return scene.node(id).material.emission_strength; }
};
} // namespace

TEST_F(ArenaCase, PiecesHaveTheTableSizesAndCentres) {
    // Set before the build, because the sizes are taken from the tuning at that moment.
    tuning.mallet_r = 0.05;
    arena.build_all(tuning, {}, skin);
    const float w = static_cast<float>(tuning.half_w), h = static_cast<float>(tuning.half_h);
    const float g = static_cast<float>(tuning.goal_half_w), r = 0.05f, p = static_cast<float>(tuning.puck_r);
    struct Row {
        const char* what;
        int node;
        ZVVec3 size;
        ZVVec3 centre;
    };
    // Side rails are 0.035 thick and centred 0.0175 outside the half width, so their inner faces
    // stand exactly on the table's edge. Their extra 0.07 of length covers the thickness of both
    // end rails. An end rail fills the gap from goal mouth to side: with w 0.5 and g 0.2 it is 0.3
    // wide, centred at 0.35. End 0 lies towards +z and end 1 towards -z. The knob's centre, 0.037,
    // is the body's height of 0.022 plus half its own 0.03, so it rests on the body.
    const Row rows[] = {
        {"felt", arena.felt_node(), {2 * w, 0.02f, 2 * h}, {0, -0.011f, 0}},
        {"rail -x",
         arena.side_rail_nodes()[0],
         {0.035f, 0.075f, 2 * h + 0.07f},
         {-(w + 0.0175f), 0.0275f, 0}},
        {"rail +x", arena.side_rail_nodes()[1], {0.035f, 0.075f, 2 * h + 0.07f}, {w + 0.0175f, 0.0275f, 0}},
        {"end 0 -x",
         arena.end_rail_nodes(0)[0],
         {w - g, 0.075f, 0.035f},
         {-(g + (w - g) / 2), 0.0275f, h + 0.0175f}},
        {"end 0 +x",
         arena.end_rail_nodes(0)[1],
         {w - g, 0.075f, 0.035f},
         {g + (w - g) / 2, 0.0275f, h + 0.0175f}},
        {"end 1 +x",
         arena.end_rail_nodes(1)[1],
         {w - g, 0.075f, 0.035f},
         {g + (w - g) / 2, 0.0275f, -(h + 0.0175f)}},
        {"goal 0", arena.goal_node(0), {2 * g, 0.006f, 0.02f}, {0, 0, h}},
        {"goal 1", arena.goal_node(1), {2 * g, 0.006f, 0.02f}, {0, 0, -h}},
        {"line", arena.centre_line_node(), {2 * w, 0.004f, 0.008f}, {0, 0, 0}},
        {"circle", arena.centre_circle_node(), {1, 1, 1}, {0, 0.001f, 0}},
        {"puck", arena.puck_node(), {p, 0.016f, p}, {0, 0.008f, 0}},
        {"mallet body", arena.mallet_body_node(1), {r, 0.022f, r}, {0, 0.011f, 0}},
        {"knob", arena.knob_node(1), {r, 0.03f, r}, {0, 0.037f, 0}},
    };
    for (const Row& row : rows) {
        // A negative id means there is no such piece, and it must not reach the node lookup below.
        ASSERT_GE(row.node, 0) << row.what;
        expect_vec(node(row.node).transform.scale, row.size, row.what);
        expect_vec(node(row.node).transform.position, row.centre, row.what);
    }
    // The centre circle lies between radii 0.175 and 0.183.
    float widest = 0.0f;
    // The circle's node has a scale of 1, so the mesh's own vertices already carry the radius in
    // table units.
    for (const ZVVertex& v : scene.mesh(node(arena.centre_circle_node()).mesh).data().vertices)
        widest = std::max(widest, std::hypot(v.position.x, v.position.z));
    EXPECT_NEAR(widest, 0.183f, EPS);
    // Mallet knobs hang under the node that place() moves.
    EXPECT_EQ(node(arena.knob_node(1)).parent, arena.mallet_node(1));
    EXPECT_EQ(node(arena.mallet_body_node(1)).parent, arena.mallet_node(1));
}

TEST_F(ArenaCase, HalfGoalForTeamOneShrinksOnlyTheFarMouth) {
    // Indexed by end. The second value halves the mouth of goal 1 and leaves goal 0 alone.
    arena.goal_scale = {1.0, 0.5};
    arena.build_all(tuning, {}, skin);
    const float w = static_cast<float>(tuning.half_w);
    const float g_near = static_cast<float>(tuning.goal_half_w), g_far = 0.5f * g_near;
    EXPECT_NEAR(node(arena.goal_node(1)).transform.scale.x, 2 * g_far, EPS);
    EXPECT_NEAR(node(arena.goal_node(0)).transform.scale.x, 2 * g_near, EPS);
    for (int i = 0; i < 2; ++i) {
        // The rails grow by what the mouth loses. With w 0.5 and a half goal of 0.2, the far mouth
        // shrinks to 0.1 and each far rail becomes 0.4 wide, centred 0.3 from the middle. The
        // absolute value lets one check serve both mirrored halves.
        const ZVTransform& far = node(arena.end_rail_nodes(1)[i]).transform;
        EXPECT_NEAR(far.scale.x, w - g_far, EPS);
        EXPECT_NEAR(std::fabs(far.position.x), g_far + (w - g_far) / 2, EPS);
        EXPECT_NEAR(node(arena.end_rail_nodes(0)[i]).transform.scale.x, w - g_near, EPS);
    }
}

TEST_F(ArenaCase, OnlySidesZeroAndOneShapeTheGoalsAndEachSeatGetsItsMallet) {
    std::vector<ZVSide> sides(4, ZVSide::from_tuning(tuning));
    // Sides 1 and 3 ask for different goals. The width of 0.2 expected below is twice side 1's
    // 0.1, which shows that side 3 is not used for it.
    sides[1].goal_half_w = 0.1;
    sides[3].goal_half_w = 0.3;
    // Seats get radii from 0.04 to 0.07, all different, so a mallet built from the wrong side
    // record shows.
    for (int i = 0; i < 4; ++i) sides[static_cast<size_t>(i)].mallet_r = 0.04 + 0.01 * i;
    arena.build_all(tuning, sides, skin);
    ASSERT_EQ(arena.seat_count(), 4);
    EXPECT_NEAR(node(arena.goal_node(1)).transform.scale.x, 0.2f, EPS);
    for (int seat = 0; seat < 4; ++seat) {
        ASSERT_GE(arena.mallet_node(seat), 0);
        EXPECT_TRUE(node(arena.mallet_node(seat)).visible);
        EXPECT_NEAR(node(arena.mallet_body_node(seat)).transform.scale.x, 0.04f + 0.01f * seat, EPS);
        // Seats alternate between the two mallet parts: 0 and 2 take the first, 1 and 3 the
        // second.
        const char* part = seat % 2 == 0 ? "mallet0" : "mallet1";
        expect_rgba(node(arena.mallet_body_node(seat)).material.albedo, skin.part(part)->albedo, part);
        expect_rgba(node(arena.knob_node(seat)).material.albedo, skin.part(part)->albedo.darkened(0.25),
                    part);
    }
    // The second table coordinate is negated on its way to the scene's z, so 0.4 becomes -0.4.
    arena.place(3, 0.2, 0.4);
    expect_vec(node(arena.mallet_node(3)).transform.position, {0.2f, 0.0f, -0.4f}, "seat 3");

    // Back to two seats: the same nodes serve, the extra mallets hide.
    const int nodes = scene.node_count(), meshes = scene.mesh_count();
    // Kept from before the rebuild, because afterwards the arena answers -1 for seat 3 although
    // its node is still in the scene.
    const int seat3 = arena.mallet_node(3);
    arena.build(tuning, nullptr, nullptr, skin);
    EXPECT_EQ(arena.seat_count(), 2);
    EXPECT_EQ(scene.node_count(), nodes);
    EXPECT_EQ(scene.mesh_count(), meshes);
    EXPECT_FALSE(node(seat3).visible);
    EXPECT_EQ(arena.mallet_node(3), -1);
    EXPECT_EQ(arena.pieces("mallet1").size(), 2u); // seat 1's body and knob
    arena.place(3, 0.1, 0.1);                      // ignored
    EXPECT_FALSE(node(seat3).visible);
    // Missing side records come from the tuning.
    EXPECT_NEAR(node(arena.mallet_body_node(0)).transform.scale.x, static_cast<float>(tuning.mallet_r), EPS);
}

TEST_F(ArenaCase, MaterialsComeFromTheSkinWithTheEmissionScale) {
    // Set before the build, which multiplies it into each part's energy: the rail's 1.6 becomes
    // 1.6 * 0.55 = 0.88.
    arena.emission_scale = ZVSkin::EMISSION_SCALE_NO_BLOOM;
    arena.build_all(tuning, {}, skin);
    const ZVMaterial& rail = node(arena.side_rail_nodes()[0]).material;
    expect_rgba(rail.albedo, skin.part("rail")->albedo, "rail");
    EXPECT_NEAR(rail.roughness, 0.3f, EPS);
    EXPECT_NEAR(rail.metallic, 0.2f, EPS);
    expect_rgba(rail.emission, skin.part("rail")->glow, "rail glow");
    EXPECT_NEAR(rail.emission_strength, 1.6f * 0.55f, EPS);
    // Compared exactly, since zero energy stays zero under the scale.
    EXPECT_EQ(node(arena.felt_node()).material.emission_strength, 0.0f);
}

TEST_F(ArenaCase, UnknownSkinIsNeon) {
    const ZVContent content = ZVContent::load();
    const ZVSkin neon = ZVSkin::load_skin(content.skins, "neon");
    // Makes sure the reference really is the neon skin. If it were itself a fallback, the
    // comparison below would prove nothing.
    ASSERT_EQ(neon.id, "neon");
    const ZVSkin asked = ZVSkin::load_skin(content.skins, "pas_un_habillage");
    arena.build_all(tuning, {}, asked);
    EXPECT_EQ(arena.skin().id, "neon");
    expect_rgba(node(arena.felt_node()).material.albedo, neon.part("felt")->albedo, "felt");
    expect_rgba(node(arena.goal_node(0)).material.albedo, neon.part("goal")->albedo, "goal");
}

TEST_F(ArenaCase, PulseIgnoresSmallChangesAndLightsRailsLinesAndGoals) {
    arena.build_all(tuning, {}, skin);
    const int rail = arena.side_rail_nodes()[1], line = arena.centre_circle_node(), goal = arena.goal_node(0);
    // Strength is the skin's energy times 1 + 0.85 * pulse. At 0.5 the factor is 1.425, which
    // takes the rail from 1.6 to 2.28.
    arena.set_pulse(0.5);
    EXPECT_NEAR(strength(rail), 1.6f * 1.425f, EPS);
    EXPECT_NEAR(strength(line), 1.2f * 1.425f, EPS);
    EXPECT_NEAR(strength(goal), 1.8f * 1.425f, EPS);
    // Only 0.005 away from the last applied value, so it is dropped and the remembered pulse stays
    // 0.5. The next value, 0.52, is 0.02 away from that 0.5 and goes through.
    arena.set_pulse(0.505);
    EXPECT_NEAR(strength(rail), 1.6f * 1.425f, EPS);
    EXPECT_DOUBLE_EQ(arena.last_pulse(), 0.5);
    arena.set_pulse(0.52);
    EXPECT_NEAR(strength(rail), 1.6f * (1.0f + 0.85f * 0.52f), EPS);
    arena.set_pulse(7.0); // clamped to 1
    EXPECT_NEAR(strength(goal), 1.8f * 1.85f, EPS);
    // The puck and the mallets keep their plain energy, even at full pulse.
    EXPECT_NEAR(strength(arena.puck_node()), 0.6f, EPS);
    EXPECT_NEAR(strength(arena.mallet_body_node(0)), 0.5f, EPS);
    // A rebuild forgets the last pulse: the same value applies again.
    arena.build_all(tuning, {}, skin);
    EXPECT_EQ(arena.last_pulse(), -1.0);
    EXPECT_NEAR(strength(rail), 1.6f, EPS);
    // The earlier 7.0 was applied as 1, so a pulse remembered over the rebuild would make this
    // call look unchanged and leave the rails at 1.6.
    arena.set_pulse(1.0);
    EXPECT_NEAR(strength(rail), 1.6f * 1.85f, EPS);
}

TEST_F(ArenaCase, HueShiftOnlyForCyclingSkinsAtTheCallersRate) {
    arena.build_all(tuning, {}, skin); // no "cycle"
    const ZVRgba before = node(arena.side_rail_nodes()[0]).material.albedo;
    arena.set_hue_shift(120.0);
    expect_rgba(node(arena.side_rail_nodes()[0]).material.albedo, skin.part("rail")->albedo, "still");
    EXPECT_EQ(node(arena.side_rail_nodes()[0]).material.albedo.g, before.g);

    // The cycle only switches the effect on: 0.3 and 5.0 turn alike.
    std::vector<ZVRgba> turned[2];
    const ZVSkin cycling[2] = {test_skin("0.3"), test_skin("5.0")};
    for (int k = 0; k < 2; ++k) {
        // A scene and an arena for each skin, so the hue set for the first cannot carry over to
        // the second.
        ZVScene s;
        ZVArena a(s);
        a.build_all(tuning, {}, cycling[k]);
        a.set_hue_shift(120.0);
        // Both skins are walked in the same order, which lets the colours be compared index by
        // index below.
        for (const char* part : {"felt", "rail", "line", "goal", "puck", "mallet0", "mallet1"}) {
            for (int id : a.pieces(part)) {
                turned[k].push_back(s.node(id).material.albedo);
                turned[k].push_back(s.node(id).material.emission);
            }
        }
        // Every part turns, mallet knobs included (still darkened).
        expect_rgba(s.node(a.mallet_body_node(1)).material.albedo,
                    skin.part("mallet1")->albedo.hue_rotated(120.0), "mallet1");
        // The turn comes first and the darkening second. The expected colours can come from the
        // plain skin, as it differs from the cycling ones only in the missing cycle.
        expect_rgba(s.node(a.knob_node(1)).material.albedo,
                    skin.part("mallet1")->albedo.hue_rotated(120.0).darkened(0.25), "knob");
        expect_rgba(s.node(a.felt_node()).material.albedo, skin.part("felt")->albedo.hue_rotated(120.0),
                    "felt");
        expect_rgba(s.node(a.goal_node(1)).material.emission, skin.part("goal")->glow.hue_rotated(120.0),
                    "glow");
    }
    // Has to hold before the loop, which indexes both lists by the first one's size.
    ASSERT_EQ(turned[0].size(), turned[1].size());
    for (size_t i = 0; i < turned[0].size(); ++i) {
        // Exact equality, because both skins must go through the same calculation whatever their
        // cycle says.
        EXPECT_EQ(turned[0][i].r, turned[1][i].r);
        EXPECT_EQ(turned[0][i].g, turned[1][i].g);
        EXPECT_EQ(turned[0][i].b, turned[1][i].b);
    }
}

TEST_F(ArenaCase, PuckTurnsBySpinInTurnsPerSecond) {
    arena.build_all(tuning, {}, skin);
    // 60 frames of 1/60 s at 0.5 turns per second make half a turn, which is pi.
    for (int frame = 0; frame < 60; ++frame) arena.place_puck(0.1, -0.3, 0.5, 1.0 / 60.0);
    EXPECT_NEAR(arena.puck_angle(), PI, 1e-9);
    EXPECT_NEAR(node(arena.puck_node()).transform.rotation.y, static_cast<float>(PI), EPS);
    expect_vec(node(arena.puck_node()).transform.position, {0.1f, 0.008f, 0.3f}, "puck");
    // No spin or no frame time: no turn. The angle wraps at a full turn.
    arena.place_puck(0.0, 0.0, 0.0, 1.0 / 60.0);
    arena.place_puck(0.0, 0.0, 0.5, 0.0);
    EXPECT_NEAR(arena.puck_angle(), PI, 1e-9);
    // 90 more frames add 0.75 of a turn, or 1.5 pi. From pi that makes 2.5 pi, which wraps to 0.5
    // pi.
    for (int frame = 0; frame < 90; ++frame) arena.place_puck(0.0, 0.0, 0.5, 1.0 / 60.0);
    EXPECT_NEAR(arena.puck_angle(), 0.5 * PI, 1e-9);
    // Half a second at -1 turn per second takes away pi. 0.5 pi becomes -0.5 pi, which wraps
    // upwards to 1.5 pi, so the angle stays positive when spinning backwards.
    arena.place_puck(0.0, 0.0, -1.0, 0.5);
    EXPECT_NEAR(arena.puck_angle(), 1.5 * PI, 1e-9);
}

TEST_F(ArenaCase, SuperLookBlendsThePuckTowardTheGoal) {
    arena.build_all(tuning, {}, skin);
    const ZVSkinPart& puck = *skin.part("puck");
    const ZVSkinPart& goal = *skin.part("goal");
    const float r = static_cast<float>(tuning.puck_r);
    struct Row {
        bool fired, arming;
        double k;
    };
    // k is 0 at rest, 0.5 while arming and 1 once fired; with both flags set, fired wins. The
    // strength runs from 0.6 through 1.08 to 1.56, and the size factor from 1 through 1.175 to
    // 1.35.
    for (const Row& row :
         {Row{false, false, 0.0}, Row{false, true, 0.5}, Row{true, false, 1.0}, Row{true, true, 1.0}}) {
        arena.set_super(row.fired, row.arming, false);
        const ZVSceneNode& n = node(arena.puck_node());
        const std::string what = "k " + std::to_string(row.k);
        expect_rgba(n.material.albedo, puck.albedo.blended(goal.albedo, row.k), what.c_str());
        expect_rgba(n.material.emission, puck.glow.blended(goal.glow, row.k), what.c_str());
        EXPECT_NEAR(n.material.emission_strength, 0.6 * (1.0 + 1.6 * row.k), EPS) << what;
        EXPECT_NEAR(n.transform.scale.x, r * (1.0 + 0.35 * row.k), EPS) << what;
        EXPECT_NEAR(n.transform.scale.y, 0.016 * (1.0 + 0.35 * row.k), EPS) << what;
        EXPECT_TRUE(n.visible);
    }
    // The third flag hides the puck, and clearing it on the next call must bring the puck back.
    arena.set_super(true, false, true);
    EXPECT_FALSE(node(arena.puck_node()).visible);
    arena.set_super(false, false, false);
    EXPECT_TRUE(node(arena.puck_node()).visible);
}

TEST_F(ArenaCase, ACycledSkinKeepsItsHueOverARebuild) {
    const ZVSkin cycling = test_skin("1.0");
    arena.build_all(tuning, {}, cycling);
    // The shift is set once. The rebuild below has to apply it again by itself, unlike the pulse,
    // which a rebuild forgets.
    arena.set_hue_shift(90.0);
    arena.goal_scale = {0.5, 1.0};
    arena.build_all(tuning, {}, cycling);
    expect_rgba(node(arena.felt_node()).material.albedo, cycling.part("felt")->albedo.hue_rotated(90.0),
                "felt");
}

TEST_F(ArenaCase, ASceneClearedUnderTheArenaIsBuiltAfresh) {
    arena.build_all(tuning, {}, skin);
    const int nodes = scene.node_count();
    // The node ids held by the arena now point at nothing. The next build has to notice that and
    // create its pieces again rather than update the old ids.
    scene.clear();
    arena.build_all(tuning, {}, skin);
    EXPECT_EQ(scene.node_count(), nodes);
    // The new ids must lie inside the refilled scene; a stale one could point past its end.
    EXPECT_LT(arena.puck_node(), scene.node_count());
    EXPECT_LT(scene.node(arena.puck_node()).mesh, scene.mesh_count());
}

TEST_F(ArenaCase, NothingMovesBeforeABuild) {
    // Each of these calls changes a piece, and here no piece exists yet. They must return without
    // looking up a node or creating one.
    arena.place(0, 1.0, 1.0);
    arena.place_puck(0.0, 0.0, 1.0, 0.1);
    arena.set_super(true, false, true);
    arena.set_pulse(0.5);
    arena.set_hue_shift(30.0);
    EXPECT_EQ(scene.node_count(), 0);
    EXPECT_FALSE(arena.built());
}

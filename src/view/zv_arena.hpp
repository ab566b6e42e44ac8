#pragma once
// The 3D table of a match, built into a scene the caller owns: felt, rails,
// goal mouths, centre marks, the puck and one mallet per seat, in the
// materials of a skin. Each frame the controller moves the puck and mallets
// and drives three live looks: the puck during a super, the rails' beat pulse
// and the hue rotation of cycling skins.
//
// Scene coordinates: a table point (x, y) is drawn at (x, height, -y).
// Rebuilding reuses the arena's nodes and meshes (every piece is a shared unit
// mesh scaled by its node); placing and the live looks only rewrite existing
// nodes and allocate nothing.
#include <array>
#include <span>
#include <string_view>
#include <vector>

#include "run/zv_color.hpp"
#include "run/zv_skin.hpp"
#include "sim/zv_side.hpp"
#include "sim/zv_tuning.hpp"
#include "view/zv_material.hpp"
#include "view/zv_scene.hpp"

class ZVArena {
public:
    static constexpr float RAIL_THICKNESS = 0.035f;
    static constexpr float RAIL_HEIGHT = 0.075f;
    static constexpr float RAIL_CENTRE_Y = 0.0275f;
    static constexpr float FELT_THICKNESS = 0.02f;
    static constexpr float FELT_CENTRE_Y = -0.011f;
    static constexpr float GOAL_HEIGHT = 0.006f;
    static constexpr float GOAL_DEPTH = 0.02f;
    static constexpr float LINE_HEIGHT = 0.004f;
    static constexpr float LINE_WIDTH = 0.008f;
    static constexpr float CIRCLE_INNER = 0.175f;
    static constexpr float CIRCLE_OUTER = 0.183f;
    static constexpr float CIRCLE_Y = 0.001f;
    static constexpr int CIRCLE_SEGMENTS = 32;
    static constexpr int CIRCLE_TUBE_SEGMENTS = 6;
    static constexpr float PUCK_THICKNESS = 0.016f;
    static constexpr float PUCK_Y = 0.008f;
    static constexpr int PUCK_SEGMENTS = 24;
    static constexpr float MALLET_HEIGHT = 0.022f;
    static constexpr float MALLET_Y = 0.011f;
    static constexpr int MALLET_SEGMENTS = 32;
    static constexpr float KNOB_BOTTOM = 0.52f; // radii, as shares of the mallet's
    static constexpr float KNOB_TOP = 0.42f;
    static constexpr float KNOB_HEIGHT = 0.03f;
    static constexpr float KNOB_Y = 0.037f;
    static constexpr int KNOB_SEGMENTS = 24;
    static constexpr double KNOB_DARKEN = 0.25;
    static constexpr double PULSE_DEPTH = 0.85;
    static constexpr double PULSE_STEP = 0.01; // smaller changes of the pulse are ignored
    static constexpr double SUPER_GLOW = 1.6;
    static constexpr double SUPER_GROWTH = 0.35;

    // Indices into ZVSkin::PARTS.
    enum class Part : int { FELT = 0, RAIL = 1, LINE = 2, GOAL = 3, PUCK = 4, MALLET0 = 5, MALLET1 = 6 };

    explicit ZVArena(ZVScene& scene) : _scene(&scene) {}

    // Goal mouth factors of team 0's end and team 1's; set by the controller
    // from the match's goal shrink, read by the next build.
    std::array<double, 2> goal_scale{1.0, 1.0};
    // Multiplies the skin's emission strengths: ZVSkin::EMISSION_SCALE_BLOOM
    // with bloom, EMISSION_SCALE_NO_BLOOM without; set by the controller from
    // the quality, read by the next build.
    double emission_scale = ZVSkin::EMISSION_SCALE_BLOOM;

    // Builds the table: one mallet per side record (at least two; a missing
    // record is made from the tuning), dressed in skin. Pieces left from a
    // larger table are hidden.
    void build_all(const ZVTuning& tuning, std::span<const ZVSide> sides, const ZVSkin& skin);
    void build(const ZVTuning& tuning, const ZVSide* side0, const ZVSide* side1, const ZVSkin& skin);

    // Puts a seat's mallet at the table point (x, y); unknown seats are ignored.
    void place(int seat, double x, double y);
    // Puts the puck at (x, y) and turns it by spin (turns per second) over the frame.
    void place_puck(double x, double y, double spin, double frame_time);
    // The puck's look during a super: toward the goal part's colours while
    // arming (half) and when fired (fully), larger and brighter; hidden for a
    // vanishing super.
    void set_super(bool fired, bool arming, bool hidden);
    // Rails, lines and goals glow brighter with the beat (amount 0..1).
    void set_pulse(double amount);
    // Turns every part's colours in hue, for skins that cycle.
    void set_hue_shift(double degrees);
    // The scene was cleared under the arena: the next build adds its nodes and meshes again.
    void forget_scene();

    // --- what was built (tests and the controller) -----------------------------
    bool built() const { return _built; }
    const ZVSkin& skin() const { return _skin; }
    const ZVTuning& tuning() const { return _tuning; }
    int seat_count() const { return _seats; }
    // Node ids of a part's pieces, mallet knobs included (empty for another name).
    std::vector<int> pieces(std::string_view part) const;
    int felt_node() const { return _felt; }
    // Side rails at -x then +x; end rails of an end (0: +z, 1: -z) at -x then +x.
    std::array<int, 2> side_rail_nodes() const { return _side_rails; }
    std::array<int, 2> end_rail_nodes(int end) const { return _end_rails[end & 1]; }
    int goal_node(int end) const { return _goals[end & 1]; }
    int centre_line_node() const { return _line; }
    int centre_circle_node() const { return _circle; }
    int puck_node() const { return _puck; }
    // The node a seat's mallet moves by (its body and knob hang under it), -1 for an unknown seat.
    int mallet_node(int seat) const;
    int mallet_body_node(int seat) const;
    int knob_node(int seat) const;
    double puck_angle() const { return _puck_angle; }
    // The last pulse applied, -1 after a build.
    double last_pulse() const { return _last_pulse; }

private:
    struct Look {
        ZVColor albedo; // current (hue turned) colours
        ZVColor glow;
        float roughness = 0.55f;
        float metallic = 0.0f;
        float strength = 0.0f; // emission strength as built, 0 without emission
    };
    struct Piece {
        int node = -1;
        Part part = Part::FELT;
        bool knob = false;
    };
    struct Mallet {
        int root = -1;
        int body = -1;
        int knob = -1;
    };

    void _ensure_meshes();
    int _node(int& id, int mesh, int parent = -1);
    void _box(int& id, Part part, ZVVec3 size, ZVVec3 centre);
    void _paint(const Piece& piece);
    void _paint_puck();
    void _paint_all();
    const Look& _look(Part part) const { return _looks[static_cast<size_t>(part)]; }

    ZVScene* _scene;
    ZVTuning _tuning;
    ZVSkin _skin;
    std::vector<ZVSide> _sides;
    bool _built = false;
    int _seats = 0;

    int _box_mesh = -1;
    int _puck_mesh = -1;
    int _mallet_mesh = -1;
    int _knob_mesh = -1;
    int _circle_mesh = -1;

    int _felt = -1;
    std::array<int, 2> _side_rails{-1, -1};
    std::array<std::array<int, 2>, 2> _end_rails{{{-1, -1}, {-1, -1}}};
    std::array<int, 2> _goals{-1, -1};
    int _line = -1;
    int _circle = -1;
    int _puck = -1;
    std::vector<Mallet> _mallets; // every mallet ever built; those past _seats are hidden
    std::vector<Piece> _pieces;   // the pieces shown, for recolouring

    std::array<Look, ZVSkin::PART_COUNT> _looks;
    float _puck_radius = 0.0f;
    double _pulse_factor = 1.0;
    double _last_pulse = -1.0;
    double _super_k = 0.0;
    double _hue_degrees = 0.0; // the last shift asked for, kept over rebuilds
    double _puck_angle = 0.0;
};

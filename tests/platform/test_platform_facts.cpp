/*
 * Checks small platform helpers on plain values, with no window or device needed: spotting
 * software renderers by name, allowing bloom, mapping action names and keys, numbering fingers and
 * bounding a key's label. The finger test is one running sequence in which each expected index
 * depends on the presses and releases before it.
 */
#include <gtest/gtest.h>

#include "platform/zv_input_events.hpp"
#include "platform/zv_platform_facts.hpp"
#include "view/zv_renderer.hpp"

TEST(PlatformFacts, SoftwareRenderersAreRecognised) {
    struct Case {
        const char* renderer;
        bool software;
    };
    // An empty name counts as software. The AMD entry mentions LLVM yet is hardware, so "LLVM"
    // alone must not decide.
    const Case cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Google SwiftShader", true},
        {"ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero)), SwiftShader driver)", true},
        {"Microsoft Basic Render Driver (Software)", true},
        {"", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49)", false},
        {"Apple M1", false},
        {"Adreno (TM) 640", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZVPlatformFacts::is_software_renderer(c.renderer), c.software) << c.renderer;
}

TEST(PlatformFacts, BloomOnlyAtHighQualityOnHardware) {
    ZVPlatformFacts gpu;
    gpu.software_renderer = false;
    ZVPlatformFacts cpu;
    cpu.software_renderer = true;
    EXPECT_TRUE(ZVRenderer::bloom_allowed(ZVQuality::HIGH, gpu));
    EXPECT_FALSE(ZVRenderer::bloom_allowed(ZVQuality::MEDIUM, gpu));
    EXPECT_FALSE(ZVRenderer::bloom_allowed(ZVQuality::LOW, gpu));
    EXPECT_FALSE(ZVRenderer::bloom_allowed(ZVQuality::HIGH, cpu));
}

TEST(InputEvents, NamedActions) {
    // Listed in the order of the enum's values, so the loop index is also the expected action.
    const char* names[] = {"zv_left", "zv_right", "zv_up", "zv_down"};
    for (int i = 0; i < ZVActions::COUNT; ++i) {
        ZVAction a = ZVAction::LEFT;
        ASSERT_TRUE(ZVActions::from_name(names[i], a));
        EXPECT_EQ(static_cast<int>(a), i);
        EXPECT_STREQ(ZVActions::name(a), names[i]);
    }
    // Set to something other than LEFT, so that a failed lookup which overwrote its output would
    // show.
    ZVAction a = ZVAction::DOWN;
    EXPECT_FALSE(ZVActions::from_name("zv_jump", a));
    EXPECT_EQ(a, ZVAction::DOWN);
    EXPECT_STREQ(ZVActions::name(static_cast<ZVAction>(9)), "");
    ASSERT_TRUE(ZVActions::from_key(ZVKey::UP, a));
    EXPECT_EQ(a, ZVAction::UP);
    EXPECT_FALSE(ZVActions::from_key(ZVKey::ESCAPE, a));
}

TEST(InputEvents, FingersTakeTheLowestFreeIndex) {
    ZVFingerSlots slots;
    EXPECT_EQ(slots.press(9001), 0);
    EXPECT_EQ(slots.press(-5), 1);
    EXPECT_EQ(slots.press(9001), 0); // already down
    EXPECT_EQ(slots.press(77), 2);
    EXPECT_EQ(slots.release(-5), 1);
    EXPECT_EQ(slots.find(-5), -1);
    EXPECT_EQ(slots.release(-5), -1);
    EXPECT_EQ(slots.press(123456789012345), 1); // the freed index is reused
    EXPECT_EQ(slots.find(77), 2);
    // Three slots are held here (9001, 77 and the long id), so MAX_FINGERS - 3 more presses fill
    // the rest.
    for (int i = 0; i < ZVFingerSlots::MAX_FINGERS - 3; ++i) EXPECT_GE(slots.press(1000 + i), 0);
    EXPECT_EQ(slots.press(5000), -1); // every slot taken
    slots.clear();
    EXPECT_EQ(slots.press(5000), 0);
}

TEST(InputEvents, KeyLabelIsBoundedText) {
    ZVInputEvent e;
    EXPECT_TRUE(e.label().empty());
    // With the whole array filled, label() has to stop at LABEL_SIZE by itself instead of looking
    // for a zero.
    std::fill(std::begin(e.key_label), std::end(e.key_label), 'x'); // no terminator
    EXPECT_EQ(e.label().size(), static_cast<size_t>(ZVInputEvent::LABEL_SIZE));
}

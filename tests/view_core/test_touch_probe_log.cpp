// The touch probe's lines, counters and marks.
#include <gtest/gtest.h>

#include <string>

#include "view_core/zv_touch_probe_log.hpp"

namespace {

using Kind = ZVTouchProbeLog::Kind;

TEST(TouchProbeLog, EventsBecomeLinesAndCounts) {
    ZVTouchProbeLog log;
    // Positions are printed as whole numbers, rounded and not cut: 10.4 becomes 10 and 20.6
    // becomes 21.
    log.record(Kind::FINGER_DOWN, 0, 10.4, 20.6);
    log.record(Kind::DRAG, 0, 12, 22);
    log.record(Kind::FINGER_UP, 0, 12, 22);
    // The second argument depends on the kind of event: the finger's number, the mouse button or
    // the key code.
    log.record(Kind::MOUSE_DOWN, 1, 300, 200);
    log.record(Kind::MOUSE_UP, 3, 300, 200);
    log.record(Kind::KEY, 97, 0, 0);
    // The counters take presses, drags and keys. A release gets its line but is not counted, so a
    // finger put down and lifted is one finger.
    EXPECT_EQ(log.text(1280, 720, 1.25, false, true), "doigts 1 · souris 1 · glisses 1 · touches 1\n"
                                                      "écran 1280 × 720 · échelle 1.25\n"
                                                      "tactile disponible : NON\n"
                                                      "souris émulée depuis le doigt : oui\n"
                                                      "\n"
                                                      "doigt posé #0  (10, 21)\n"
                                                      "glisse #0  (12, 22)\n"
                                                      "doigt levé #0  (12, 22)\n"
                                                      "souris enfoncé bouton 1  (300, 200)\n"
                                                      "souris relâché bouton 3  (300, 200)\n"
                                                      "touche 97  (0, 0)");
}

TEST(TouchProbeLog, OnlyTheLastLinesAndMarksAreKept) {
    ZVTouchProbeLog log;
    // Even numbers are fingers and odd ones mouse buttons, and x equals the number, so a line or a
    // mark tells which event it came from.
    for (int i = 0; i < 20; ++i) log.record(i % 2 ? Kind::MOUSE_DOWN : Kind::FINGER_DOWN, i, i, 2 * i);
    log.record(Kind::KEY, 32, 0, 0);
    const std::string text = log.text(10, 10, 1.0, true, false);
    EXPECT_EQ(text.find("#11 "), std::string::npos);
    EXPECT_NE(text.find("bouton 13  (13, 26)"), std::string::npos);
    EXPECT_NE(text.find("touche 32"), std::string::npos);
    // Keys leave no mark: the last twelve positioned events, oldest first.
    const auto marks = log.marks();
    // Twenty events have a position, numbered 0 to 19, so the twelve that remain are 8 to 19.
    ASSERT_EQ(marks.size(), 12u);
    EXPECT_DOUBLE_EQ(marks.front().x, 8.0);
    EXPECT_EQ(marks.front().rgb, ZVTouchProbeLog::TOUCH_COLOR);
    // Marks grow and become clearer with their rank from 1 to 12: the radius is 26 + 10 x rank /
    // 12 and the opacity 0.25 + 0.75 x rank / 12. The oldest has rank 1 and the newest rank 12,
    // which gives 36 and 1.
    EXPECT_DOUBLE_EQ(marks.front().ring_radius, 26.0 + 10.0 / 12.0);
    EXPECT_DOUBLE_EQ(marks.front().alpha, 0.25 + 0.75 / 12.0);
    EXPECT_DOUBLE_EQ(marks.back().x, 19.0);
    EXPECT_EQ(marks.back().rgb, ZVTouchProbeLog::MOUSE_COLOR);
    EXPECT_DOUBLE_EQ(marks.back().ring_radius, 36.0);
    EXPECT_DOUBLE_EQ(marks.back().alpha, 1.0);
}

} // namespace

#pragma once
// One seat's wanted mallet centre for one tick, in table coordinates. A position,
// never a velocity: the step clamps it into the seat's area and moves toward it.
struct ZVInput {
    double x = 0.0;
    double y = 0.0;

    static ZVInput make(double px, double py) { return ZVInput{px, py}; }
};

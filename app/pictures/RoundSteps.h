#pragma once
// Round steps for rings and ticks: 1, 2 or 5 times a power of ten, so that
// a reader adds them up at a glance.
#include <string>

namespace pictures {

// The smallest round step, no less than `least`, that covers `most` in at
// most `steps` steps; `most` 0 or less gives `least`.
double RoundStep(double most, int steps, double least);

// A figure as text to two decimals at most: "20", "2.5", "0.25"; no
// trailing zeros.
std::string RoundFigure(double value);

}  // namespace pictures

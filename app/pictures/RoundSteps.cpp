/*
 * Chooses round spacings and writes the figures that label them.
 */
#include "app/pictures/RoundSteps.h"

#include <cmath>
#include <cstdio>

namespace pictures {

double RoundStep(double most, int steps, double least) {
  if (!(most > 0.0)) return least;
  const double rough = most / steps;
  // The search starts at the power of ten at or below the rough step. For most 23 in 5 steps,
  // rough is 4.6 and power 1, and 5 is the first unit to cover 23.
  double power = std::pow(10.0, std::floor(std::log10(rough)));
  for (;; power *= 10.0)
    for (const double unit : {1.0, 2.0, 5.0})
      if (unit * power >= least && unit * power * steps >= most * (1.0 - 1e-9)) return unit * power;
}

std::string RoundFigure(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  std::string figure = text;
  figure.erase(figure.find_last_not_of('0') + 1);
  if (figure.back() == '.') figure.pop_back();
  return figure == "-0" ? "0" : figure;
}

}  // namespace pictures

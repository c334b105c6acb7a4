#pragma once
// The health report's reach (how far the antenna hears, by kind and by
// direction) and its minute lines, as text and as JSON.
#include <string>

#include "app/report/HealthReport.h"
#include "app/report/TextReport.h"

namespace report {

// The report's figures as given, judged: the assessment with the reach's
// notes among its findings, and the radio horizon.
void JudgeFigures(THealthReport& report, health::THealthFigures figures);

// report.figures is set.
void ReachRows(TTextReport& text, const THealthReport& report);
void MinuteRows(TTextReport& text, const THealthReport& report);
std::string ReachJson(const THealthReport& report);
std::string MinutesJson(const health::THealthFigures& figures);

// One mark a value, scaled to the highest: the lowest mark for 0, the
// others for the rest; a space where there is no value. Block characters,
// or ASCII.
std::string Marks(const std::vector<std::optional<double>>& values, bool blockCharacters);

}  // namespace report

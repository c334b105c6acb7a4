/*
 * Lays two pictures into one display list: each gets a frame of half the width, the second shifted
 * right by that half, with a thin line between them that stops 16 units short of both edges.
 */
#include "app/pictures/HealthPictures.h"

#include "app/pictures/ReachPicture.h"
#include "app/pictures/TrafficPicture.h"

namespace pictures {

TDisplayList HealthPictures(const health::THealthFigures& figures, std::optional<double> horizonNm, double width,
                            double height) {
  TDisplayList list;
  list.width = width;
  list.height = height;
  const double half = width / 2;
  DrawReach(list, {0.0, 0.0, half, height}, figures.reach, horizonNm);
  list.items.push_back(TLine{{half, 16}, {half, height - 16}, TStroke{colours::kLightGrey, 1.0}});
  DrawTraffic(list, {half, 0.0, half, height}, figures.minutes, figures.firstMinute,
              figures.listenedMs % health::kMinuteMs != 0);
  return list;
}

}  // namespace pictures

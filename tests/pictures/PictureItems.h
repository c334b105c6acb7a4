#pragma once
// The drawn items of a display list picked out by kind and colour, for the
// pictures' tests.
#include <algorithm>
#include <vector>

#include "app/pictures/DisplayList.h"

namespace pictures::testing {

inline TDisplayList Blank(double width, double height) {
  TDisplayList list;
  list.width = width;
  list.height = height;
  return list;
}

template <typename T, typename Predicate>
std::vector<T> ItemsOf(const TDisplayList& list, Predicate keep) {
  std::vector<T> found;
  for (const TPrimitive& item : list.items)
    if (const T* primitive = std::get_if<T>(&item); primitive && keep(*primitive)) found.push_back(*primitive);
  return found;
}

inline TXY Middle(const TPath& path) {
  TXY sum;
  for (const TXY& at : path.points) sum = {sum.x + at.x, sum.y + at.y};
  return {sum.x / static_cast<double>(path.points.size()), sum.y / static_cast<double>(path.points.size())};
}

}  // namespace pictures::testing

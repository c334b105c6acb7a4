/*
 * Decodes a position in steps: the first six bits give the message type, a table tells where that
 * type keeps its coordinates, and the raw numbers are range-checked before they become degrees. A
 * type missing from the table ends the decoding with nothing.
 */
#include "app/health/AisPosition.h"

#include <cmath>
#include <cstddef>

#include "app/health/SixBitPayload.h"

namespace health {

namespace {

// Where a message type keeps its longitude and latitude, and in what unit.
struct TPositionLayout {
  int type;
  std::size_t longitudeBit, longitudeWidth, latitudeBit, latitudeWidth;
  double unitsPerDegree;
};

// 60 minutes of 10,000 units each; the long-range unit below gives 60 times 10.
constexpr double kTenThousandthMinutes = 600000.0;
constexpr double kTenthMinutes = 600.0;

constexpr TPositionLayout kLayouts[] = {
    {1, 61, 28, 89, 27, kTenThousandthMinutes},   {2, 61, 28, 89, 27, kTenThousandthMinutes},
    {3, 61, 28, 89, 27, kTenThousandthMinutes},   {4, 79, 28, 107, 27, kTenThousandthMinutes},
    {9, 61, 28, 89, 27, kTenThousandthMinutes},   {18, 57, 28, 85, 27, kTenThousandthMinutes},
    {19, 57, 28, 85, 27, kTenThousandthMinutes},  {21, 164, 28, 192, 27, kTenThousandthMinutes},
    {27, 44, 18, 62, 17, kTenthMinutes},
};

const TPositionLayout* LayoutOf(int type) {
  for (const TPositionLayout& layout : kLayouts)
    if (layout.type == type) return &layout;
  return nullptr;
}

}  // namespace

std::optional<TAisPosition> DecodeAisPosition(std::string_view payload, int fillBits) {
  const std::size_t bits = PayloadBitCount(payload, fillBits);
  if (bits < 38) return std::nullopt;
  const TPositionLayout* layout = LayoutOf(static_cast<int>(PayloadBits(payload, 0, 6)));
  // The length is checked before the coordinates are read: a type 1 needs 89 + 27 = 116 bits.
  if (!layout || bits < layout->latitudeBit + layout->latitudeWidth) return std::nullopt;

  TAisPosition position;
  position.type = layout->type;
  position.repeat = static_cast<int>(PayloadBits(payload, 6, 2));
  position.mmsi = PayloadBits(payload, 8, 30);
  position.longRange = layout->type == 27;
  // Whole units compared, so that "not available" (181, 91) is exact.
  const std::int32_t longitude = SignedPayloadBits(payload, layout->longitudeBit, layout->longitudeWidth);
  const std::int32_t latitude = SignedPayloadBits(payload, layout->latitudeBit, layout->latitudeWidth);
  // For type 1, 180 degrees is 108,000,000 units, which fits 32 bits; exactly 180 passes, while
  // 181, at 108,600,000, is refused.
  const auto limit = [&](int degrees) { return static_cast<std::int32_t>(degrees * layout->unitsPerDegree); };
  if (std::abs(longitude) > limit(180) || std::abs(latitude) > limit(90)) return std::nullopt;
  position.longitude = longitude / layout->unitsPerDegree;
  position.latitude = latitude / layout->unitsPerDegree;
  return position;
}

}  // namespace health

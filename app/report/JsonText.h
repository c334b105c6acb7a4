#pragma once
// A text as a JSON string literal, quotes included.
#include <string>
#include <string_view>

namespace report {

std::string JsonString(std::string_view text);

}  // namespace report

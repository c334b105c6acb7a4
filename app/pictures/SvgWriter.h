#pragma once
// A display list as an SVG document: what a browser, an image viewer or a
// converter shows as the window would paint it.
#include <string>

#include "app/pictures/DisplayList.h"

namespace pictures {

std::string SvgDocument(const TDisplayList& list);

// text with &, <, >, " and ' written as XML entities.
std::string XmlEscaped(const std::string& text);

}  // namespace pictures

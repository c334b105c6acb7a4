// The SVG writer: text is XML-escaped, so that a name with & or < never
// breaks the document.
#include "app/pictures/SvgWriter.h"

#include <gtest/gtest.h>

#include "tests/pictures/PictureItems.h"

namespace pictures {
namespace {

TEST(SvgWriter, TextIsEscapedForXml) {
  TDisplayList list = testing::Blank(100, 50);
  TText text;
  text.text = "a <b> & \"c\" 'd'";
  list.items.push_back(text);
  const std::string svg = SvgDocument(list);
  EXPECT_NE(svg.find(">a &lt;b&gt; &amp; &quot;c&quot; &apos;d&apos;</text>"), std::string::npos) << svg;
}

}  // namespace
}  // namespace pictures

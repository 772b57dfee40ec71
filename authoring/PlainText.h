#pragma once
// The plain form of card texts: a few marks in ordinary text, turned into the RTF document the
// player shows. One paragraph per run of lines (a blank line ends a paragraph), and:
//   # Heading          a centred heading        ## Subheading   a centred subheading
//   - item             a bullet item            > note          a small grey note
//   *bold*  _italic_   inside any paragraph     \* \_ \\        the marks themselves
#include <string>
#include <string_view>

namespace qm::authoring {

std::string plainTextToRtf(std::string_view text);

}  // namespace qm::authoring

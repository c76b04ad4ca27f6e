#pragma once

#include <string>

namespace tavol {

class CTavolDoc;

// The composition as one JSON object, for scripts: paper, paper colour (red, green, blue, each
// 0 to 255), objects with their geometry, crop,
// rotation, quarter turns, picture size as loaded and resolution on paper ("ppi", null when not
// known), and the stacking order, of the first page
// as "objects" and "z_order", and of every page in order under "pages" (each with its "objects"
// and "z_order"). Doubles are written in the shortest form that reads back exactly.
std::string compositionJson(const CTavolDoc& doc);

} // namespace tavol

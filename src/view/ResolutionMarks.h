#pragma once

// What the page view tells of a picture's resolution on paper: the tooltip over a picture and
// the warning mark in the corner of each picture that prints below the threshold. Screen only:
// nothing here may ever be drawn by output, printing or the page thumbnails, and nothing here
// changes a picture.

#include "model/Geometry.h"
#include "platform/Rect.h"

#include <QString>

class QPainter;

namespace tavol {

class CDrawableImage;
class Page;

// The tooltip of a picture on the page: its file's name, its size in true pixels (after its
// quarter turns, and its crop's when cropped) and its resolution where it is printed
// ("%d ppi"), each on a line; the lines that are not known (a picture whose size nobody read
// yet) are left out.
QString pictureToolTip(const CDrawableImage& image);

// The warning mark of a picture whose rectangle lies on the surface at screenRect (any corner
// order), unturned: a square in its top-right corner, inset a little, never larger than a
// third of the picture's shorter side (nothing for a picture too small to carry one).
IntRect softMarkRect(const IntRect& screenRect);

// Draws the mark of every picture of page that prints below threshold (0: none), in its place
// under the page mapping (pageRect, pageRegion) and turned with its picture. A yellow triangle
// with "!" in it.
void drawSoftMarks(QPainter& painter, const Page& page, const IntRect& pageRect, const PageRect& pageRegion,
                   int threshold);

} // namespace tavol

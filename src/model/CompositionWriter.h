#pragma once

#include <string>

namespace tavol {

class CDrawableImage;
class CTavolDoc;

// Writes a composition as a .tavol file: CR LF line ends, numbers in C's %g form with
// precision 6 whatever the locale, an 8th record field with the quarter turns when there are
// any, and a paper colour other than white on two lines after the stacking order ("background",
// then R;G;B), then for cropped pictures whose size is known the size their files store
// ("picture sizes", then index;width;height; older readers stop before it), so that a copy of
// another size found later gets its crop in proportion. The file is written beside its target under a temporary name and replaces the target
// only once every byte is on disk, so a failure never leaves a half-written composition.
//
// A picture in the folder of the file being written or below it is named relative to that folder,
// so that the folder can move with its photos. A path that was relative stays relative, to the
// folder of the file being written, so that a Save As elsewhere names the same pictures; absolute
// when no relative path reaches the picture (another file system). Other absolute paths are
// written as they are. A missing picture's record is written back as it was read while the
// placeholder stands as the record put it.
class CompositionWriter {
public:
    // The whole file as text, for a file in folder (an absolute path). With absolutePaths every
    // picture is named by the absolute path it is read from, so the text means the same pictures
    // wherever it is read (a copy of the composition made for output). onlyPage (an index) writes
    // that page alone, as a one-page composition of the same paper: what output of one page reads.
    static std::string text(const CTavolDoc& doc, const std::string& folder, bool absolutePaths = false,
                            int onlyPage = -1);
    // How a file in folder names the image's picture.
    static std::string pathFor(const CDrawableImage& image, const std::string& folder);
    // A picture path the format cannot hold ("|", CR or LF in it) or an empty one.
    static bool storablePath(const std::string& path);
    // False with error set when the file could not be written; the old file is then intact.
    static bool write(const CTavolDoc& doc, const std::string& path, std::string& error);
};

} // namespace tavol

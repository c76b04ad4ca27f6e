#pragma once

#include "model/DrawableObject.h"

#include <FreeImagePlus.h>
#include <string>

namespace tavol {

// A picture read from a file, placed on the page. Owns four 32-bit FreeImage bitmaps: the
// picture as loaded, the cropped part at full resolution, and a copy of each whose longer side
// is at most 550 pixels, which rotated pictures draw from on screen.
//
// m_crop_rect is in the current picture's pixels (after any quarter turns), left, top, right,
// bottom with right and bottom outside. It keeps its last value when the crop is cleared.
class CDrawableImage : public CDrawableObject {
public:
    static constexpr int kDisplaySize = 550;

    CDrawableImage() = default;
    CDrawableImage(const CDrawableImage& other);

    std::string GetType() const override { return "image"; }
    void Draw(Surface& surface) override;
    void InitPosition() override;
    void ResizeWithScreenCoordinate(int handle, double dx, double dy) override;

    // Reads the picture at path as its file stores it (an orientation tag is not applied: a
    // record of a composition names the picture as stored and carries its own quarter turns),
    // 32 bits per pixel, with its display copy. A relative path is looked for in relativeTo (the
    // folder of the composition naming it) when one is given, else in the working folder.
    // m_file_name keeps path as given, also when loading fails.
    // With coverWidth or coverHeight above 0, a JPEG may be decoded smaller than its file, just
    // large enough to cover that size as stored (see PictureLoader::load): for a render that
    // needs no more, never for editing.
    bool LoadImageFile(const std::string& path, const std::string& relativeTo = {}, int coverWidth = 0,
                       int coverHeight = 0);
    // A picture newly added to a composition: read as stored, then turned upright by the quarter
    // turns its orientation tag asks for. The object keeps them as its own quarter turns, so the
    // composition file records them and reading it back shows the same.
    bool LoadImageFileUpright(const std::string& path);
    // An object made for one render at full resolution (the command line) makes no display
    // copies, keeps its pictures as decoded until ResampleShownPicture, and draws turned pictures
    // from the full ones. Set before loading.
    void setForOneRender(bool oneRender) { m_one_render = oneRender; }

    // For a document opened for one render: the picture this object draws (the crop while
    // cropped) is resampled once, with an averaging filter, to exactly width x height, the size
    // it will be drawn at, so that the render only copies it. Not for editing afterwards.
    void ResampleShownPicture(int width, int height);

    // After LoadImageFile failed: what the picture library said about the file, empty if nothing.
    const std::string& loadFailure() const { return m_load_failure; }

    // Frees every picture the object holds (an object of a one-render document once drawn).
    void ReleasePictures();

    // Where LoadImageFile reads path from: a relative path beside relativeTo when one is given.
    static std::string locate(const std::string& path, const std::string& relativeTo);
    // The folder a relative m_file_name was found in (the folder of the composition it was read
    // from, or the working folder of the one who added it); empty while m_file_name is absolute.
    const std::string& relativeTo() const { return m_relative_to; }
    // The picture is named by path from now on, relative to relativeTo when path is relative.
    void Rename(const std::string& path, const std::string& relativeTo);
    void SetCrop(int left, int top, int right, int bottom);
    void OriginalRatio();
    // A quarter turn counter-clockwise. The rectangle keeps its top-left corner and swaps width
    // and height; a crop turns with the picture, so the object shows the same part of it.
    void Rotate90();

    const fipImage& image() const { return m_image; }
    const fipImage& croppedImage() const { return m_cropped_image; }
    const fipImage& displayImage() const { return m_display_image; }
    const fipImage& displayCroppedImage() const { return m_display_cropped_image; }
    // What the object shows, at full resolution: the crop while cropped, else the picture.
    const fipImage& shownImage() const { return m_cropped ? m_cropped_image : m_image; }
    // The picture a rotated object draws: full resolution or display copy, cropped or not.
    const fipImage& rotatedSource() const;

    // Quarter turns made since the picture was read from its file, 0 to 3.
    int quarterTurns() const { return m_quarter_turns; }
    // Turns the picture as read by n quarter turns, leaving the rectangle alone (the composition
    // file stores the rectangle as it was after the turns).
    void ApplyQuarterTurns(int n);

    std::string m_file_name;
    bool m_cropped = false;
    IntRect m_crop_rect;

private:
    bool Load(const std::string& path, const std::string& relativeTo, int coverWidth, int coverHeight,
              bool upright);
    void TurnPictures(int n);

    fipImage m_image;
    fipImage m_cropped_image;
    fipImage m_display_image;
    fipImage m_display_cropped_image;
    int m_quarter_turns = 0;
    bool m_one_render = false;
    std::string m_relative_to;
    std::string m_load_failure;
};

// A copy of the whole picture whose longer side is at most 550 pixels (bilinear).
// A failed rescale leaves the copy at full size.
void makeDisplayCopy(fipImage& copy, const fipImage& source);

} // namespace tavol

#pragma once

// The pixels a picture object holds and what is known of the picture they were made from: its
// true size, the quarter turns made since its file, and four FreeImage bitmaps (a copy of the
// picture, whole or decoded smaller for the size it is shown at, its cropped part, and a display
// copy of each, whose longer side is at most kDisplaySize pixels). Never holds geometry: where the
// picture is placed and what its crop is belong to the object, which hands the crop in; every
// number it is given or tells is in the picture's true pixels, whatever size its copy is.

#include "model/UnsharpMask.h"
#include "platform/Rect.h"

#include <FreeImagePlus.h>
#include <functional>
#include <memory>
#include <string>

namespace tavol {

class ColourConversion;

// Owned by one CDrawableImage, used on the thread that owns the object (the user-interface thread,
// or a decoding thread of a render while the object is handed to it). Copies are independent
// clones.
class HeldPicture {
public:
    // The size to decode a picture at, chosen from its size as stored: 0 x 0 for the whole
    // picture. Called on the decoding thread.
    using CoverChoice = std::function<void(int storedWidth, int storedHeight, int& coverWidth, int& coverHeight)>;

    // Reads the picture at location as its file stores it, at the size cover chooses; upright:
    // turned by the quarter turns its orientation tag asks for, kept as this picture's own;
    // reduceAnyFormat: a format libjpeg cannot shrink is reduced once read. Drops what was held
    // before. False, with loadFailure() telling why, when it cannot be read.
    bool load(const std::string& location, const CoverChoice& cover, bool upright, bool reduceAnyFormat);
    // After load() failed: what the picture library said about the file, empty if nothing.
    const std::string& loadFailure() const { return m_load_failure; }

    // A picture made for one render makes no display copies, keeps its pixels as decoded until
    // resampleShown, converts their colours only in convertShownColours, and drops the whole
    // picture once cut. Set before loading.
    void setOneRender(bool oneRender) { m_one_render = oneRender; }
    bool oneRender() const { return m_one_render; }

    // The true size before any pixel is had: the picture as stored, before the quarter turns.
    void setStoredSize(int width, int height);
    // Nothing held and no true size; the quarter turns are set as given (a picture that could
    // not be read keeps the turns its record gave).
    void forget(int quarterTurns);
    // Frees every bitmap; sizes and turns stay.
    void release();

    // A copy decoded elsewhere (decodeCopy) with its display copy, both turned by quarterTurns
    // from the file's orientation. Taken when nothing is held yet or a smaller copy of a picture
    // of the same true size: turned on to this picture's quarter turns, cut by crop while cropped.
    // Without a display copy the one held stays when the copy held was large enough to make it.
    // False when it was not taken.
    bool adopt(fipImage& copy, fipImage& display, int quarterTurns, int storedWidth, int storedHeight, bool cropped,
               const IntRect& crop);
    // Cuts the cropped copies for crop (true pixels after the turns, corners in any order), and
    // the cropped display copy unless told not to. A crop that does not lie on the picture, or
    // that the library refuses, cuts the whole picture.
    void cut(const IntRect& crop, bool display = true);
    // Whether the cropped copy is there to be shown.
    bool isCut() const { return m_cropped_image.isValid(); }
    // Turns every bitmap held by n quarter turns counter-clockwise (the cropped ones only when
    // withCrop: a cut made for another turn is made again when needed), swapping the true size
    // when n is odd.
    void turn(int n, bool withCrop);

    // crop normalised, when it lies on the picture and is not empty.
    bool cropOnPicture(const IntRect& crop, IntRect& normalised) const;
    // The same on a picture of width x height true pixels (one whose pixels are not held).
    static bool cropOnPicture(const IntRect& crop, int width, int height, IntRect& normalised);

    // For an object drawn at width x height device pixels, showing crop when cropped: the size to
    // decode the picture at, as stored, so that what it shows has that many pixels and a quarter
    // more. False when the copy held has enough (or for a render's picture).
    bool wantsSharperCopy(bool cropped, const IntRect& crop, double width, double height, int& coverWidth,
                          int& coverHeight) const;

    // For a render: what is shown (the cropped copy while cropped) resampled once to exactly
    // width x height, then converted into sRGB once (nothing for a picture in sRGB already), and
    // from sRGB by then when given (a printer's profile).
    void resampleShown(bool cropped, int width, int height);
    void convertShownColours(bool cropped, const ColourConversion* then = nullptr);
    // For a render, once resampled and converted: what is shown sharpened for paper, where
    // pixelsPerMm of its pixels cover a millimetre of the paper.
    void sharpenShown(bool cropped, const UnsharpMask& mask, double pixelsPerMm);

    int trueWidth() const { return m_true_width; }
    int trueHeight() const { return m_true_height; }
    int quarterTurns() const { return m_quarter_turns; }
    bool hasPicture() const { return m_image.isValid(); }
    // Whether the copy held has fewer pixels than the picture.
    bool reduced() const;

    const fipImage& image() const { return m_image; }
    const fipImage& croppedImage() const { return m_cropped_image; }
    const fipImage& displayImage() const { return m_display_image; }
    const fipImage& displayCroppedImage() const { return m_display_cropped_image; }
    const fipImage& shown(bool cropped) const { return cropped ? m_cropped_image : m_image; }

private:
    fipImage m_image;
    fipImage m_cropped_image;
    fipImage m_display_image;
    fipImage m_display_cropped_image;
    int m_quarter_turns = 0;
    int m_true_width = 0, m_true_height = 0;
    bool m_one_render = false;
    // A render's conversion into sRGB, not made yet (see convertShownColours).
    std::shared_ptr<const ColourConversion> m_colour_later;
    std::string m_load_failure;
};

} // namespace tavol

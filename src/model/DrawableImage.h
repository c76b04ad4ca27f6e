#pragma once

#include "model/DrawableObject.h"
#include "model/HeldPicture.h"
#include "model/PictureDecoding.h"

#include <FreeImagePlus.h>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace tavol {

// A picture read from a file, placed on the page: its geometry (place, crop, rotation), its
// state for the undo history, and how it draws. Its pixels, true size and quarter turns are held
// by a HeldPicture: the whole picture or a copy decoded smaller for the size it is shown at (the
// desktop never needs more pixels than the screen shows). While its picture is still being
// decoded an object holds no pixels at all and draws as a grey placeholder; everything else about
// it (place, crop, turns) works already. User-interface thread, or the decoding thread a render
// hands it to.
//
// Geometry never sees the copy's pixels: m_crop_rect is in the picture's true pixels after any
// quarter turns, left, top, right, bottom with right and bottom outside, and the ratio an object
// keeps is that of its true picture or crop. m_crop_rect keeps its last value when the crop is
// cleared.
class CDrawableImage : public CDrawableObject {
public:
    static constexpr int kDisplaySize = tavol::kDisplaySize;

    CDrawableImage();
    CDrawableImage(const CDrawableImage& other);

    // A number no other object of this run has, copies included: what background decodes name
    // the object they are for by, as indices change when objects are deleted.
    uint64_t serial() const { return m_serial; }

    std::string GetType() const override { return "image"; }
    void Draw(Surface& surface) override;
    // The caption alone (m_caption_text), where Draw puts it.
    void DrawCaption(Surface& surface);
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
    // The size to decode a picture at, chosen from its size as stored (see PictureLoader::
    // CoverChoice): 0 x 0 for the whole picture. Called on the decoding thread.
    using CoverChoice = HeldPicture::CoverChoice;
    // A picture newly added to a composition: read as stored, then turned upright by the quarter
    // turns its orientation tag asks for. The object keeps them as its own quarter turns, so the
    // composition file records them and reading it back shows the same. cover, when given, picks
    // the size of the copy held (any format: those libjpeg cannot shrink are reduced once read).
    bool LoadImageFileUpright(const std::string& path, const CoverChoice& cover = {});

    // A copy of the picture decoded elsewhere (decodeCopy) with its display copy, both turned by
    // quarterTurns quarter turns from the file's orientation. Taken when the object holds nothing
    // yet or a smaller copy of a picture of the same true size: turned on to the object's quarter
    // turns (a turn the user made meanwhile), cropped by its crop. Without a display copy the one
    // held stays when the copy held was large enough to make it. False when it was not taken.
    bool adoptCopy(fipImage& copy, fipImage& display, int quarterTurns, int storedWidth, int storedHeight);
    // The true size before any pixel is had (the header read when a composition is opened):
    // the picture as stored, before the object's quarter turns.
    void setStoredSize(int width, int height) { m_held.setStoredSize(width, height); }
    // An object made for one render at full resolution (the command line) makes no display
    // copies, keeps its pictures as decoded until ResampleShownPicture, converts their colours
    // only in ConvertShownColours, and draws turned pictures from the full ones. Set before
    // loading.
    void setForOneRender(bool oneRender) { m_held.setOneRender(oneRender); }

    // For a document opened for one render: the picture this object draws (the crop while
    // cropped) is resampled once, through the Catmull-Rom cubic (resampleTo), to exactly width x
    // height, the size it will be drawn at, so that the render only copies it. Not for editing
    // afterwards.
    void ResampleShownPicture(int width, int height);
    // For a document opened for one render: converts the picture this object draws into sRGB, once,
    // at the size it is drawn from (after ResampleShownPicture): no pixel the page does not show is
    // converted. Nothing for a picture in sRGB already. Then from sRGB by printColours when given
    // (a printer's profile). Call once its crop and size are final.
    void ConvertShownColours(const ColourConversion* printColours = nullptr);
    // For a document opened for one render, once its colours are converted: the picture this
    // object draws sharpened for paper by mask, its radius taken on the paper the object covers
    // (the mean of its pixels per millimetre across and down, whatever size it was held at).
    void SharpenShownPicture(const UnsharpMask& mask);

    // After LoadImageFile failed: what the picture library said about the file, empty if nothing.
    const std::string& loadFailure() const { return m_held.loadFailure(); }

    // A picture whose file could not be read when its composition was opened: the object keeps
    // its record (name, place, crop, angle, quarter turns) as the file gave it, holds no pixels
    // and no true size, and draws as a placeholder naming the file. reason: why, may be empty.
    void setMissing(int quarterTurns, const std::string& reason);
    bool isMissing() const { return m_missing; }
    const std::string& missingReason() const { return m_missing_reason; }
    // What the record of a missing picture said after its path, exactly as the file wrote it: the
    // writer gives it back unchanged while the placeholder stands as the record put it, so that a
    // save loses no digit of numbers this program never used. Null once it was moved, cropped or
    // turned (then its numbers are written as any object's).
    void keepRecordText(std::string text);
    const std::string* recordText() const;
    // A missing picture's size as its file stored it when the picture was last read (the
    // composition file carries it for cropped pictures), 0 x 0 when not known: the size its crop
    // numbers were made on.
    void setFormerSize(int storedWidth, int storedHeight);
    int formerWidth() const { return m_former_width; }
    int formerHeight() const { return m_former_height; }
    // The object that stands for this missing picture once found at path (relative to
    // relativeTo when relative), whose file stores a picture of storedWidth x storedHeight:
    // place, angle and quarter turns kept; the crop kept in proportion to the picture's former
    // size when that is known and differs (a smaller or larger copy shows the same part), else
    // kept in its pixels as it was. The copy holds no pixels yet.
    std::unique_ptr<CDrawableImage> relinked(const std::string& path, const std::string& relativeTo, int storedWidth,
                                             int storedHeight) const;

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
    void Rotate90() override;

    // Everything the user sets on an object, without its pixels: what an undo step keeps of it.
    using State = ObjectState;
    State state() const override
    {
        State s;
        s.position = m_position;
        s.cropped = m_cropped;
        s.crop = m_crop_rect;
        s.rotated = m_rotated;
        s.angle = m_angle;
        s.quarterTurns = quarterTurns();
        s.caption = m_caption;
        return s;
    }
    // Puts the object back in a state it had: the pictures turned by the quarter turns that
    // differ, the crop made again only when its rectangle differs.
    void restore(const State& state) override;
    std::unique_ptr<CDrawableObject> clone() const override { return std::make_unique<CDrawableImage>(*this); }
    // The picture's rectangle and its caption's box beside it.
    PageRect drawnExtent() const override;

    // The picture's true size after the object's quarter turns.
    int trueWidth() const { return m_held.trueWidth(); }
    int trueHeight() const { return m_held.trueHeight(); }
    // The true size of what the object shows: its crop while cropped by a rectangle that lies on
    // the picture, else the whole picture.
    void shownTrueSize(double& width, double& height) const;
    // Whether pixels are held (false while the picture is being decoded or could not be).
    bool hasPicture() const { return m_held.hasPicture(); }
    // Whether the copy held has fewer pixels than the picture.
    bool reduced() const { return m_held.reduced(); }
    // For an object drawn at width x height device pixels: the size to decode the picture at, as
    // stored, so that what it shows has that many pixels and a quarter more (the next steps of a
    // zoom need no other). False when the copy held has enough.
    bool wantsSharperCopy(double width, double height, int& coverWidth, int& coverHeight) const;
    // Where the picture's file is read from.
    std::string location() const { return locate(m_file_name, m_relative_to); }

    const HeldPicture& held() const { return m_held; }
    const fipImage& image() const { return m_held.image(); }
    const fipImage& croppedImage() const { return m_held.croppedImage(); }
    const fipImage& displayImage() const { return m_held.displayImage(); }
    const fipImage& displayCroppedImage() const { return m_held.displayCroppedImage(); }
    // What the object shows, at full resolution: the crop while cropped, else the picture.
    const fipImage& shownImage() const { return m_held.shown(m_cropped); }
    // The picture a rotated object draws: full resolution or display copy, cropped or not.
    const fipImage& rotatedSource() const;

    // Quarter turns made since the picture was read from its file, 0 to 3.
    int quarterTurns() const { return m_held.quarterTurns(); }
    // Turns the picture as read by n quarter turns, leaving the rectangle alone (the composition
    // file stores the rectangle as it was after the turns).
    void ApplyQuarterTurns(int n);

    std::string m_file_name;
    bool m_cropped = false;
    IntRect m_crop_rect;
    // The picture's caption, and its words with the fields filled (the document fills them from
    // the picture's file and the page it lies on; drawing only shows them).
    Caption m_caption;
    std::string m_caption_text;

private:
    bool Load(const std::string& path, const std::string& relativeTo, const CoverChoice& cover, bool upright,
              bool reduceAnyFormat);
    // Turns the pictures and, while cropped, the crop rectangle with them.
    void TurnPictures(int n);
    void drawMissing(Surface& surface) const;

    HeldPicture m_held;
    uint64_t m_serial = 0;
    std::string m_relative_to;
    bool m_missing = false;
    std::string m_missing_reason;
    std::string m_record_text;
    State m_record_state;
    int m_former_width = 0, m_former_height = 0;
};

} // namespace tavol

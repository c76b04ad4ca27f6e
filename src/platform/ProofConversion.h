#pragma once

// The soft proof of the screen: sRGB pixels as drawn, taken through a printer's profile and back
// to the screen's sRGB, so the page looks as that printer and paper will print it, with the
// colours the printer cannot reach marked if asked. It only ever converts pixels of the screen
// it is handed; it must never touch a picture or anything that goes to output.

#include <QRect>
#include <QRgb>
#include <memory>
#include <string>

class QImage;

namespace tavol {

// One proofing transform of Little CMS for a profile and its settings, sampled once into a table
// that pixels are interpolated in (what the gamut check marks among them too). Immutable once
// made: converting only reads the table, so it may be shared and used from any thread at once.
class ProofConversion {
public:
    // How the page's colours are brought into the printer's gamut (as output does).
    enum class Intent { Perceptual, RelativeColorimetric };

    struct Setup {
        Intent intent = Intent::RelativeColorimetric;
        bool blackPointCompensation = true;
        // The paper's white and the printer's black shown as they are, absolute colorimetric from
        // the printer to the screen; otherwise the printer's colours reach the screen by the
        // intent above, the paper's white shown as the screen's white.
        bool simulatePaper = true;
        // Colours the printer cannot reach are shown in kGamutWarning instead.
        bool gamutWarning = false;
    };

    // Magenta: no colour of a page of photographs is mistaken for it, and no printer's paper
    // turns it into a colour the page could show.
    static constexpr QRgb kGamutWarning = 0xffff00ff;

    // Larger files than this are no printer's profile (the largest, with fine tables for
    // several intents, take a few megabytes).
    static constexpr long long kMaxProfileBytes = 32ll << 20;

    ~ProofConversion();
    ProofConversion(const ProofConversion&) = delete;
    ProofConversion& operator=(const ProofConversion&) = delete;

    // From the bytes of an ICC profile. Null, with problem set to why, when they are no profile,
    // or one no page can be printed through.
    static std::shared_ptr<const ProofConversion> make(const std::string& icc, const Setup& setup,
                                                       std::string& problem);
    // The same from a file, read only when it is a regular file of at most kMaxProfileBytes.
    static std::shared_ptr<const ProofConversion> fromFile(const std::string& path, const Setup& setup,
                                                           std::string& problem);

    const Setup& setup() const { return m_setup; }

    // Proofs the pixels of area (device pixels, clipped to the image) in place. The image must be
    // of 32 bits a pixel (RGB32 or ARGB32); others are left as they are. Their fourth byte stays.
    void apply(QImage& image, const QRect& area) const;
    // The same for the whole image.
    void apply(QImage& image) const;

private:
    struct Transform;
    ProofConversion(std::unique_ptr<Transform> transform, const Setup& setup);

    std::unique_ptr<Transform> m_transform;
    Setup m_setup;
};

} // namespace tavol

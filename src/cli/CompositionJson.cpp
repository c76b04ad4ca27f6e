#include "cli/CompositionJson.h"

#include "model/DrawableImage.h"
#include "model/DrawableText.h"
#include "model/NumberText.h"
#include "model/PrintResolution.h"
#include "model/TavolDoc.h"

#include <cstdio>

namespace tavol {

namespace {

// The length of the well-formed UTF-8 sequence at text[i] (RFC 3629: no overlong forms, no
// surrogates, nothing above U+10FFFF), 0 when the byte there starts none.
size_t utf8Length(const std::string& text, size_t i)
{
    const auto byte = [&](size_t k) { return k < text.size() ? (unsigned char)text[k] : 0u; };
    const unsigned c = byte(i);
    const auto follows = [&](size_t k, unsigned low = 0x80, unsigned high = 0xBF) {
        return byte(k) >= low && byte(k) <= high;
    };
    if (c < 0x80)
        return 1;
    if (c >= 0xC2 && c <= 0xDF)
        return follows(i + 1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        const unsigned low = c == 0xE0 ? 0xA0 : 0x80, high = c == 0xED ? 0x9F : 0xBF;
        return follows(i + 1, low, high) && follows(i + 2) ? 3 : 0;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        const unsigned low = c == 0xF0 ? 0x90 : 0x80, high = c == 0xF4 ? 0x8F : 0xBF;
        return follows(i + 1, low, high) && follows(i + 2) && follows(i + 3) ? 4 : 0;
    }
    return 0;
}

// A JSON string of text. File names are bytes and need not be UTF-8: a byte that is not part of
// well-formed UTF-8 is written as the escape of the lone surrogate U+DC00 + byte ("\udcff" for
// 0xFF), the convention of Python's surrogateescape, so that the bytes can be had back exactly
// (os.fsencode(json.loads(...)) in Python) and the text stays valid JSON.
std::string quoted(const std::string& text)
{
    std::string out = "\"";
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = (unsigned char)text[i];
        const size_t length = utf8Length(text, i);
        char escaped[8];
        if (length == 0) {
            std::snprintf(escaped, sizeof escaped, "\\udc%02x", c);
            out += escaped;
            ++i;
            continue;
        }
        if (length > 1) {
            out.append(text, i, length);
            i += length;
            continue;
        }
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out += escaped;
            } else {
                out += char(c);
            }
        }
        ++i;
    }
    return out + "\"";
}

std::string number(double v)
{
    return shortestDouble(v);
}

std::string boolean(bool v)
{
    return v ? "true" : "false";
}

std::string colourJson(COLORREF colour)
{
    return "{\"red\":" + std::to_string(GetRValue(colour)) + ",\"green\":" + std::to_string(GetGValue(colour)) +
           ",\"blue\":" + std::to_string(GetBValue(colour)) + "}";
}

std::string styleJson(const TextStyle& style)
{
    return "{\"family\":" + quoted(style.family) + ",\"size\":" + number(style.size) +
           ",\"colour\":" + colourJson(style.colour) + ",\"bold\":" + boolean(style.bold) +
           ",\"italic\":" + boolean(style.italic) + ",\"align\":" + quoted(alignName(style.align)) +
           ",\"paper_behind\":" + boolean(style.paperBehind) + "}";
}

std::string positionJson(const PageRect& p)
{
    return "{\"top\":" + number(p.top) + ",\"bottom\":" + number(p.bottom) + ",\"left\":" + number(p.left) +
           ",\"right\":" + number(p.right) + "}";
}

std::string lineJson(const HeaderFooter& line)
{
    return "{\"left\":" + quoted(line.left) + ",\"centre\":" + quoted(line.centre) + ",\"right\":" +
           quoted(line.right) + ",\"style\":" + styleJson(line.style) + "}";
}

// The words a header or footer shows on page index: left, centre and right.
std::string lineWordsJson(const CTavolDoc& doc, const HeaderFooter& line, int index)
{
    std::string out = "[";
    for (int part = 0; part < 3; ++part)
        out += (part ? "," : "") + quoted(doc.wordsFor(line.part(part), index, nullptr));
    return out + "]";
}

// "objects":[...],"z_order":[...] of page index, and the words its header and footer show.
std::string pageJson(const CTavolDoc& doc, int index)
{
    const Page& page = doc.pageAt(index);
    std::string out = "\"objects\":[";
    for (int i = 0; i < page.getObjectCount(); ++i) {
        const CDrawableObject& object = *page.objectAt(i);
        if (i > 0)
            out += ",";
        out += "{\"type\":" + quoted(object.GetType());
        const PageRect& p = object.m_position;
        if (const auto* text = dynamic_cast<const CDrawableText*>(&object)) {
            out += ",\"words\":" + quoted(text->m_text) + ",\"style\":" + styleJson(text->m_style);
            out += ",\"position\":" + positionJson(p);
            out += ",\"rotated\":" + boolean(text->m_rotated) + ",\"angle\":" + number(text->m_angle);
            out += ",\"quarter_turns\":" + std::to_string(text->m_quarter_turns);
        }
        if (object.GetType() == "image") {
            const auto& image = static_cast<const CDrawableImage&>(object);
            out += ",\"file\":" + quoted(image.m_file_name);
            out += ",\"position\":" + positionJson(p);
            const IntRect& c = image.m_crop_rect;
            out += ",\"cropped\":" + boolean(image.m_cropped);
            out += ",\"crop\":{\"left\":" + std::to_string(c.left) + ",\"top\":" + std::to_string(c.top) +
                   ",\"right\":" + std::to_string(c.right) + ",\"bottom\":" + std::to_string(c.bottom) + "}";
            out += ",\"rotated\":" + boolean(image.m_rotated) + ",\"angle\":" + number(image.m_angle);
            out += ",\"quarter_turns\":" + std::to_string(image.quarterTurns());
            out += ",\"picture\":{\"width\":" + std::to_string(image.trueWidth()) +
                   ",\"height\":" + std::to_string(image.trueHeight()) + "}";
            // Pixels of what it shows per inch of paper, the lower of across and down; null while
            // the picture's size is not known.
            const std::optional<PrintResolution> resolution = printResolution(image);
            out += ",\"ppi\":" + (resolution ? std::to_string(resolution->ppi) : std::string("null"));
            // The picture's file could not be read: its record is all there is.
            if (image.isMissing())
                out += ",\"missing\":true,\"reason\":" + quoted(image.missingReason());
            if (image.m_caption.present())
                out += ",\"caption\":{\"template\":" + quoted(image.m_caption.templ) +
                       ",\"words\":" + quoted(doc.captionWords(image, index)) +
                       ",\"place\":" + quoted(placeName(image.m_caption.place)) +
                       ",\"style\":" + styleJson(image.m_caption.style) + "}";
        }
        out += "}";
    }
    out += "],\"z_order\":[";
    const auto& z = page.getZOrder();
    for (size_t i = 0; i < z.size(); ++i)
        out += (i ? "," : "") + std::to_string(z[i]);
    return out + "],\"header_words\":" + lineWordsJson(doc, doc.header(), index) +
           ",\"footer_words\":" + lineWordsJson(doc, doc.footer(), index);
}

} // namespace

std::string compositionJson(const CTavolDoc& doc)
{
    const COLORREF background = doc.getBackgroundColor();
    // The first page's objects stay where a script of one-page compositions reads them; every
    // page, the first included, follows in order under "pages".
    std::string out = "{\"paper\":{\"width\":" + number(doc.getPaperWidth()) +
                      ",\"height\":" + number(doc.getPaperHeight()) + "},\"background\":" + colourJson(background) +
                      ",\"header\":" + lineJson(doc.header()) + ",\"footer\":" + lineJson(doc.footer()) + "," +
                      pageJson(doc, 0) + ",\"pages\":[";
    for (int p = 0; p < doc.pageCount(); ++p)
        out += (p ? ",{" : "{") + pageJson(doc, p) + "}";
    return out + "]}";
}

} // namespace tavol

#include "cli/CompositionJson.h"

#include "model/DrawableImage.h"
#include "model/NumberText.h"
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

// "objects":[...],"z_order":[...] of one page.
std::string pageJson(const Page& page)
{
    std::string out = "\"objects\":[";
    for (int i = 0; i < page.getObjectCount(); ++i) {
        const CDrawableObject& object = *page.objectAt(i);
        if (i > 0)
            out += ",";
        out += "{\"type\":" + quoted(object.GetType());
        const PageRect& p = object.m_position;
        if (object.GetType() == "image") {
            const auto& image = static_cast<const CDrawableImage&>(object);
            out += ",\"file\":" + quoted(image.m_file_name);
            out += ",\"position\":{\"top\":" + number(p.top) + ",\"bottom\":" + number(p.bottom) +
                   ",\"left\":" + number(p.left) + ",\"right\":" + number(p.right) + "}";
            const IntRect& c = image.m_crop_rect;
            out += ",\"cropped\":" + boolean(image.m_cropped);
            out += ",\"crop\":{\"left\":" + std::to_string(c.left) + ",\"top\":" + std::to_string(c.top) +
                   ",\"right\":" + std::to_string(c.right) + ",\"bottom\":" + std::to_string(c.bottom) + "}";
            out += ",\"rotated\":" + boolean(image.m_rotated) + ",\"angle\":" + number(image.m_angle);
            out += ",\"quarter_turns\":" + std::to_string(image.quarterTurns());
            out += ",\"picture\":{\"width\":" + std::to_string(image.trueWidth()) +
                   ",\"height\":" + std::to_string(image.trueHeight()) + "}";
            // The picture's file could not be read: its record is all there is.
            if (image.isMissing())
                out += ",\"missing\":true,\"reason\":" + quoted(image.missingReason());
        }
        out += "}";
    }
    out += "],\"z_order\":[";
    const auto& z = page.getZOrder();
    for (size_t i = 0; i < z.size(); ++i)
        out += (i ? "," : "") + std::to_string(z[i]);
    return out + "]";
}

} // namespace

std::string compositionJson(const CTavolDoc& doc)
{
    const COLORREF background = doc.getBackgroundColor();
    // The first page's objects stay where a script of one-page compositions reads them; every
    // page, the first included, follows in order under "pages".
    std::string out = "{\"paper\":{\"width\":" + number(doc.getPaperWidth()) +
                      ",\"height\":" + number(doc.getPaperHeight()) + "},\"background\":{\"red\":" +
                      std::to_string(GetRValue(background)) + ",\"green\":" + std::to_string(GetGValue(background)) +
                      ",\"blue\":" + std::to_string(GetBValue(background)) + "}," + pageJson(doc.pageAt(0)) +
                      ",\"pages\":[";
    for (int p = 0; p < doc.pageCount(); ++p)
        out += (p ? ",{" : "{") + pageJson(doc.pageAt(p)) + "}";
    return out + "]}";
}

} // namespace tavol

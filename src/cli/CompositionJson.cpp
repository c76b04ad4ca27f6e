#include "cli/CompositionJson.h"

#include "model/DrawableImage.h"
#include "model/NumberText.h"
#include "model/TavolDoc.h"

#include <cstdio>

namespace tavol {

namespace {

std::string quoted(const std::string& text)
{
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out += escaped;
            } else {
                out += char(c);
            }
        }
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

} // namespace

std::string compositionJson(const CTavolDoc& doc)
{
    const COLORREF background = doc.getBackgroundColor();
    std::string out = "{\"paper\":{\"width\":" + number(doc.getPaperWidth()) +
                      ",\"height\":" + number(doc.getPaperHeight()) + "},\"background\":{\"red\":" +
                      std::to_string(GetRValue(background)) + ",\"green\":" + std::to_string(GetGValue(background)) +
                      ",\"blue\":" + std::to_string(GetBValue(background)) + "},\"objects\":[";
    for (int i = 0; i < doc.getObjectCount(); ++i) {
        const CDrawableObject& object = *doc.objectAt(i);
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
            out += ",\"picture\":{\"width\":" + std::to_string(image.image().getWidth()) +
                   ",\"height\":" + std::to_string(image.image().getHeight()) + "}";
        }
        out += "}";
    }
    out += "],\"z_order\":[";
    const auto& z = doc.getZOrder();
    for (size_t i = 0; i < z.size(); ++i)
        out += (i ? "," : "") + std::to_string(z[i]);
    return out + "]}";
}

} // namespace tavol

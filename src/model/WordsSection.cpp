/*
 * Writes and reads the words section of a composition file. text writes the header and footer
 * lines first, then each page's caption and text-box lines, then an order line that maps that
 * page's stacking order to file numbers. The two directions share their field formats: styleFields
 * writes the seven STYLE fields that readStyle parses, and escape is paired with unescape. read
 * splits each line on '|', passes over kinds it does not know, checks every field in full and
 * keeps only whole lines that pass. Words are cleaned to fit, and each distinct change is reported
 * once through Notes into Read::notes.
 */
#include "model/WordsSection.h"

#include "model/DrawableImage.h"
#include "model/DrawableText.h"
#include "model/NumberText.h"
#include "model/TavolDoc.h"
#include "platform/FileUri.h"

#include <algorithm>
#include <cmath>

namespace tavol {

namespace {

const char* const kLineEnd = "\r\n";

std::string flag(bool value)
{
    return value ? "true" : "false";
}

// Seven fields in the order readStyle expects. Only the family can hold a separator, so only it is
// escaped.
std::string styleFields(const TextStyle& style)
{
    return WordsSection::escape(style.family) + "|" + formatDouble(style.size) + "|" +
           std::to_string(GetRValue(style.colour)) + ";" + std::to_string(GetGValue(style.colour)) + ";" +
           std::to_string(GetBValue(style.colour)) + "|" + flag(style.bold) + "|" + flag(style.italic) + "|" +
           alignName(style.align) + "|" + (style.paperBehind ? "paper" : "none");
}

// The kind, three escaped parts and seven style fields make 11 fields, the count read demands for
// header and footer lines.
std::string marksLine(const char* kind, const HeaderFooter& marks)
{
    return std::string(kind) + "|" + WordsSection::escape(marks.left) + "|" + WordsSection::escape(marks.centre) + "|" +
           WordsSection::escape(marks.right) + "|" + styleFields(marks.style) + kLineEnd;
}

// Every field between separators, empty ones included: an empty text is a field too.
std::vector<std::string_view> allFields(std::string_view text, char sep)
{
    // Example: "a||b|" gives "a", "", "b", "". An empty text gives one empty field, never none.
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(sep, start);
        if (end == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

// A whole field that is a number and nothing else.
bool wholeDouble(std::string_view field, double& value)
{
    size_t used = 0;
    bool outOfRange = false;
    // A leading space is refused, trailing characters fail used == size, and infinities and NaN
    // fail isfinite.
    return !field.empty() && field.front() != ' ' && parseLeadingDouble(field, value, &outOfRange, &used) &&
           !outOfRange && used == field.size() && std::isfinite(value);
}

bool wholeInteger(std::string_view field, long long& value)
{
    size_t used = 0;
    bool outOfRange = false;
    // A '+' sign is refused too, so "+5" fails. "-1" parses, and callers reject it by range.
    return !field.empty() && field.front() != ' ' && field.front() != '+' &&
           parseLeadingInteger(field, value, &used, &outOfRange) && !outOfRange && used == field.size();
}

bool flagField(std::string_view field, bool& value)
{
    if (field != "true" && field != "false")
        return false;
    value = field == "true";
    return true;
}

// Collects what the user is told, each sentence once.
struct Notes {
    std::vector<std::string>& out;
    void add(const std::string& note)
    {
        // A linear search is enough because the list holds only a few distinct sentences.
        if (std::find(out.begin(), out.end(), note) == out.end())
            out.push_back(note);
    }
};

// Words from the file made fit to hold, with a note when they had to change.
std::string cleanedWords(const std::string& raw, Notes& notes, size_t limit = CDrawableText::kMaxTextBytes)
{
    bool changed = false;
    // When text was both cut and cleaned, only the cut is reported, because raw is over the limit.
    const std::string words = CDrawableText::cleaned(raw, &changed, limit);
    if (changed)
        notes.add(raw.size() > limit ? "A text of the composition was longer than " + std::to_string(limit) +
                                           " bytes and was cut there."
                                     : "Characters that cannot be shown (control characters or bytes that are not "
                                       "UTF-8) were removed from a text of the composition.");
    return words;
}

// STYLE's seven fields from fields[at]; false when malformed.
bool readStyle(const std::vector<std::string_view>& fields, size_t at, TextStyle& style, Notes& notes)
{
    // Only a lower bound is checked here; callers check the line's exact field count.
    if (fields.size() < at + 7)
        return false;
    std::string family;
    long long channel[3];
    // Fields are written into style as they are read, so a false return can leave it partly
    // changed. Callers then drop the whole line.
    if (!WordsSection::unescape(fields[at], family) || !wholeDouble(fields[at + 1], style.size))
        return false;
    const auto parts = allFields(fields[at + 2], ';');
    if (parts.size() != 3)
        return false;
    for (size_t i = 0; i < 3; ++i)
        if (!wholeInteger(parts[i], channel[i]) || channel[i] < 0 || channel[i] > 255)
            return false;
    style.colour = RGB(int(channel[0]), int(channel[1]), int(channel[2]));
    if (!flagField(fields[at + 3], style.bold) || !flagField(fields[at + 4], style.italic) ||
        !alignFromName(std::string(fields[at + 5]), style.align))
        return false;
    if (fields[at + 6] != "paper" && fields[at + 6] != "none")
        return false;
    style.paperBehind = fields[at + 6] == "paper";
    // The family is held to kMaxFamilyBytes. Newlines that cleaning keeps become spaces, so a
    // family stays on one line.
    style.family = cleanedWords(family, notes, TextStyle::kMaxFamilyBytes);
    std::replace(style.family.begin(), style.family.end(), '\n', ' ');
    // An empty family, for example one made only of removed characters, falls back to the default.
    if (style.family.empty())
        style.family = TextStyle::kDefaultFamily;
    const double asked = style.size;
    // clampSize returns false on a change. wholeDouble already refused NaN, so asked is the finite
    // size from the file.
    if (!style.clampSize())
        notes.add("A text size of " + formatDouble(asked) + " points was brought within " +
                  formatDouble(TextStyle::kMinSize) + " to " + formatDouble(TextStyle::kMaxSize) + " points.");
    return true;
}

// A page index field: a count that names a page the file may have.
bool pageField(std::string_view field, int& page)
{
    long long v = 0;
    // Pages are limited by kMaxPages, so an absurd page number fails the line.
    if (!wholeInteger(field, v) || v < 0 || v >= CompositionReader::kMaxPages)
        return false;
    page = int(v);
    return true;
}

} // namespace

// Defined here, where CDrawableText is complete, because unique_ptr's deleter needs the complete
// type.
WordsSection::TextBox::TextBox() = default;
WordsSection::TextBox::TextBox(TextBox&&) noexcept = default;
WordsSection::TextBox& WordsSection::TextBox::operator=(TextBox&&) noexcept = default;
WordsSection::TextBox::~TextBox() = default;

std::vector<int> WordsSection::fileOrder(const Page& page)
{
    std::vector<int> order;
    // Example: objects [text, image, text] give the order [1, 0, 2].
    for (const char* kind : {"image", "text"})
        for (int i = 0; i < page.getObjectCount(); ++i)
            if (page.objectAt(i)->GetType() == kind)
                order.push_back(i);
    return order;
}

std::string WordsSection::escape(std::string_view text)
{
    static const char* const hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        // Example: '|' (0x7C) becomes "%7C" and a newline becomes "%0A". Bytes of 0x80 and above
        // pass unchanged, so UTF-8 stays readable.
        if (b == '%' || b == '|' || b < 0x20 || b == 0x7f) {
            out += '%';
            out += hex[b >> 4];
            out += hex[b & 15];
        } else {
            out += c;
        }
    }
    return out;
}

bool WordsSection::unescape(std::string_view field, std::string& text)
{
    text.clear();
    text.reserve(field.size());
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '%') {
            text += field[i];
            continue;
        }
        // A '%' too near the end gets -1 for its missing digit, so "%4" at the end of a field
        // fails.
        const int high = i + 1 < field.size() ? FileUri::hexValue(field[i + 1]) : -1;
        const int low = i + 2 < field.size() ? FileUri::hexValue(field[i + 2]) : -1;
        if (high < 0 || low < 0)
            return false;
        text += char(high * 16 + low);
        // Together with the loop's ++i, this steps past the '%' and both digits.
        i += 2;
    }
    return true;
}

std::string WordsSection::text(const CTavolDoc& doc, int first, int last)
{
    std::string out;
    if (doc.header().present())
        out += marksLine("header", doc.header());
    if (doc.footer().present())
        out += marksLine("footer", doc.footer());
    // Pages are numbered from 0 at first, so a range written alone reads back as pages 0 onward.
    for (int p = first; p <= last; ++p) {
        const Page& page = doc.pageAt(p);
        const std::string number = std::to_string(p - first);
        const std::vector<int> order = fileOrder(page);
        // fileIndex maps each object index to its file number, filled as order is walked so the
        // order line can use it.
        std::vector<int> fileIndex(size_t(page.getObjectCount()), 0);
        bool texts = false;
        for (size_t k = 0; k < order.size(); ++k) {
            fileIndex[size_t(order[k])] = int(k);
            const CDrawableObject& object = *page.objectAt(order[k]);
            if (object.GetType() == "image") {
                const auto& image = static_cast<const CDrawableImage&>(object);
                // Pictures come first in order, so k is the picture's number among the page's
                // pictures, which is the number read expects.
                if (image.m_caption.present())
                    out += "caption|" + number + "|" + std::to_string(k) + "|" + placeName(image.m_caption.place) +
                           "|" + styleFields(image.m_caption.style) + "|" + escape(image.m_caption.templ) + kLineEnd;
            } else if (object.GetType() == "text") {
                texts = true;
                const auto& text = static_cast<const CDrawableText&>(object);
                const PageRect& r = text.m_position;
                // Two kind-and-page fields, the rectangle, rotated, angle, turns, seven style
                // fields and the text make the 14 fields read checks for.
                out += "text|" + number + "|" + formatDouble(r.top) + ";" + formatDouble(r.bottom) + ";" +
                       formatDouble(r.left) + ";" + formatDouble(r.right) + "|" + flag(text.m_rotated) + "|" +
                       formatDouble(text.m_angle) + "|" + std::to_string(text.m_quarter_turns) + "|" +
                       styleFields(text.m_style) + "|" + escape(text.m_text) + kLineEnd;
            }
        }
        // An order line is written only for pages that have a text box. Example: objects [text,
        // image, text] with z-order [2, 0, 1] write "2;1;0".
        if (texts) {
            out += "order|" + number + "|";
            for (size_t k = 0; k < page.getZOrder().size(); ++k)
                out += (k ? ";" : "") + std::to_string(fileIndex[size_t(page.getZOrder()[k])]);
            out += kLineEnd;
        }
    }
    // The "words" heading is written only when something follows it.
    return out.empty() ? out : std::string("words") + kLineEnd + out;
}

WordsSection::Read WordsSection::read(const std::vector<std::string_view>& lines)
{
    Read result;
    Notes notes{result.notes};
    bool leftOut = false;
    size_t items = 0;
    for (const std::string_view line : lines) {
        const std::vector<std::string_view> fields = allFields(line, '|');
        if (fields.empty())
            continue;
        const std::string_view kind = fields[0];
        // Unknown kinds are skipped before counting, so they never use up kMaxItems.
        if (kind != "header" && kind != "footer" && kind != "text" && kind != "caption" && kind != "order")
            continue; // a newer program's
        // Reading stops at the first item past kMaxItems. The rest is dropped under the single
        // left-out note.
        if (++items > kMaxItems) {
            leftOut = true;
            break;
        }
        bool ok = false;
        if (kind == "header" || kind == "footer") {
            HeaderFooter marks;
            std::string part[3];
            ok = fields.size() == 11 && unescape(fields[1], part[0]) && unescape(fields[2], part[1]) &&
                 unescape(fields[3], part[2]) && readStyle(fields, 4, marks.style, notes);
            if (ok) {
                marks.left = cleanedWords(part[0], notes);
                marks.centre = cleanedWords(part[1], notes);
                marks.right = cleanedWords(part[2], notes);
                (kind == "header" ? result.header : result.footer) = std::move(marks);
            }
        } else if (kind == "text") {
            TextBox box;
            box.object = std::make_unique<CDrawableText>();
            CDrawableText& t = *box.object;
            // The rectangle is split only when the field count is right, so fields[2] is never
            // read out of range.
            const auto rect = fields.size() == 14 ? allFields(fields[2], ';') : std::vector<std::string_view>{};
            long long turns = 0;
            std::string words;
            // Short-circuit evaluation stops at the first bad field. Quarter turns must be 0 to 3.
            ok = fields.size() == 14 && pageField(fields[1], box.page) && rect.size() == 4 &&
                 wholeDouble(rect[0], t.m_position.top) && wholeDouble(rect[1], t.m_position.bottom) &&
                 wholeDouble(rect[2], t.m_position.left) && wholeDouble(rect[3], t.m_position.right) &&
                 flagField(fields[3], t.m_rotated) && wholeDouble(fields[4], t.m_angle) &&
                 wholeInteger(fields[5], turns) && turns >= 0 && turns <= 3 && readStyle(fields, 6, t.m_style, notes) &&
                 unescape(fields[13], words);
            // A box of no size, inside out or beyond any paper holds nothing that can be drawn.
            const PageRect& r = t.m_position;
            // Coordinates are bounded by four times the largest paper side. NaN cannot reach this
            // point, because wholeDouble refused it.
            ok = ok && r.left < r.right && r.top < r.bottom && std::max({std::fabs(r.left), std::fabs(r.right),
                                                                         std::fabs(r.top), std::fabs(r.bottom)}) <=
                                                                   4 * CTavolDoc::kMaxPaperSide;
            if (ok) {
                t.m_quarter_turns = int(turns);
                t.m_text = cleanedWords(words, notes);
                result.texts.push_back(std::move(box));
            }
        } else if (kind == "caption") {
            PictureCaption c;
            long long picture = 0;
            std::string templ;
            // The picture number is bounded here but is not checked against the page's pictures.
            ok = fields.size() == 12 && pageField(fields[1], c.page) && wholeInteger(fields[2], picture) &&
                 picture >= 0 && picture < 100000000 && placeFromName(std::string(fields[3]), c.caption.place) &&
                 readStyle(fields, 4, c.caption.style, notes) && unescape(fields[11], templ);
            if (ok) {
                c.picture = int(picture);
                c.caption.templ = cleanedWords(templ, notes);
                // A caption whose present() is false is dropped without a note.
                if (c.caption.present())
                    result.captions.push_back(std::move(c));
            }
        } else {
            PageOrder order;
            ok = fields.size() == 3 && pageField(fields[1], order.page);
            // An empty entries field gives an empty order. Splitting it would yield one empty
            // field, and wholeInteger would fail it.
            if (ok && !fields[2].empty())
                for (const std::string_view entry : allFields(fields[2], ';')) {
                    long long v = 0;
                    // Entries are bounded only to int. Whether they name objects on the page is
                    // not checked here.
                    if (!wholeInteger(entry, v) || v < 0 || v > INT32_MAX) {
                        ok = false;
                        break;
                    }
                    order.entries.push_back(int(v));
                }
            if (ok)
                result.orders.push_back(std::move(order));
        }
        // Any failed line, however many there are, adds the same single note at the end.
        leftOut = leftOut || !ok;
    }
    if (leftOut)
        notes.add("Some words of the composition could not be read and were left out.");
    return result;
}

} // namespace tavol

/*
 * Reads the caption, header and footer options of `tavol-cli new` into a WordsRequest and puts
 * them into a document. read first checks that the caption's own options come with --caption. It
 * then reads the caption, then each of the six header and footer parts through a table of member
 * pointers, stopping at the first bad value with its message in error. apply always replaces the
 * header and footer, and sets the caption only when one was given.
 */
#include "cli/WordsOptions.h"

#include "model/DrawableImage.h"
#include "model/DrawableText.h"
#include "model/NumberText.h"
#include "model/TavolDoc.h"

#include <algorithm>
#include <cmath>

namespace tavol {

namespace {

// The text of an option as the words it stands for: "\n" a line break. False when the words are
// not fit to hold as given (bytes that are not UTF-8, control characters, too long), so that a
// script is told rather than given other words than it asked for.
bool readWords(const std::string& given, std::string& words)
{
    // Only a backslash followed by n becomes a break: a\nb gives a, a break, then b. A backslash
    // before any other character, or at the end, is kept as given.
    words.clear();
    for (size_t i = 0; i < given.size(); ++i) {
        if (given[i] == '\\' && i + 1 < given.size() && given[i + 1] == 'n') {
            words += '\n';
            ++i;
        } else {
            words += given[i];
        }
    }
    // Only whether cleaning would alter the words is used. Any change refuses the option rather
    // than storing different words.
    bool changed = false;
    CDrawableText::cleaned(words, &changed);
    return !changed;
}

const char* const kWordsRule = " takes UTF-8 text without control characters (\\n for a line break), at most 65536 bytes";

} // namespace

const std::vector<std::string>& WordsRequest::valuedOptions()
{
    static const std::vector<std::string> names{"--caption",     "--caption-place", "--caption-size",
                                                "--caption-font", "--header",        "--header-left",
                                                "--header-right", "--footer",        "--footer-left",
                                                "--footer-right"};
    return names;
}

std::optional<WordsRequest> WordsRequest::read(const std::map<std::string, std::string>& options, std::string& error)
{
    error.clear();
    const auto given = [&options](const std::string& name) { return options.count(name) > 0; };
    WordsRequest request;
    for (const char* name : {"--caption-place", "--caption-size", "--caption-font"})
        if (given(name) && !given("--caption")) {
            error = std::string(name) + " goes with --caption";
            return std::nullopt;
        }
    if (given("--caption")) {
        Caption caption;
        if (!readWords(options.at("--caption"), caption.templ) || caption.templ.empty()) {
            error = std::string("--caption") + kWordsRule + ", not empty";
            return std::nullopt;
        }
        // A text has one more line than it has breaks, so a caption of kMaxLines lines already
        // holds kMaxLines - 1 breaks, and one break more is refused.
        if (std::count(caption.templ.begin(), caption.templ.end(), '\n') >= Caption::kMaxLines) {
            error = "--caption takes at most " + std::to_string(Caption::kMaxLines) + " lines";
            return std::nullopt;
        }
        if (given("--caption-place") && !placeFromName(options.at("--caption-place"), caption.place)) {
            error = "--caption-place takes below, above or over";
            return std::nullopt;
        }
        if (given("--caption-size")) {
            const std::string& text = options.at("--caption-size");
            size_t used = 0;
            double size = 0;
            // The whole text must be the number, finite and within the style's bounds. "12pt"
            // fails because used stops short of the end.
            if (text.empty() || !parseLeadingDouble(text, size, nullptr, &used) || used != text.size() ||
                !std::isfinite(size) || size < TextStyle::kMinSize || size > TextStyle::kMaxSize) {
                error = "--caption-size takes points from " + shortestDouble(TextStyle::kMinSize) + " to " +
                        shortestDouble(TextStyle::kMaxSize);
                return std::nullopt;
            }
            caption.style.size = size;
        }
        if (given("--caption-font")) {
            const std::string& family = options.at("--caption-font");
            bool changed = false;
            // The family is checked, not rewritten, and it does not go through readWords, so \n
            // stays two characters. A real line break is refused separately, since cleaning lets
            // one pass.
            CDrawableText::cleaned(family, &changed);
            if (changed || family.size() > TextStyle::kMaxFamilyBytes || family.find('\n') != std::string::npos) {
                error = "--caption-font takes a font family's name, at most " +
                        std::to_string(TextStyle::kMaxFamilyBytes) + " bytes of UTF-8 on one line";
                return std::nullopt;
            }
            caption.style.family = family;
        }
        request.caption = caption;
    }
    // Each row ties an option to one part of the header or footer. request.*p.line.*p.part picks
    // the line first, then its left, centre or right, so --footer-left x sets footer.left.
    const struct {
        const char* option;
        std::string HeaderFooter::*part;
        HeaderFooter WordsRequest::*line;
    } parts[] = {{"--header-left", &HeaderFooter::left, &WordsRequest::header},
                 {"--header", &HeaderFooter::centre, &WordsRequest::header},
                 {"--header-right", &HeaderFooter::right, &WordsRequest::header},
                 {"--footer-left", &HeaderFooter::left, &WordsRequest::footer},
                 {"--footer", &HeaderFooter::centre, &WordsRequest::footer},
                 {"--footer-right", &HeaderFooter::right, &WordsRequest::footer}};
    for (const auto& p : parts) {
        if (!given(p.option))
            continue;
        std::string words;
        // readWords would turn \n into a break, and a header or footer part must stay on one line,
        // so such text is refused.
        if (!readWords(options.at(p.option), words) || words.find('\n') != std::string::npos) {
            error = std::string(p.option) + " takes one line of UTF-8 text without control characters, at most 65536 "
                                            "bytes";
            return std::nullopt;
        }
        request.*p.line.*p.part = words;
    }
    return request;
}

void WordsRequest::apply(CTavolDoc& doc) const
{
    // These are set whether or not any header or footer option was given, so a request without
    // them gives doc the request's default lines.
    doc.setHeader(header);
    doc.setFooter(footer);
    if (!caption)
        return;
    // Every image on every page gets its own copy of the caption. Text objects are left alone.
    for (int p = 0; p < doc.pageCount(); ++p)
        for (const auto& object : doc.pageAt(p).objects())
            if (auto* image = dynamic_cast<CDrawableImage*>(object.get()))
                image->m_caption = *caption;
}

} // namespace tavol

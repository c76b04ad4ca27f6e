#pragma once

#include "model/Caption.h"
#include "model/HeaderFooter.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tavol {

class CDrawableText;
class CTavolDoc;
class Page;

// The words of a composition in its file: text boxes, pictures' captions, the header and footer,
// and the stacking order of the pages where text boxes lie among pictures. They are written after
// every page, opened by a line "words", so a reader that knows only pictures stops before them and
// opens the pictures of every page as they are. Each item is one line of "|"-separated fields; a
// text field holds any bytes, with "%", "|", and control characters written as %XX.
//
//   header|LEFT|CENTRE|RIGHT|STYLE                  footer|... alike
//   text|PAGE|top;bottom;left;right|rotated|angle|quarter turns|STYLE|TEXT
//   caption|PAGE|PICTURE|below, above or over|STYLE|TEMPLATE
//   order|PAGE|entry;entry;...                      (the page's whole stacking order, top first)
//   STYLE = family|size|R;G;B|bold|italic|left, centre or right|paper or none
//
// On a page, pictures are numbered as their records (0 to n-1) and its text boxes after them, in
// the order of their lines. Nothing in it is trusted: a malformed line is left out with a note,
// lines of kinds it does not know (a newer program's) are passed over, and words and sizes that
// cannot be held are made fit to hold, with a note. Pure functions; any thread.
class WordsSection {
public:
    // The object indices of a page in the order the file numbers them: pictures first, then text
    // boxes, each in index order.
    static std::vector<int> fileOrder(const Page& page);

    // The section for pages first..last of doc (numbered from 0 at first), empty when they hold no
    // words and the composition has no header or footer.
    static std::string text(const CTavolDoc& doc, int first, int last);

    struct TextBox {
        int page = 0;
        std::unique_ptr<CDrawableText> object;
        TextBox();
        TextBox(TextBox&&) noexcept;
        TextBox& operator=(TextBox&&) noexcept;
        ~TextBox();
    };
    struct PictureCaption {
        int page = 0, picture = 0;
        Caption caption;
    };
    struct PageOrder {
        int page = 0;
        std::vector<int> entries;
    };
    struct Read {
        HeaderFooter header, footer;
        std::vector<TextBox> texts;
        std::vector<PictureCaption> captions;
        std::vector<PageOrder> orders;
        // What had to be left out or changed, one sentence each, for the user.
        std::vector<std::string> notes;
    };
    // The lines after the "words" line.
    static Read read(const std::vector<std::string_view>& lines);

    // A text field as written, and back; false for a "%" not followed by two hexadecimal digits.
    static std::string escape(std::string_view text);
    static bool unescape(std::string_view field, std::string& text);

    // The most items taken: far beyond any page, well short of exhausting memory.
    static constexpr size_t kMaxItems = 200000;
};

} // namespace tavol

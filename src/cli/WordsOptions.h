#pragma once

#include "model/Caption.h"
#include "model/HeaderFooter.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tavol {

class CTavolDoc;

// The words `tavol-cli new` puts on the pages, read from its options: a caption every picture
// carries (--caption TEMPLATE, with --caption-place, --caption-size and --caption-font), and the
// header and footer of every page (--header, --footer for the centre part; --header-left,
// --header-right, --footer-left and --footer-right for the others). It only reads and hands on;
// what a template's fields show is the document's business. Pure; any thread.
struct WordsRequest {
    std::optional<Caption> caption;
    HeaderFooter header, footer;

    // The options new takes for it, each with a value.
    static const std::vector<std::string>& valuedOptions();

    // The request the options (each name with its last value) make; nothing with error set when a
    // value is not one the option takes, or a caption's option comes without --caption. In a text
    // the two characters \n stand for a line break.
    static std::optional<WordsRequest> read(const std::map<std::string, std::string>& options, std::string& error);

    // Gives every picture of every page of doc the caption, and doc the header and footer.
    void apply(CTavolDoc& doc) const;
};

} // namespace tavol

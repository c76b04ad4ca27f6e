#pragma once

#include <optional>
#include <string>

namespace tavol {

// The names of the files an output of several pages writes, one per page. Owns only the naming:
// it never touches a file. Pure; any thread.
class PageFiles {
public:
    // Whether name holds a page number to fill in: exactly one "%d" or "%0Nd" (N from 1 to 9),
    // "%%" standing for a percent sign. Any other use of "%" is refused, with error set to why.
    static bool isPattern(const std::string& name, std::string& error);
    // Whether name uses "%" at all (a name without it is taken as it stands).
    static bool hasPercent(const std::string& name);
    // The pattern with page (counted from 1) filled in, printf-style; nothing when it is no
    // pattern (isPattern).
    static std::optional<std::string> fromPattern(const std::string& pattern, int page);

    // path with "-" and page (counted from 1) put before its extension, the number as wide as
    // count's, two digits at least: trip.jpg, page 3 of 12, is trip-03.jpg. A name without an
    // extension gets the number at its end.
    static std::string numbered(const std::string& path, int page, int count);
};

} // namespace tavol

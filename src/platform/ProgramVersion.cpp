/*
 * Formats the version as text; %03d pads the build, so 8 becomes 008.
 */
#include "platform/ProgramVersion.h"

#include <cstdio>

namespace tavol {

std::string versionText(int major, int minor, int build)
{
    char text[64];
    std::snprintf(text, sizeof text, "%d.%d build %03d", major, minor, build);
    return text;
}

} // namespace tavol

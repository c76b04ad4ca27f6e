#include "platform/MessageService.h"

namespace tavol {

std::string formatMessage(const std::string& pattern, const std::string& value)
{
    const auto at = pattern.find("%s");
    if (at == std::string::npos)
        return pattern;
    return pattern.substr(0, at) + value + pattern.substr(at + 2);
}

} // namespace tavol

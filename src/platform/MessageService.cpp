/*
 * Small text helpers for messages: formatMessage fills the first %s only and returns a pattern
 * without one unchanged; fewAndMore, given 12 items and ", ", lists ten, then ", and 2 more".
 */
#include "platform/MessageService.h"

namespace tavol {

std::string formatMessage(const std::string& pattern, const std::string& value)
{
    const auto at = pattern.find("%s");
    if (at == std::string::npos)
        return pattern;
    return pattern.substr(0, at) + value + pattern.substr(at + 2);
}

std::string fewAndMore(const std::vector<std::string>& items, const std::string& separator)
{
    std::string text;
    for (size_t k = 0; k < items.size() && k < kListedInMessage; ++k)
        text += (k ? separator : std::string()) + items[k];
    if (items.size() > kListedInMessage)
        text += separator + "and " + std::to_string(items.size() - kListedInMessage) + " more";
    return text;
}

} // namespace tavol

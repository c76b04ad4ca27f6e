/*
 * Converts the output option enumerations to the lowercase words of the command line and settings,
 * and back, each through one array of names indexed by enumerator value.
 */
#include "output/OutputOptions.h"

#include <iterator>

namespace tavol {

namespace {

template <typename E, size_t N>
std::optional<E> named(const char* const (&names)[N], const std::string& name)
{
    // The match is exact and case-sensitive, and the position found becomes the enumerator, so
    // each array must list its names in the enumeration's order.
    for (size_t i = 0; i < N; ++i)
        if (name == names[i])
            return E(i);
    return std::nullopt;
}

// Indexed by the enumerations' values.
constexpr const char* kIntents[] = {"perceptual", "relative"};
constexpr const char* kSharpenings[] = {"none", "low", "standard", "high"};
constexpr const char* kFinishes[] = {"matte", "glossy"};

} // namespace

const char* intentName(RenderingIntent intent) { return kIntents[int(intent)]; }
std::optional<RenderingIntent> intentNamed(const std::string& name) { return named<RenderingIntent>(kIntents, name); }
const char* sharpeningName(Sharpening sharpening) { return kSharpenings[int(sharpening)]; }
std::optional<Sharpening> sharpeningNamed(const std::string& name) { return named<Sharpening>(kSharpenings, name); }
const char* finishName(PaperFinish finish) { return kFinishes[int(finish)]; }
std::optional<PaperFinish> finishNamed(const std::string& name) { return named<PaperFinish>(kFinishes, name); }

} // namespace tavol

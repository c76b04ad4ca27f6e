#include "support/TemporaryFolder.h"

#include <cstdio>
#include <cstdlib>
#include <ftw.h>

namespace tavol::testing {

namespace {

int removeEntry(const char* path, const struct stat*, int, struct FTW*)
{
    std::remove(path);
    return 0;
}

} // namespace

TemporaryFolder::TemporaryFolder()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/tavol-test-XXXXXX";
    if (mkdtemp(pattern.data()))
        m_path = pattern;
}

TemporaryFolder::~TemporaryFolder()
{
    // Depth first, links not followed: the folder's own entries only.
    if (!m_path.empty())
        nftw(m_path.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

} // namespace tavol::testing

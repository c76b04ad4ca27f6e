#pragma once

#include <string>

namespace tavol::testing {

// A temporary folder removed with everything in it when the object goes, names taken as bytes:
// QTemporaryDir cannot remove a file whose name is not valid UTF-8, so such a test would leave
// its folder behind.
class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    // Empty when the folder could not be made.
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

} // namespace tavol::testing

#pragma once

#include <string>

namespace tavol {

// The program reads compositions and pictures from regular files only: a device gives bytes
// without end and a FIFO blocks its reader until somebody writes, so both are refused before
// anything reads them. Links are followed. Any thread.
class RegularFile {
public:
    // True when path names a regular file.
    static bool isRegular(const std::string& path);

    enum class Status { Ok, NotRegular, CannotOpen, TooLarge };
    // Reads a whole regular file of at most maxBytes bytes into bytes: never more than
    // maxBytes + 1 bytes are read, whatever the file.
    static Status read(const std::string& path, long long maxBytes, std::string& bytes);
};

} // namespace tavol

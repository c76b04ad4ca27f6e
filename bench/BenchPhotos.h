#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Photos the benchmarks write for themselves, kept between runs in $TAVOL_BENCH_DIR
// (/tmp/tavol-bench by default).
namespace tavol::bench {

// The folder the benchmarks keep their files in; made when missing.
std::string workFolder();

// A photo-like picture: broad colour fields, blotches at several sizes, fine grain; JPEG
// quality 90 gives about the size of a camera's file.
bool writePhoto(const std::string& path, int w, int h, uint32_t seed);

// A folder of count w x h photos below the work folder, named photo0000.jpg and on; the first
// `distinct` are written, the rest are copies of them. Files already there are kept.
std::vector<std::string> photoFolder(const std::string& name, int count, int w, int h, int distinct);
// The same with the copies made as hard links where the file system allows: a folder of
// thousands of photos takes the disk room of the distinct ones, while every file has a path
// (and so a thumbnail cache entry) of its own.
std::vector<std::string> linkedPhotoFolder(const std::string& name, int count, int w, int h, int distinct);

} // namespace tavol::bench

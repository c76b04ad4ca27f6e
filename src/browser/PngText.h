#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavol {

// The text keys of a PNG file, read and written at the level of its chunks: the shared thumbnail
// cache keeps what a thumbnail stands for (the picture's URI and modification time) in them.
//
// Writing puts plain tEXt chunks right after the header chunk, the form every reader of the
// cache understands; the picture library would write iTXt chunks and Qt compresses long values
// into zTXt. Reading takes tEXt, zTXt and uncompressed or compressed iTXt chunks, from any
// program, and stops at the first image data, so a stale entry is told without decoding a pixel.
// Only the keys asked for are read, each once, and no value longer than kMaxValueBytes, compressed
// or not: a planted entry of a few megabytes that inflates to gigabytes is never inflated past
// that, and never allocated.
// Pure functions; any thread.
class PngText {
public:
    using Keys = std::map<std::string, std::string>;

    // The longest value read: a URI of a long path, escaped, and room to spare.
    static constexpr size_t kMaxValueBytes = 16 << 10;

    // The text keys named in wanted of the PNG file in bytes (its start suffices: the keys come
    // before the image data), the first of each; a value longer than kMaxValueBytes, or
    // compressed in a way that cannot be inflated, is left out. Empty when it is not a PNG file
    // or holds none of them.
    static Keys read(std::string_view png, const std::vector<std::string>& wanted);

    // The PNG file in bytes with tEXt chunks for keys inserted after its header chunk; empty
    // when it is not a PNG file, or a key or value cannot stand in a tEXt chunk (a key of 1 to
    // 79 Latin-1 characters, a value without a zero byte).
    static std::string withText(std::string_view png, const std::vector<std::pair<std::string, std::string>>& keys);

    // The CRC of a chunk's type and data, as PNG computes it.
    static unsigned crc(std::string_view bytes);
};

} // namespace tavol

/*
 * Reads and writes the text chunks of a PNG byte string without decoding it. read walks the chunks
 * after the signature and hands each text chunk to readChunk, which keeps a wanted key's first
 * value and inflates compressed values through the bounded inflate. withText copies the signature
 * and header chunk, inserts one tEXt chunk per key with its length and crc, then appends the rest
 * of the file unchanged. crc builds its table on the first call and shares it between calls.
 */
#include "browser/PngText.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <zlib.h>

namespace tavol {

namespace {

constexpr std::string_view kSignature("\x89PNG\r\n\x1a\n", 8);

// The caller ensures four bytes from at; in read, at + 8 <= png.size() covers both the length and
// the type.
uint32_t bigEndian(std::string_view bytes, size_t at)
{
    return uint32_t((unsigned char)bytes[at]) << 24 | uint32_t((unsigned char)bytes[at + 1]) << 16 |
           uint32_t((unsigned char)bytes[at + 2]) << 8 | uint32_t((unsigned char)bytes[at + 3]);
}

void appendBigEndian(std::string& to, uint32_t value)
{
    to += char(value >> 24);
    to += char(value >> 16);
    to += char(value >> 8);
    to += char(value);
}

// A zlib stream inflated into text, if it inflates whole to at most kMaxValueBytes: inflated
// into a buffer of that size, so a stream that would grow past it is given up there.
bool inflate(std::string_view stream, std::string& text)
{
    // One byte beyond the limit, so a value of exactly kMaxValueBytes still ends the stream, and a
    // longer one either fails to end or shows as made > kMaxValueBytes.
    std::string out(PngText::kMaxValueBytes + 1, '\0');
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return false;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data()));
    // avail_in is an unsigned int; a longer input is cut short, so its stream cannot reach
    // Z_STREAM_END and is rejected.
    z.avail_in = uInt(std::min(stream.size(), size_t(UINT32_MAX)));
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    const int result = ::inflate(&z, Z_FINISH);
    const size_t made = out.size() - z.avail_out;
    inflateEnd(&z);
    if (result != Z_STREAM_END || made > PngText::kMaxValueBytes)
        return false;
    out.resize(made);
    text = std::move(out);
    return true;
}

// The value of a text chunk whose key was asked for and not yet read.
void readChunk(std::string_view type, std::string_view data, const std::vector<std::string>& wanted,
               PngText::Keys& keys)
{
    // The key runs up to the first zero byte; a chunk with no zero byte or an empty key is
    // skipped.
    const size_t keyEnd = data.find('\0');
    if (keyEnd == std::string_view::npos || keyEnd == 0)
        return;
    const std::string_view key = data.substr(0, keyEnd);
    // keys.count makes the first chunk with a key win over later ones.
    if (std::find(wanted.begin(), wanted.end(), key) == wanted.end() || keys.count(std::string(key)))
        return;
    std::string_view rest = data.substr(keyEnd + 1);
    std::string value;
    if (type == "tEXt") {
        value = rest;
    } else if (type == "zTXt") {
        // After the key comes a method byte that must be zero, then the zlib stream.
        if (rest.empty() || rest[0] != 0 || !inflate(rest.substr(1), value))
            return;
    } else { // iTXt: compression flag and method, language tag, translated keyword, then the text
        if (rest.size() < 2)
            return;
        const bool compressed = rest[0] != 0;
        // The method byte is skipped unchecked; only the flag decides whether to inflate.
        rest.remove_prefix(2);
        for (int field = 0; field < 2; ++field) {
            const size_t end = rest.find('\0');
            if (end == std::string_view::npos)
                return;
            rest.remove_prefix(end + 1);
        }
        if (!compressed)
            value = rest;
        else if (!inflate(rest, value))
            return;
    }
    // Uncompressed values are not bounded by inflate, so the limit is checked for every type here.
    if (value.size() <= PngText::kMaxValueBytes)
        keys.emplace(key, std::move(value));
}

bool latin1Key(const std::string& key)
{
    if (key.empty() || key.size() > 79)
        return false;
    for (const char c : key)
        if ((unsigned char)c < 32 || (unsigned char)c == 127)
            return false;
    return true;
}

} // namespace

unsigned PngText::crc(std::string_view bytes)
{
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (const char b : bytes)
        c = table[(c ^ (unsigned char)b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

PngText::Keys PngText::read(std::string_view png, const std::vector<std::string>& wanted)
{
    Keys keys;
    // Not a PNG file: no keys.
    if (png.substr(0, kSignature.size()) != kSignature)
        return keys;
    size_t at = kSignature.size();
    // Eight bytes are needed for a chunk's length and type; a length running past the end stops
    // the walk, so a truncated file yields the keys read before it.
    while (at + 8 <= png.size()) {
        const uint32_t length = bigEndian(png, at);
        const std::string_view type = png.substr(at + 4, 4);
        if (type == "IDAT" || type == "IEND" || length > png.size() - at - 8)
            break;
        if (type == "tEXt" || type == "zTXt" || type == "iTXt")
            readChunk(type, png.substr(at + 8, length), wanted, keys);
        // 12 bytes for the length, type and CRC fields around the data; the CRC is not checked on
        // reading.
        at += 12 + size_t(length);
    }
    return keys;
}

std::string PngText::withText(std::string_view png, const std::vector<std::pair<std::string, std::string>>& keys)
{
    // The header chunk comes first: signature, length 13, "IHDR", 13 bytes, CRC.
    constexpr size_t kHeaderEnd = 8 + 8 + 13 + 4;
    // IHDR is looked for at offset 12, after the 8-byte signature and the 4-byte length.
    if (png.size() < kHeaderEnd || png.substr(0, kSignature.size()) != kSignature || png.substr(12, 4) != "IHDR")
        return {};
    std::string out(png.substr(0, kHeaderEnd));
    for (const auto& [key, value] : keys) {
        if (!latin1Key(key) || value.find('\0') != std::string::npos)
            return {};
        // The chunk string holds type and data together, so crc covers both, while the length
        // written excludes the 4 type bytes.
        std::string chunk = "tEXt" + key;
        chunk += '\0';
        chunk += value;
        appendBigEndian(out, uint32_t(chunk.size() - 4));
        out += chunk;
        appendBigEndian(out, crc(chunk));
    }
    // Existing chunks, text ones included, follow unchanged after the inserted ones.
    out.append(png.substr(kHeaderEnd));
    return out;
}

} // namespace tavol

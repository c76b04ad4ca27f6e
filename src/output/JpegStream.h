#pragma once

#include <QImage>
#include <cstddef>
#include <memory>
#include <string>

namespace tavol {

// A JPEG file made in memory from a rendered 32-bit page (Format_RGB32, top row first), band by
// band while the page is still being drawn below the rows already written. The bytes are exactly
// those FreeImage writes for the page converted to 24 bits and saved with its default options:
// baseline, quality 75, chroma halved both ways, a JFIF header with the resolution in dots per
// inch. The page is read as it is: no 24-bit copy of it is made.
// One thread at a time.
class JpegStream {
public:
    // dotsPerMetre: the resolution the file carries, as FreeImage's bitmaps hold it.
    JpegStream(int width, int height, unsigned dotsPerMetreX, unsigned dotsPerMetreY);
    ~JpegStream();
    JpegStream(const JpegStream&) = delete;
    JpegStream& operator=(const JpegStream&) = delete;

    // Encodes the page's rows from the first one not yet written up to, not including, endRow.
    // False once anything failed.
    bool write(const QImage& page, int endRow);
    // The rows still unwritten, then the end of the file. False when anything failed.
    bool finish(const QImage& page);

    int rowsWritten() const;
    bool failed() const { return !m_failure.empty(); }
    // Why the file could not be made, from the library's own words.
    const std::string& failure() const { return m_failure; }
    // The whole file once finish() succeeded.
    const unsigned char* data() const;
    size_t size() const;

private:
    struct Encoder;
    std::unique_ptr<Encoder> m_encoder;
    std::string m_failure;
};

} // namespace tavol

/*
 * Reads back a PDF file by scanning its raw bytes with regular expressions rather than parsing its
 * object structure. readPdf counts pages, media boxes and image dictionaries over the whole file,
 * then walks every stream: JPEG ones are decoded into pictures, and all others are inflated and
 * handed to readContent. readContent records where pictures were placed, which rectangles were
 * filled, and the fill colour each text object begins with. A file that cannot be opened gives an
 * empty PdfFacts.
 */
#include "support/Pdf.h"

#include <FreeImage.h>
#include <QFile>
#include <QRegularExpression>
#include <zlib.h>

namespace tavol::testing {

namespace {

QByteArray inflate(const QByteArray& deflated)
{
    // The output buffer is guessed at twenty times the input plus 4096 bytes. uncompress fails on
    // a stream that inflates to more than that, or on bytes that are not zlib data, and both give
    // an empty array.
    QByteArray out(int(deflated.size()) * 20 + 4096, '\0');
    uLongf size = uLongf(out.size());
    if (uncompress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(deflated.constData()),
                   uLong(deflated.size())) != Z_OK)
        return {};
    // size now holds the number of bytes actually produced.
    out.resize(qsizetype(size));
    return out;
}

QImage decodeJpeg(const QByteArray& data)
{
    FIMEMORY* memory =
        FreeImage_OpenMemory(reinterpret_cast<BYTE*>(const_cast<char*>(data.constData())), DWORD(data.size()));
    FIBITMAP* dib = FreeImage_LoadFromMemory(FIF_JPEG, memory, 0);
    FreeImage_CloseMemory(memory);
    if (!dib)
        return {};
    FIBITMAP* rgb = FreeImage_ConvertTo32Bits(dib);
    FreeImage_Unload(dib);
    if (!rgb)
        return {};
    const int w = int(FreeImage_GetWidth(rgb)), h = int(FreeImage_GetHeight(rgb));
    QImage image(w, h, QImage::Format_RGB32);
    // FreeImage keeps scanlines bottom-up, so image row y is copied from scanline h - 1 - y, w
    // four-byte pixels at a time.
    for (int y = 0; y < h; ++y)
        memcpy(image.scanLine(y), FreeImage_GetScanLine(rgb, unsigned(h - 1 - y)), size_t(w) * 4);
    FreeImage_Unload(rgb);
    return image;
}

// The drawing operations of one page's content stream.
void readContent(const QString& content, PdfFacts& facts)
{
    // A picture is drawn as "a 0 0 d x y cm" (the placement in device pixels) followed by
    // "W 0 0 -H 0 H cm /ImN Do".
    static const QRegularExpression place(
        "([-0-9.]+) 0 0 ([-0-9.]+) ([-0-9.]+) ([-0-9.]+) cm\\s+(\\d+) 0 0 -(\\d+) 0 \\d+ cm /Im");
    auto draws = place.globalMatch(content);
    while (draws.hasNext()) {
        const auto m = draws.next();
        // Example: "0.5 0 0 0.5 10 20 cm 200 0 0 -100 0 100 cm /Im0" draws a 200 x 100 picture
        // scaled by a half, so the placement is at (10, 20) with size 100 x 50.
        const double w = m.captured(5).toDouble(), h = m.captured(6).toDouble();
        facts.placements.append(QRectF(m.captured(3).toDouble(), m.captured(4).toDouble(),
                                       m.captured(1).toDouble() * w, m.captured(2).toDouble() * h));
    }
    // Fill colours ("r g b scn") and the rectangles filled and texts begun after them, in order.
    static const QRegularExpression ops("([-0-9.]+) ([-0-9.]+) ([-0-9.]+) scn|([-0-9.]+) ([-0-9.]+) ([-0-9.]+) "
                                        "([-0-9.]+) re\\s+f\\b|(\\bBT\\b)");
    // Each content stream starts black, so a fill or text that comes before any scn counts as
    // black.
    QColor colour(Qt::black);
    auto found = ops.globalMatch(content);
    while (found.hasNext()) {
        const auto m = found.next();
        // Exactly one alternative matched: group 1 means scn, group 8 means BT, and otherwise it
        // was a rectangle fill.
        if (!m.captured(1).isEmpty())
            colour = QColor::fromRgbF(m.captured(1).toFloat(), m.captured(2).toFloat(), m.captured(3).toFloat());
        else if (!m.captured(8).isEmpty())
            facts.textColours.append(colour);
        else
            facts.fills.append({QRectF(m.captured(4).toDouble(), m.captured(5).toDouble(), m.captured(6).toDouble(),
                                       m.captured(7).toDouble()),
                                colour});
    }
}

} // namespace

PdfFacts readPdf(const QString& path)
{
    QFile file(path);
    PdfFacts facts;
    if (!file.open(QIODevice::ReadOnly))
        return facts;
    const QByteArray pdf = file.readAll();
    const QString text = QString::fromLatin1(pdf);
    // The negative lookahead keeps the page tree's /Type /Pages from counting as a page.
    facts.pages = int(text.count(QRegularExpression("/Type /Page\\b(?!s)")));
    // Only media boxes that start at 0 0 are read, in file order.
    auto boxes = QRegularExpression("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]").globalMatch(text);
    while (boxes.hasNext()) {
        const auto m = boxes.next();
        facts.mediaBoxes.append(QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()));
    }
    auto images = QRegularExpression("/Subtype /Image\\s*/Width (\\d+)\\s*/Height (\\d+)").globalMatch(text);
    while (images.hasNext()) {
        const auto m = images.next();
        facts.images.append(QSize(m.captured(1).toInt(), m.captured(2).toInt()));
    }
    qsizetype at = 0;
    // A search for "stream" would also hit the tail of "endstream"; moving at past each endstream
    // avoids that.
    while ((at = pdf.indexOf("stream", at)) >= 0) {
        // The stream's dictionary is taken as the nearest "<<" before the keyword. The stream
        // counts as JPEG when /DCTDecode appears between the two.
        const qsizetype dictionary = pdf.lastIndexOf("<<", at);
        const bool jpeg = dictionary >= 0 && pdf.mid(dictionary, at - dictionary).contains("/DCTDecode");
        qsizetype start = at + 6;
        // The keyword is followed by CRLF or LF, which is skipped so the data starts at its first
        // byte.
        if (pdf.mid(start, 2) == "\r\n")
            start += 2;
        else if (pdf.mid(start, 1) == "\n")
            start += 1;
        const qsizetype end = pdf.indexOf("endstream", start);
        // An unterminated stream ends the walk.
        if (end < 0)
            break;
        if (jpeg)
            facts.pictures.append(decodeJpeg(pdf.mid(start, end - start)));
        else
            readContent(QString::fromLatin1(inflate(pdf.mid(start, end - start))), facts);
        at = end + 9;
    }
    return facts;
}

} // namespace tavol::testing

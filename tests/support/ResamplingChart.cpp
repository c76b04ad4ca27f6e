/*
 * Generates a radial zone plate, scores a resampled copy of it against ideal low-pass resampling,
 * and produces a Qt smooth-scaled copy for comparison. The chart and the score share one phase
 * factor from chartFactor. Their expected values match only when sourceSize is the size the chart
 * was made with.
 */
#include "support/ResamplingChart.h"

#include "platform/PictureView.h"

#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace tavol::testing {

namespace {

// The chart's phase factor for a picture of size pixels: the frequency 2 a r reaches 0.9 pi at
// the corners.
double chartFactor(int size)
{
    // For size 256 the corner lies 127.5 × √2 ≈ 180.3 pixels from the centre, so a ≈ 0.00784 and
    // 2·a·r there is ≈ 2.83, which is 0.9π.
    const double corner = (size - 1) / 2.0 * std::sqrt(2.0);
    return 0.9 * M_PI / (2 * corner);
}

} // namespace

fipImage zonePlate(int size)
{
    fipImage chart(FIT_BITMAP, unsigned(size), unsigned(size), 24);
    const double a = chartFactor(size), c = (size - 1) / 2.0;
    for (int y = 0; y < size; ++y) {
        BYTE* row = chart.getScanLine(unsigned(y));
        for (int x = 0; x < size; ++x) {
            const double r2 = (x - c) * (x - c) + (y - c) * (y - c);
            const BYTE v = BYTE(std::lround(127.5 + 127.5 * std::cos(a * r2)));
            // The value is written as grey in all three channels, and radial symmetry makes the
            // bottom-up row order irrelevant.
            row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = v;
        }
    }
    return chart;
}

ChartError chartError(const fipImage& resampled, int sourceSize)
{
    const int w = int(resampled.getWidth()), h = int(resampled.getHeight());
    const int bytes = int(resampled.getBitsPerPixel()) / 8;
    const double a = chartFactor(sourceSize), c = (sourceSize - 1) / 2.0;
    const double sx = double(sourceSize) / w, sy = double(sourceSize) / h;
    // The result's Nyquist limit in radians per source pixel, for the coarser of its two axes.
    const double limit = M_PI / std::max(sx, sy);
    double pass = 0, stop = 0;
    long passCount = 0, stopCount = 0;
    for (int y = 4; y < h - 4; ++y) {
        const BYTE* row = resampled.getScanLine(unsigned(y));
        for (int x = 4; x < w - 4; ++x) {
            // Maps the result pixel's centre to source coordinates: with sx of 2, x = 10 lands at
            // 20.5.
            const double u = (x + 0.5) * sx - 0.5, v = (y + 0.5) * sy - 0.5;
            const double r2 = (u - c) * (u - c) + (v - c) * (v - c);
            // This is the local frequency over the result's limit. Below 0.8 the exact chart is
            // expected, above 1.2 flat mid-grey is expected, and values in between are not
            // counted.
            const double q = 2 * a * std::sqrt(r2) / limit;
            const BYTE* p = row + bytes * x;
            // Takes the mean of the first three bytes, so both 24-bit and 32-bit results work.
            const double got = (p[0] + p[1] + p[2]) / 3.0;
            if (q < 0.8) {
                const double d = got - (127.5 + 127.5 * std::cos(a * r2));
                pass += d * d;
                ++passCount;
            } else if (q > 1.2) {
                const double d = got - 127.5;
                stop += d * d;
                ++stopCount;
            }
        }
    }
    ChartError e;
    e.passBand = passCount ? std::sqrt(pass / double(passCount)) : 0;
    e.stopBand = stopCount ? std::sqrt(stop / double(stopCount)) : 0;
    e.total = passCount + stopCount ? std::sqrt((pass + stop) / double(passCount + stopCount)) : 0;
    return e;
}

fipImage smoothScaled(const fipImage& picture, int width, int height)
{
    const QImage scaled = pictureViewAsStored(picture)
                              .convertToFormat(QImage::Format_RGB32)
                              .scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    fipImage out(FIT_BITMAP, unsigned(width), unsigned(height), 32);
    for (int y = 0; y < height; ++y)
        std::memcpy(out.getScanLine(unsigned(y)), scaled.constScanLine(y), size_t(width) * 4);
    return out;
}

} // namespace tavol::testing

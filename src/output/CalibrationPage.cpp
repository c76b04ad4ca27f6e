#include "output/CalibrationPage.h"

#include "model/NumberText.h"
#include "output/Printing.h"

#include <QFont>
#include <QPagedPaintDevice>
#include <QPainter>
#include <cmath>

namespace tavol {

namespace {

constexpr double kMillimetresPerInch = 25.4;
// Room kept clear inside the printable area, where a printer's own edge may still smudge.
constexpr double kMargin = 8;
// Where the rulers start below the area's top: the title and the instructions lie above.
constexpr double kRulersTop = 30;
// Between the two rulers across, and between the rulers across and those down.
constexpr double kAcrossGap = 20;
constexpr double kDownGap = 22;
// How far apart the rulers down stand, and their room for ticks and numbers.
constexpr double kDownSpacing = 40;
constexpr double kDownRoom = 20;
// Lines are a tenth of a millimetre: thin enough to measure to their middle.
constexpr double kLine = 0.1;
constexpr double kTextHeight = 2.5;
constexpr double kLabelHeight = 3.2;

// A millimetre tick's length: longer every 5, longest every 10, where the numbers are.
double tickLength(int mm)
{
    return mm % 10 == 0 ? 5 : mm % 5 == 0 ? 3.5 : 2;
}

// Millimetres on the page to the device's pixels, from the printable area's top-left, where the
// device's own coordinates start.
class DeviceMillimetres {
public:
    explicit DeviceMillimetres(const PrintableArea& area)
        : m_x(area.dpiX / kMillimetresPerInch), m_y(area.dpiY / kMillimetresPerInch)
    {
    }
    QRectF rect(double x, double y, double w, double h) const { return {x * m_x, y * m_y, w * m_x, h * m_y}; }
    // A font whose letters stand height mm tall, in the device's pixels.
    QFont font(double height, bool bold = false) const
    {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(std::max(1, int(std::lround(height * m_y))));
        font.setBold(bold);
        return font;
    }

private:
    double m_x, m_y;
};

void drawRuler(QPainter& painter, const DeviceMillimetres& mm, const CalibrationPage::Ruler& r)
{
    const QColor black(0, 0, 0);
    const int length = int(std::lround(r.length));
    painter.setFont(mm.font(kLabelHeight, true));
    painter.drawText(mm.rect(r.x, r.y - kLabelHeight - 3, 60, kLabelHeight + 2), Qt::AlignLeft | Qt::AlignBottom,
                     QStringLiteral("%1 mm %2").arg(length).arg(r.down ? QStringLiteral("down") : QStringLiteral("across")));
    painter.setFont(mm.font(kTextHeight));
    if (r.down) {
        painter.fillRect(mm.rect(r.x, r.y, kLine, r.length), black);
        for (int i = 0; i <= length; ++i) {
            painter.fillRect(mm.rect(r.x, r.y + i - kLine / 2, tickLength(i), kLine), black);
            if (i % 10 == 0)
                painter.drawText(mm.rect(r.x + 6, r.y + i - kTextHeight, 12, 2 * kTextHeight),
                                 Qt::AlignLeft | Qt::AlignVCenter, QString::number(i));
        }
    } else {
        painter.fillRect(mm.rect(r.x, r.y, r.length, kLine), black);
        for (int i = 0; i <= length; ++i) {
            painter.fillRect(mm.rect(r.x + i - kLine / 2, r.y, kLine, tickLength(i)), black);
            if (i % 10 == 0)
                painter.drawText(mm.rect(r.x + i - 6, r.y + 5.5, 12, kTextHeight * 1.6), Qt::AlignHCenter | Qt::AlignTop,
                                 QString::number(i));
        }
    }
}

} // namespace

std::optional<std::vector<CalibrationPage::Ruler>> CalibrationPage::layout(double width, double height)
{
    if (!std::isfinite(width) || !std::isfinite(height))
        return std::nullopt;
    const double acrossTop = kRulersTop, shortTop = kRulersTop + kAcrossGap;
    // Upright: the rulers across centred, those down below them.
    const double downTop = shortTop + kDownGap;
    if (width >= kLongRuler + 2 * kMargin && height >= downTop + kLongRuler + kMargin) {
        const double left = (width - kLongRuler) / 2, middle = width / 2;
        return std::vector<Ruler>{{left, acrossTop, kLongRuler, false},
                                  {left, shortTop, kShortRuler, false},
                                  {middle - kDownSpacing / 2 - kDownRoom / 2, downTop, kLongRuler, true},
                                  {middle + kDownSpacing / 2 - kDownRoom / 2, downTop, kShortRuler, true}};
    }
    // Turned: the rulers down beside those across.
    const double downLeft = kMargin + kLongRuler + kDownGap;
    if (width >= downLeft + kDownSpacing + kDownRoom + kMargin && height >= kRulersTop + kLongRuler + kMargin)
        return std::vector<Ruler>{{kMargin, acrossTop, kLongRuler, false},
                                  {kMargin, shortTop, kShortRuler, false},
                                  {downLeft, kRulersTop, kLongRuler, true},
                                  {downLeft + kDownSpacing, kRulersTop, kShortRuler, true}};
    return std::nullopt;
}

bool CalibrationPage::draw(QPainter& painter, const PrintableArea& area, std::string* failure)
{
    const double width = area.width / area.dpiX * kMillimetresPerInch;
    const double height = area.height / area.dpiY * kMillimetresPerInch;
    const auto rulers = area.dpiX > 0 && area.dpiY > 0 ? layout(width, height) : std::nullopt;
    if (!rulers) {
        if (failure)
            *failure = "The calibration page needs a printable area of at least " +
                       shortestDouble((kLongRuler + 2 * kMargin) / 10) + " x " +
                       shortestDouble((kRulersTop + kAcrossGap + kDownGap + kLongRuler + kMargin) / 10) +
                       " cm; this paper's is " + shortestDouble(std::round(width) / 10) + " x " +
                       shortestDouble(std::round(height) / 10) + " cm.";
        return false;
    }
    const DeviceMillimetres mm(area);
    painter.save();
    // Every edge where it is asked: no smoothing spreads a line over its neighbours.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QColor(0, 0, 0));
    const double left = rulers->front().x;
    painter.setFont(mm.font(4.2, true));
    painter.drawText(mm.rect(left, kMargin, width - left - kMargin, 6), Qt::AlignLeft | Qt::AlignBottom,
                     QString::fromLatin1(kTitle));
    painter.setFont(mm.font(kLabelHeight));
    painter.drawText(mm.rect(left, kMargin + 7, width - left - kMargin, 5), Qt::AlignLeft | Qt::AlignBottom,
                     QString::fromLatin1(kInstructions));
    for (const Ruler& ruler : *rulers)
        drawRuler(painter, mm, ruler);
    painter.restore();
    return true;
}

bool CalibrationPage::print(QPagedPaintDevice& device, std::string* failure)
{
    QPainter painter;
    if (!painter.begin(&device)) {
        if (failure)
            *failure = "The printer did not take the page.";
        return false;
    }
    const bool drawn = draw(painter, printableAreaOf(device), failure);
    // A page too small is still ended: the device must not be left begun.
    const bool ended = painter.end();
    if (drawn && !ended && failure)
        *failure = "The printer did not take the page.";
    return drawn && ended;
}

std::optional<double> CalibrationPage::scaleFromMeasure(double measuredMm, double rulerMm)
{
    if (!std::isfinite(measuredMm) || !std::isfinite(rulerMm) || rulerMm <= 0)
        return std::nullopt;
    const double scale = measuredMm / rulerMm;
    // A hair of slack, so that exactly 90 or 110 mm of 100 is taken.
    if (std::fabs(scale - 1) > kTolerance + 1e-9)
        return std::nullopt;
    return scale;
}

std::string CalibrationPage::measureProblem(double measuredMm, double rulerMm)
{
    return "A ruler of " + shortestDouble(rulerMm) + " mm cannot measure " + shortestDouble(measuredMm) +
           " mm on paper: a printer errs by a few per cent, never by more than " +
           shortestDouble(kTolerance * 100) + " %. Please measure it again.";
}

} // namespace tavol

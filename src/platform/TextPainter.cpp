/*
 * Fits a UTF-8 text into a box measured in points and draws it. Fitting breaks the text into
 * lines, shrinks the font by tenths down to a floor until everything fits, and cuts whatever still
 * does not with an ellipsis. fit returns a font plus lines placed in points, and draw replays them
 * on a painter scaled from layout units. layoutFont is the one place a font is made, so measuring
 * and drawing always agree. boxToDevice places a box on the device around its centre, and
 * familyInUse reports which family a name really resolves to.
 */
#include "platform/TextPainter.h"

#include "platform/Surface.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <cmath>

namespace tavol::TextPainter {

namespace {

const QString kEllipsis = QStringLiteral("\u2026");

// s without its last character, a surrogate pair counting as one.
void chopCharacter(QString& s)
{
    if (s.size() >= 2 && s.back().isLowSurrogate() && s.at(s.size() - 2).isHighSurrogate())
        s.chop(2);
    else
        s.chop(1);
}

QString trimmedRight(QString s)
{
    while (!s.isEmpty() && s.back().isSpace())
        s.chop(1);
    return s;
}

// text cut so that it and an ellipsis fit in width units; empty when not even the ellipsis does.
// The cut is searched by halves: a line of thousands of characters costs a few measures, not one
// per character.
QString withEllipsis(QString text, double width, const QFontMetricsF& metrics)
{
    // Trimmed first, so trailing spaces take no room before the ellipsis.
    text = trimmedRight(text);
    if (metrics.horizontalAdvance(kEllipsis) > width)
        return QString();
    // Binary search: a prefix of fits characters is known to fit (0 means the ellipsis alone,
    // checked above), and over is one past the whole text. The loop ends with fits as the longest
    // fitting prefix.
    qsizetype fits = 0, over = text.size() + 1; // text.left(fits) fits with the ellipsis; over does not
    while (over - fits > 1) {
        const qsizetype middle = fits + (over - fits) / 2;
        if (metrics.horizontalAdvance(text.left(middle) + kEllipsis) <= width)
            fits = middle;
        else
            over = middle;
    }
    text.truncate(fits);
    // Never half a surrogate pair.
    if (!text.isEmpty() && text.back().isHighSurrogate())
        chopCharacter(text);
    // Trimmed again, so the ellipsis follows the last visible character.
    return trimmedRight(text) + kEllipsis;
}

// The lines of text at one size, in layout units, before anything is cut.
std::vector<QString> breakLines(const QString& text, const QFont& font, double width, TextPainter::Flow flow)
{
    std::vector<QString> lines;
    // Each newline starts a new line; an empty paragraph stays as an empty line and keeps its
    // blank row.
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    for (const QString& paragraph : paragraphs) {
        if (flow == Flow::LinePerLine || paragraph.isEmpty()) {
            lines.push_back(paragraph);
            continue;
        }
        QTextLayout layout(paragraph, font);
        QTextOption option;
        // Wraps at word boundaries, or inside a word that is wider than the line.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        option.setUseDesignMetrics(true);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            lines.push_back(paragraph.mid(line.textStart(), line.textLength()));
        }
        layout.endLayout();
    }
    return lines;
}

} // namespace

QFont layoutFont(const TextStyle& style, double size)
{
    QFont font(QString::fromStdString(style.family));
    // The size is clamped to the style's range, then turned into pixels at kUnitsPerPoint per
    // point, and is never below 1.
    font.setPixelSize(std::max(1, int(std::lround(std::clamp(size, TextStyle::kMinSize, TextStyle::kMaxSize) *
                                                  kUnitsPerPoint))));
    font.setBold(style.bold);
    font.setItalic(style.italic);
    // Unhinted outlines and grey edges on every device: hinting and subpixel colour follow the
    // screen's settings, and a picture file must not depend on the screen it was made from.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::StyleStrategy(QFont::PreferAntialias | QFont::NoSubpixelAntialias));
    return font;
}

Fit fit(const std::string& text, const TextStyle& style, double width, double height, Flow flow, double leastSize)
{
    const QString all = QString::fromUtf8(text.data(), qsizetype(text.size()));
    const double W = width * kUnitsPerPoint, H = height * kUnitsPerPoint;
    // leastSize counts only when it is above 0 and below the style size; otherwise the floor is
    // the style size and the text is never shrunk.
    const double floor = leastSize > 0 && leastSize < style.size ? leastSize : style.size;
    double size = std::clamp(style.size, TextStyle::kMinSize, TextStyle::kMaxSize);
    Fit result;
    for (;;) {
        result = Fit{};
        result.size = size;
        result.font = layoutFont(style, size);
        const QFontMetricsF metrics(result.font);
        const std::vector<QString> lines = all.isEmpty() ? std::vector<QString>{} : breakLines(all, result.font, W, flow);
        size_t fitting = 0;
        // Counts the lines whose full height fits in H. Example: ascent 10, descent 3, line
        // spacing 15, H 40 gives 13 and 28 fitting, then 43 does not, so 2 lines fit.
        while (fitting < lines.size() && metrics.ascent() + double(fitting) * metrics.lineSpacing() + metrics.descent() <= H)
            ++fitting;
        bool tooWide = false;
        for (size_t i = 0; i < fitting && !tooWide; ++i)
            tooWide = metrics.horizontalAdvance(trimmedRight(lines[i])) > W;
        // A zero or negative width never fits. An empty text with a positive width fits on the
        // first pass.
        const bool fits = fitting == lines.size() && !tooWide && W > 0;
        if (!fits && size > floor) {
            // Example: style size 12 with floor 8 tries 12, 10.8, 9.72, 8.748 and then 8; at the
            // floor the text is cut instead of shrunk further.
            size = std::max(floor, size * 0.9);
            result.shrunk = true;
            continue;
        }
        result.shrunk = size < style.size;
        result.cut = fitting < lines.size();
        for (size_t i = 0; i < fitting; ++i) {
            QString line = trimmedRight(lines[i]);
            // When lines are dropped, the last kept line always ends in an ellipsis, even if it
            // would fit whole.
            if (i + 1 == fitting && fitting < lines.size())
                line = withEllipsis(line, W, metrics);
            else if (metrics.horizontalAdvance(line) > W) {
                line = withEllipsis(line, W, metrics);
                result.cut = true;
            }
            const double advance = metrics.horizontalAdvance(line);
            double x = 0;
            if (style.align == TextAlign::Centre)
                x = (W - advance) / 2;
            else if (style.align == TextAlign::Right)
                x = W - advance;
            Line laid;
            laid.text = line;
            // Negative offsets are clamped, so an over-wide line starts at the left edge.
            // Positions and sizes are stored back in points.
            laid.x = std::max(0.0, x) / kUnitsPerPoint;
            laid.baseline = (metrics.ascent() + double(i) * metrics.lineSpacing()) / kUnitsPerPoint;
            laid.width = advance / kUnitsPerPoint;
            laid.height = (metrics.ascent() + metrics.descent()) / kUnitsPerPoint;
            result.lines.push_back(std::move(laid));
        }
        return result;
    }
}

void draw(QPainter& painter, const Fit& fit, const TextStyle& style, double width, double height)
{
    if (fit.lines.empty() || !(width > 0) || !(height > 0))
        return;
    painter.save();
    // Scaling is applied before the painter's own transform, so lines given in layout units land
    // in points.
    painter.setWorldTransform(QTransform::fromScale(1 / kUnitsPerPoint, 1 / kUnitsPerPoint) * painter.worldTransform());
    // Clipped to the box, so nothing drawn spills outside it.
    painter.setClipRect(QRectF(0, 0, width * kUnitsPerPoint, height * kUnitsPerPoint), Qt::IntersectClip);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setFont(fit.font);
    painter.setPen(toQColor(style.colour));
    for (const Line& line : fit.lines)
        painter.drawText(QPointF(line.x * kUnitsPerPoint, line.baseline * kUnitsPerPoint), line.text);
    painter.restore();
}

QTransform boxToDevice(double centreX, double centreY, double pxPerPointX, double pxPerPointY, double angle,
                       int quarterTurns, double width, double height)
{
    QTransform t;
    // Each call applies to box points in reverse order: the box centre is moved to the origin,
    // scaled to pixels, turned, then moved to the centre.
    t.translate(centreX, centreY);
    // The page's counter-clockwise turn, which is clockwise-negative with y downward.
    if (std::isfinite(angle) && angle != 0)
        t.rotate(-std::fmod(angle, 360.0));
    // Brings negative turn counts into 0 to 3, for example -1 becomes 3.
    const int q = ((quarterTurns % 4) + 4) % 4;
    if (q != 0)
        t.rotate(-90.0 * q);
    t.scale(pxPerPointX, pxPerPointY);
    t.translate(-width / 2, -height / 2);
    return t;
}

std::string familyInUse(const std::string& family)
{
    // Without a QGuiApplication there is no font database to ask (and no text is drawn).
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return family;
    // Generic family names are returned as asked.
    static const char* const generic[] = {"sans-serif", "serif", "monospace", "sans", "sans serif"};
    const QString asked = QString::fromStdString(family);
    for (const char* name : generic)
        if (asked.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return family;
    if (QFontDatabase::hasFamily(asked))
        return family;
    // Any other name reports the family the font system substitutes for it.
    return QFontInfo(QFont(asked)).family().toStdString();
}

} // namespace tavol::TextPainter

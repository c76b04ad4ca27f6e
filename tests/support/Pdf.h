#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QSize>
#include <QString>

// Reading back what a PDF printer wrote: Qt's PDF writer, whose pages draw in device pixels after
// one transform at their start.
namespace tavol::testing {

struct PdfFacts {
    struct Fill {
        QRectF rect; // device pixels
        QColor colour;
    };

    int pages = 0;
    QList<QSizeF> mediaBoxes;  // in points
    QList<QSize> images;       // pixel sizes of the embedded pictures
    QList<QImage> pictures;    // the embedded pictures decoded (JPEG ones), in file order
    QList<QRectF> placements;  // where each picture was drawn, in device pixels
    QList<Fill> fills;         // rectangles filled ("re f"), with the fill colour then
    QList<QColor> textColours; // the fill colour each text object ("BT") starts with, in order
};

PdfFacts readPdf(const QString& path);

} // namespace tavol::testing

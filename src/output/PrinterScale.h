#pragma once

// A printer's own error of scale as the calibration page measured it, kept in the settings under
// the printer's name: group "Printers/<name>", keys "ScaleX" and "ScaleY" (the factors
// OutputOptions::scaleX and scaleY take). It never opens the settings itself: whoever holds them
// (the desktop's hive, a test's file) hands them in.

#include <QString>

class QSettings;

namespace tavol {

struct OutputOptions;

// Reads and writes the scale of one printer. Stateless; the thread that owns the settings.
class PrinterScale {
public:
    static constexpr const char* kGroup = "Printers";
    static constexpr const char* kScaleX = "ScaleX";
    static constexpr const char* kScaleY = "ScaleY";

    // The settings group of printer: "Printers/" and its name, '/' and '\' in the name made '_'
    // (a group would nest); a printer without a name, which writes a PDF file, is "PDF".
    static QString group(const QString& printer);

    // Keeps both factors for printer, each one that scaleFromMeasure would take (within the
    // calibration page's tolerance of 1); false, writing nothing, for another.
    static bool store(QSettings& settings, const QString& printer, double scaleX, double scaleY);

    // The factors kept for printer into options.scaleX and scaleY: 1 for a printer never
    // measured or a value that is not such a factor (a file edited by hand).
    static void read(QSettings& settings, const QString& printer, OutputOptions& options);
};

} // namespace tavol

/*
 * Keeps each printer's measured scale factors in settings the caller holds: group() turns a
 * printer name into a settings group, store() writes both factors only when each passes the
 * calibration check and then syncs, and read() loads them into OutputOptions, giving 1 for any
 * missing or rejected value.
 */
#include "output/PrinterScale.h"

#include "output/CalibrationPage.h"
#include "output/OutputOptions.h"

#include <QSettings>

namespace tavol {

namespace {

bool acceptable(double scale)
{
    return CalibrationPage::scaleFromMeasure(scale, 1).has_value();
}

} // namespace

QString PrinterScale::group(const QString& printer)
{
    QString name = printer.isEmpty() ? QStringLiteral("PDF") : printer;
    // A name such as "HP/Office" becomes group "Printers/HP_Office".
    name.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    return QString::fromLatin1(kGroup) + QLatin1Char('/') + name;
}

bool PrinterScale::store(QSettings& settings, const QString& printer, double scaleX, double scaleY)
{
    if (!acceptable(scaleX) || !acceptable(scaleY))
        return false;
    settings.beginGroup(group(printer));
    settings.setValue(QString::fromLatin1(kScaleX), scaleX);
    settings.setValue(QString::fromLatin1(kScaleY), scaleY);
    settings.endGroup();
    // Syncing first lets a failed write show in status() and so in the return value.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

void PrinterScale::read(QSettings& settings, const QString& printer, OutputOptions& options)
{
    settings.beginGroup(group(printer));
    const auto factor = [&settings](const char* key) {
        bool ok = false;
        const double value = settings.value(QString::fromLatin1(key)).toDouble(&ok);
        // A missing key or a non-number leaves ok false and gives 1.0.
        return ok && acceptable(value) ? value : 1.0;
    };
    options.scaleX = factor(kScaleX);
    options.scaleY = factor(kScaleY);
    settings.endGroup();
}

} // namespace tavol

#include "output/CupsColour.h"

#include <QPrintEngine>
#include <QPrinter>
#include <QPrinterInfo>

namespace tavol {

namespace {

// Where Qt's CUPS print engine keeps the options of the job it sends (name, value, ...): a key of
// its own beyond the public ones, which its header qcups_p.h calls PPK_CupsOptions.
constexpr auto kCupsOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);

} // namespace

QStringList withCupsOption(QStringList options, const QString& name, const QString& value)
{
    for (qsizetype i = 0; i + 1 < options.size(); i += 2) {
        if (options[i] == name) {
            options[i + 1] = value;
            return options;
        }
    }
    // A name left without its value (never written so by Qt) is not a pair to keep after.
    if (options.size() % 2 != 0)
        options.removeLast();
    options << name << value;
    return options;
}

bool askCupsNotToColourManage(QPrinter& printer, const OutputOptions& options)
{
    if (options.printerProfile.empty() || printer.outputFormat() != QPrinter::NativeFormat ||
        printer.printerName().isEmpty())
        return false;
    // A printer CUPS does not know, or one of grey alone, has no colour management to leave out.
    const QPrinterInfo info = QPrinterInfo::printerInfo(printer.printerName());
    if (info.isNull() || !info.supportedColorModes().contains(QPrinter::Color))
        return false;
    QPrintEngine* engine = printer.printEngine();
    if (!engine)
        return false;
    const QStringList asked = withCupsOption(engine->property(kCupsOptions).toStringList(),
                                             QString::fromLatin1(kCupsNoColourManagement), QStringLiteral("true"));
    engine->setProperty(kCupsOptions, asked);
    // An engine other than CUPS's keeps no such options.
    return engine->property(kCupsOptions).toStringList() == asked;
}

} // namespace tavol

#pragma once

// What a CUPS printer is told of a page Tavol has converted into its profile already: that its
// filters leave the colours alone. Owns nothing; never draws, never talks to CUPS itself (Qt's
// print engine hands the job's options over when it prints), never touches a printer that is not
// a CUPS printer printing a converted page.

#include "output/OutputOptions.h"

#include <QString>
#include <QStringList>

class QPrinter;

namespace tavol {

// The job option cups-filters' colour manager reads: present, it prints the colours as they come
// ("calibration mode"), neither the printer's profile nor colord's applied again.
inline constexpr const char* kCupsNoColourManagement = "cm-calibration";

// options (name, value, name, value, ...) with name set to value: the value replaced where name
// is already there, else the pair added at the end; everything else kept as it was.
QStringList withCupsOption(QStringList options, const QString& name, const QString& value);

// When options convert the page into a printer profile and printer prints to a CUPS printer that
// prints colour (its attributes as CUPS gives them to Qt), adds kCupsNoColourManagement = "true"
// to the CUPS options of the printer's job, keeping those set already. True when it was added.
// Nothing for a PDF or a file, or without a profile. Call after the print dialog, before printing.
// User-interface thread, with the printer not printing.
bool askCupsNotToColourManage(QPrinter& printer, const OutputOptions& options);

} // namespace tavol

/*
 * Maps each printer name through keyOf to a key under the printers folder; load reads the fields
 * of OutputOptions from there, and store writes them, one value each. Choices are kept as
 * integers, flags as 0 or 1, and scales as text. Reading checks each value, so a stored choice or
 * scale that is out of range or malformed reads as its default.
 */
#include "app/OutputSettings.h"

#include "app/SettingsRegistry.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace tavol {

namespace {

const char* const kPrinters = "Software\\Ombrelay\\Settings\\Printers\\";

int readChoice(const CSettingsRegistry& key, const char* name, int defaultValue, int count)
{
    // Example: a stored Sharpening of 7, checked against a count of 4, is out of range and reads
    // as the default.
    const int value = key.ReadInt(name, defaultValue);
    return value >= 0 && value < count ? value : defaultValue;
}

double readScale(const CSettingsRegistry& key, const char* name)
{
    const auto value = key.ReadValue(name);
    if (!value || value->kind != CSettingsRegistry::KindText)
        return 1.0;
    char* end = nullptr;
    const double scale = std::strtod(value->data.c_str(), &end);
    // The whole text must parse: "0.97" reads as 0.97, while "0.97x", "nan" or "1.25" (more than
    // 0.10 from 1) read as 1.
    if (end == value->data.c_str() || *end != '\0' || !std::isfinite(scale) ||
        std::fabs(scale - 1.0) > OutputSettings::kMaxScaleError)
        return 1.0;
    return scale;
}

std::string scaleText(double scale)
{
    char text[32];
    // Six decimals write 0.97 as "0.970000", which readScale parses back.
    std::snprintf(text, sizeof text, "%.6f", scale);
    return text;
}

} // namespace

std::string OutputSettings::keyOf(const std::string& printer)
{
    std::string key;
    for (const unsigned char c : printer) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.') {
            key += char(c);
        } else {
            char escaped[4];
            // Example: a space becomes "%20" and '/' becomes "%2F", so "Office Jet" keys as
            // "Office%20Jet"; '%' itself becomes "%25", so escapes stay unambiguous.
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            key += escaped;
        }
    }
    // A name of dots alone would name the folder above.
    if (key.empty() || key.find_first_not_of('.') == std::string::npos)
        key = "%" + key;
    return key;
}

OutputOptions OutputSettings::load(const std::string& printer)
{
    OutputOptions options;
    CSettingsRegistry key;
    // Opened without creating, so a printer never stored leaves no key behind and keeps every
    // default.
    if (!key.UseKey(kPrinters + keyOf(printer), false))
        return options;
    if (const auto profile = key.ReadValue("PrinterProfile"); profile && profile->kind == CSettingsRegistry::KindText)
        options.printerProfile = profile->data;
    options.intent = RenderingIntent(readChoice(key, "Intent", int(options.intent), 2));
    options.blackPointCompensation = key.ReadInt("BlackPointCompensation", 1) != 0;
    options.sharpening = Sharpening(readChoice(key, "Sharpening", int(options.sharpening), 4));
    options.finish = PaperFinish(readChoice(key, "PaperFinish", int(options.finish), 2));
    options.cutMarks = key.ReadInt("CutMarks", 0) != 0;
    options.bleed = key.ReadInt("Bleed", 0) != 0;
    options.scaleX = readScale(key, "ScaleX");
    options.scaleY = readScale(key, "ScaleY");
    return options;
}

void OutputSettings::store(const std::string& printer, const OutputOptions& options)
{
    CSettingsRegistry key;
    if (!key.UseKey(kPrinters + keyOf(printer), true))
        return;
    key.WriteValue("PrinterProfile", CSettingsRegistry::KindText, options.printerProfile);
    key.WriteInt("Intent", int(options.intent));
    key.WriteInt("BlackPointCompensation", options.blackPointCompensation ? 1 : 0);
    key.WriteInt("Sharpening", int(options.sharpening));
    key.WriteInt("PaperFinish", int(options.finish));
    key.WriteInt("CutMarks", options.cutMarks ? 1 : 0);
    key.WriteInt("Bleed", options.bleed ? 1 : 0);
    key.WriteValue("ScaleX", CSettingsRegistry::KindText, scaleText(options.scaleX));
    key.WriteValue("ScaleY", CSettingsRegistry::KindText, scaleText(options.scaleY));
}

} // namespace tavol

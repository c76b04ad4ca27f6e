#include "app/SettingsHive.h"

#include "platform/FilePath.h"
#include "platform/RegularFile.h"

#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace tavol {

namespace {

const QString kOrganization = QStringLiteral("Ombrelay");
const QString kApplication = QStringLiteral("Tavol");

// A format of our own that reads nothing. A format without a folder of its own is kept in the
// INI folder, so a QSettings of it, under the same names, is named like the INI file with
// another extension. No file of that extension exists, so nothing is opened to learn the name.
constexpr const char* kWhereExtension = "tavol-where";

bool readNothing(QIODevice&, QSettings::SettingsMap&)
{
    return true;
}

bool writeNothing(QIODevice&, const QSettings::SettingsMap&)
{
    return false;
}

} // namespace

std::string userHiveFile()
{
    static const QSettings::Format where =
        QSettings::registerFormat(QString::fromLatin1(kWhereExtension), readNothing, writeNothing);
    const QSettings probe(where, QSettings::UserScope, kOrganization, kApplication);
    QString name = probe.fileName();
    name.chop(int(std::strlen(kWhereExtension)));
    return FilePath::fromQt(name + QStringLiteral("ini"));
}

std::unique_ptr<QSettings> openUserHive()
{
    const std::string file = userHiveFile();
    struct stat existing {};
    // stat follows links: a link to a regular file is read like the file itself.
    if (stat(file.c_str(), &existing) == 0 && !RegularFile::isRegular(file)) {
        static bool told = false;
        if (!told) {
            told = true;
            std::fprintf(stderr, "tavol: %s is not a regular file; the settings stay at their defaults\n",
                         file.c_str());
        }
        return nullptr;
    }
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, kOrganization, kApplication);
}

} // namespace tavol

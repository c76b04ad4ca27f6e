#include "app/ProofSettingsStore.h"

#include "app/SettingsHive.h"
#include "platform/FilePath.h"

#include <QSettings>

namespace tavol {

ProofSettings storedProofSettings()
{
    ProofSettings settings;
    const std::unique_ptr<QSettings> hive = openUserHive();
    if (!hive)
        return settings;
    hive->beginGroup(QString::fromLatin1(kProofGroup));
    settings.output.printerProfile = FilePath::fromQt(hive->value(QString::fromLatin1(kPrinterProfileKey)).toString());
    const std::string intent = hive->value(QString::fromLatin1(kIntentKey)).toString().toStdString();
    settings.output.intent = intentNamed(intent).value_or(RenderingIntent::RelativeColorimetric);
    settings.output.blackPointCompensation = hive->value(QString::fromLatin1(kBlackPointKey), true).toBool();
    settings.simulatePaper = hive->value(QString::fromLatin1(kSimulatePaperKey), true).toBool();
    hive->endGroup();
    return settings;
}

} // namespace tavol

// Entry point of the tests of tavol_core: no display, no application object beyond Qt Core.
#include <FreeImage.h>
#include <QFile>
#include <QTemporaryDir>
#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    FreeImage_Initialise(FALSE);
    // The shared thumbnail cache is found through this variable: no test writes to the user's.
    const QTemporaryDir cache;
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
    const int result = RUN_ALL_TESTS();
    FreeImage_DeInitialise();
    return result;
}

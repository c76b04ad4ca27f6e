// Entry point of the desktop tests: a real QApplication on the offscreen platform.
#include <FreeImage.h>
#include <QFile>
#include <QTemporaryDir>
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#ifdef TAVOL_TEST_SCALE_FACTOR
    // A program that tests a HiDPI screen: set before the application object, as Qt reads it once.
    qputenv("QT_SCALE_FACTOR", TAVOL_TEST_SCALE_FACTOR);
#endif
    QApplication app(argc, argv);
    FreeImage_Initialise(FALSE);
    // The shared thumbnail cache is found through this variable: no test writes to the user's.
    const QTemporaryDir cache;
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
    const int result = RUN_ALL_TESTS();
    FreeImage_DeInitialise();
    return result;
}

// Entry point of the tests of tavol_core: no display. The application is a GUI one on the offscreen
// platform, as the command line's is, since words on the page are laid out with Qt's fonts.
#include <FreeImage.h>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    FreeImage_Initialise(FALSE);
    // The shared thumbnail cache is found through this variable: no test writes to the user's.
    const QTemporaryDir cache;
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
    const int result = RUN_ALL_TESTS();
    FreeImage_DeInitialise();
    return result;
}

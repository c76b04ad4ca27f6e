// Entry point of the HiDPI desktop tests: the offscreen platform with Qt's scale factor 2, so every
// window has a device pixel ratio of 2, as on a HiDPI screen.
#include <FreeImage.h>
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Before the application object: Qt reads it once.
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    FreeImage_Initialise(FALSE);
    const int result = RUN_ALL_TESTS();
    FreeImage_DeInitialise();
    return result;
}

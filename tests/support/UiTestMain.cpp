// Entry point of the desktop tests: a real QApplication on the offscreen platform.
#include <FreeImage.h>
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    FreeImage_Initialise(FALSE);
    const int result = RUN_ALL_TESTS();
    FreeImage_DeInitialise();
    return result;
}

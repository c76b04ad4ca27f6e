// Entry point of the tests of tavol_core: no display, no application object beyond Qt Core.
#include <FreeImage.h>
#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    FreeImage_Initialise(FALSE);
    const int result = RUN_ALL_TESTS();
    FreeImage_DeInitialise();
    return result;
}

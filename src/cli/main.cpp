#include "cli/CliApp.h"
#include "model/PictureLoader.h"
#include "platform/FreeImageMessages.h"
#include "platform/StderrMessageService.h"

#include <FreeImage.h>
#include <QCoreApplication>

int main(int argc, char** argv)
{
    // Taken before Qt sees the arguments, since it removes the ones it knows.
    const std::vector<std::string> args(argv + 1, argv + argc);
    QCoreApplication app(argc, argv);
    FreeImage_Initialise(FALSE);
    tavol::FreeImageMessages::install(); // the library's own messages never reach the terminal
    tavol::PictureLoader::setColourNote(&tavol::CliApp::noteColour);
    tavol::StderrMessageService messages;
    const int code = tavol::CliApp(messages).run(args);
    FreeImage_DeInitialise();
    return code;
}

// What the desktop's "Generate image" costs once the user has confirmed its dialog: the whole
// program runs on the bench page (A4 landscape at 300 dpi, 3508 x 2480, six 24-megapixel photos
// already open as the desktop opens them, full pictures), and the command is timed from the click
// on OK to its return with the file written (wait window, rendering, 24-bit conversion, JPEG
// encoding, safe write, message). Measured in turns against its floor on the same open document:
// rendering the page alone from the open document's full pictures plus encoding that page as
// JPEG (a reference now: the command draws through a copy that decodes what the page needs). Also the peak memory the command adds
// to the process, against the 32-bit output bitmap (3508 x 2480 x 4 bytes).
// Measured in turns as well against tavol-cli render of the same page at the same size, which
// the desktop's output goes through (the same reading of the composition, decoding at the size
// the page shows each photo, drawing while decoding): its time is the target.
// The ratios are printed at the end.
#include "BenchPage.h"
#include "BenchProcess.h"
#include "BenchTiming.h"

#include "app/MainFrame.h"
#include "app/TavolApp.h"
#include "model/TavolDoc.h"
#include "output/GenerationDlg.h"
#include "output/ImageGeneration.h"
#include "platform/CommandIds.h"
#include "platform/RecordingMessageService.h"

#include <FreeImagePlus.h>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace tavol;
using namespace tavol::bench;
// A line of /proc/self/status in kB ("VmRSS", "VmHWM"), in bytes; -1 when it cannot be read.
long long statusBytes(const std::string& key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key + ":", 0) == 0)
            return std::stoll(line.substr(key.size() + 1)) * 1024;
    return -1;
}

// Sets the process's peak resident size back to what it holds now (Linux 4.0 and later).
bool resetPeak()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    return bool(clear.flush());
}

struct Desktop {
    QTemporaryDir settings;
    RecordingMessageService messages;
    std::unique_ptr<CTavolApp> app;
    std::string output;
};

std::vector<double> g_command, g_render, g_encode, g_cli;
long long g_extraPeak = 0;
bool g_peakMeasured = true;

// One "Generate image" through the main frame, the dialog answered by a click on OK with the
// bench page's size; milliseconds from that click, or -1 when it failed.
double generateFromOk(Desktop& d)
{
    QFile::remove(QString::fromStdString(d.output));
    d.messages.clear();
    Clock::time_point ok{};
    long long before = 0;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<CGenerationDlg*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        dialog->resolutionField()->setText("300");
        dialog->widthField()->setText(QString::number(kPageWidth));
        dialog->heightField()->setText(QString::number(kPageHeight));
        const QString output = QString::fromStdString(d.output);
        dialog->folderField()->setText(output.section('/', 0, -2));
        dialog->fileNameField()->setText(output.section('/', -1));
        g_peakMeasured = g_peakMeasured && resetPeak();
        before = statusBytes("VmRSS");
        ok = Clock::now();
        dialog->accept();
    });
    d.app->mainFrame()->routeCommand(ID_OUTPUT_GENERATEIMAGE);
    const double ms = msSince(ok);
    g_extraPeak = std::max(g_extraPeak, statusBytes("VmHWM") - before);
    const auto texts = d.messages.texts();
    if (texts.size() != 1 || texts.front().rfind("Image has been generated", 0) != 0)
        return -1;
    return ms;
}

// The floor once: the page rendered alone, then that page encoded as a JPEG file.
bool renderAndEncode(CTavolDoc& doc, const std::string& path, double& renderMs, double& encodeMs)
{
    auto start = Clock::now();
    QImage page = renderPage(doc, {kPageWidth, kPageHeight}, {});
    renderMs = msSince(start);
    fipImage bitmap;
    if (!pageTo24BitsInPlace(page, bitmap))
        return false;
    start = Clock::now();
    const bool saved = FreeImage_Save(FIF_JPEG, bitmap, path.c_str(), 0);
    encodeMs = msSince(start);
    return saved;
}

// One tavol-cli render of the composition at the bench page's size, its messages dropped;
// milliseconds, or -1 when it failed.
double cliRender(const std::string& composition, const std::string& output)
{
    const auto start = Clock::now();
    long peak = 0;
    if (runProgram({TAVOL_CLI, "render", composition, "-o", output, "--dpi", "300"}, peak) != 0)
        return -1;
    return msSince(start);
}

void BM_GenerateImageFromOk(benchmark::State& state)
{
    Desktop d;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, d.settings.filePath("config"));
    const std::string folder = workFolder();
    const std::string page = writeBenchPage24(folder);
    d.output = folder + "/desktop_page.jpg";
    const std::string floorOutput = folder + "/floor_desktop_page.jpg";
    const std::string cliOutput = folder + "/cli_desktop_page.jpg";
    d.app = std::make_unique<CTavolApp>(&d.messages);
    if (!d.app->InitInstance({page}) || !d.app->mainFrame()->activeDocument()) {
        state.SkipWithError("the bench page did not open");
        return;
    }
    CTavolDoc& doc = *d.app->mainFrame()->activeDocument();
    double render = 0, encode = 0;
    if (generateFromOk(d) < 0 || !renderAndEncode(doc, floorOutput, render, encode)) { // once, to warm up
        state.SkipWithError("generation failed");
        return;
    }
    g_extraPeak = 0;
    bool commandFirst = true;
    for (auto _ : state) {
        double command = 0;
        bool floorDone = true;
        double cli = 0;
        if (commandFirst) {
            command = generateFromOk(d);
            floorDone = renderAndEncode(doc, floorOutput, render, encode);
            cli = cliRender(page, cliOutput);
        } else {
            cli = cliRender(page, cliOutput);
            floorDone = renderAndEncode(doc, floorOutput, render, encode);
            command = generateFromOk(d);
        }
        commandFirst = !commandFirst;
        if (command < 0 || !floorDone || cli < 0) {
            state.SkipWithError("generation, its floor or tavol-cli render failed");
            break;
        }
        g_command.push_back(command);
        g_cli.push_back(cli);
        g_render.push_back(render);
        g_encode.push_back(encode);
        state.SetIterationTime(command / 1000);
    }
    d.app->ExitInstance();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("desktop_generate_image_from_ok", BM_GenerateImageFromOk)
        ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const double command = median(g_command), render = median(g_render), encode = median(g_encode);
    const double outputBytes = double(kPageWidth) * kPageHeight * 4;
    const bool measured = command > 0 && render > 0 && encode > 0;
    std::printf("\nRatios (medians of this run, %u cores, in turns on one open document)\n",
                std::thread::hardware_concurrency());
    if (!measured) {
        std::printf("  desktop Generate image: not measured\n");
        return 0;
    }
    const double cli = median(g_cli);
    if (cli > 0) {
        const double againstCli = command / cli;
        std::printf("  %-58s %8.2f   target %-8s %s\n", "Generate image from OK / tavol-cli render of the page",
                    againstCli, "<= 1.3", againstCli <= 1.3 ? "met" : "NOT MET");
    }
    // The earlier floor draws the full pictures the open document holds, decoding nothing; the
    // command decodes what the page needs, so this is shown for reference only.
    const double ratio = command / (render + encode);
    std::printf("  %-58s %8.2f   (reference: that floor decodes nothing)\n",
                "Generate image from OK / (render of open pictures + encode)", ratio);
    if (g_peakMeasured && g_extraPeak > 0) {
        const double peak = double(g_extraPeak) / outputBytes;
        std::printf("  %-58s %8.2f   target %-8s %s\n", "its peak extra memory / 32-bit output bitmap", peak, "<= 3",
                    peak <= 3 ? "met" : "NOT MET");
    } else {
        std::printf("  %-58s not measured (no /proc/self/clear_refs)\n", "its peak extra memory / output bitmap");
    }
    std::printf("  figures: command %.0f ms, tavol-cli render %.0f ms, render %.0f ms, encode %.0f ms, peak extra %.0f MB"
                " of a %.0f MB bitmap\n",
                command, cli, render, encode, double(g_extraPeak) / (1 << 20), outputBytes / (1 << 20));
    return 0;
}

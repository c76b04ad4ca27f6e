// The desktop program as a native Wayland client: started on the sample composition under Weston's
// headless compositor, in a runtime folder of the test's own, it reaches its event loop and has
// its page painted with the pictures in (the program's FirstPaintReport switch says so and ends
// it).
#include "app/FirstPaintReport.h"
#include "support/TemporaryFolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavol {
namespace {

// Weston's headless compositor on its own socket, stopped when the object goes.
class HeadlessWeston {
public:
    HeadlessWeston(const QString& runtimeFolder, const QString& socket) : m_socket(runtimeFolder + '/' + socket)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder);
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.remove(QStringLiteral("DISPLAY"));
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStringLiteral("weston"), {QStringLiteral("--backend=headless-backend.so"),
                                                   QStringLiteral("--socket=") + socket,
                                                   QStringLiteral("--idle-time=0")});
    }
    ~HeadlessWeston()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }
    // True once its socket is there for clients; false when it ended or never made one.
    bool waitUntilListening()
    {
        return QTest::qWaitFor([this] { return QFile::exists(m_socket) || m_process.state() == QProcess::NotRunning; },
                               20000) &&
               m_process.state() == QProcess::Running && QFile::exists(m_socket);
    }
    QByteArray output() { return m_process.readAll(); }

private:
    QString m_socket;
    QProcess m_process;
};

TEST(Wayland, TheProgramRunsAsAWaylandClientAndPaintsTheSampleComposition)
{
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("weston")).isEmpty())
        << "weston is not installed (scripts/install-deps.sh installs it)";
    const testing::TemporaryFolder temp;
    ASSERT_FALSE(temp.path().empty());
    const QString root = QString::fromStdString(temp.path());
    // Wayland wants its runtime folder private to the user.
    const QString runtime = root + "/runtime";
    ASSERT_EQ(::mkdir(QFile::encodeName(runtime).constData(), 0700), 0);
    const QString home = root + "/home";
    ASSERT_TRUE(QDir().mkpath(home + "/.config"));
    // The sample with its pictures, so the program writes nothing beside the repository's copy.
    const QDir examples(QStringLiteral(TAVOL_SOURCE_DIR "/examples"));
    for (const QString& name : examples.entryList({"*.tavol", "*.jpg", "*.png", "*.bmp"}, QDir::Files))
        ASSERT_TRUE(QFile::copy(examples.filePath(name), root + '/' + name)) << name.toStdString();

    const QString socket = QStringLiteral("tavol-test-%1").arg(::getpid());
    HeadlessWeston weston(runtime, socket);
    ASSERT_TRUE(weston.waitUntilListening()) << weston.output().constData();

    QProcess tavol;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), socket);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + "/.config");
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + "/.cache");
    environment.insert(QString::fromLatin1(FirstPaintReport::kSwitch), QStringLiteral("1"));
    environment.remove(QStringLiteral("DISPLAY")); // no X server to fall back on
    tavol.setProcessEnvironment(environment);
    tavol.start(QStringLiteral(TAVOL_DESKTOP), {root + "/sample.tavol"});
    ASSERT_TRUE(tavol.waitForFinished(120000)) << "tavol did not end: " << tavol.readAllStandardError().constData();
    const QString out = QString::fromUtf8(tavol.readAllStandardOutput());
    const QString err = QString::fromUtf8(tavol.readAllStandardError());
    EXPECT_EQ(tavol.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(tavol.exitCode(), 0) << err.toStdString();

    const QRegularExpressionMatch painted =
        QRegularExpression(QStringLiteral("^first paint: (\\S+) (\\d+)x(\\d+) colours=(\\d+)$"),
                           QRegularExpression::MultilineOption)
            .match(out);
    ASSERT_TRUE(painted.hasMatch()) << out.toStdString() << err.toStdString();
    EXPECT_EQ(painted.captured(1), QStringLiteral("wayland"));
    EXPECT_GT(painted.captured(2).toInt(), 100);
    EXPECT_GT(painted.captured(3).toInt(), 100);
    // The paper alone is a handful of colours; the sample's four photographs are thousands.
    EXPECT_GT(painted.captured(4).toInt(), 1000);
}

} // namespace
} // namespace tavol

#pragma once

#include "app/DocTemplate.h"
#include "app/TavolApp.h"
#include "model/TavolDoc.h"
#include "platform/FilePath.h"
#include "platform/RecordingMessageService.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPoint>
#include <QSettings>
#include <QTest>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace tavol {
class CTavolView;
}

namespace tavol::testing {

// Settings in a temporary folder for every test, messages recorded and answered from a script,
// and the whole program started on demand.
class AppFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.filePath("config"));
        QApplication::setQuitOnLastWindowClosed(false);
        // A home of the test's own, so that the places and the first folder shown are the same
        // on every machine and no test reads the user's desktop configuration.
        saved_home = qgetenv("HOME");
        saved_config_home = qgetenv("XDG_CONFIG_HOME");
        ASSERT_TRUE(QDir(dir.path()).mkpath("home"));
        qputenv("HOME", QFile::encodeName(path("home")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(path("home/.config")));
    }

    void TearDown() override
    {
        app.reset();
        flushDeletes();
        qputenv("HOME", saved_home);
        if (saved_config_home.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", saved_config_home);
    }

    // Starts the program with these arguments; the InitInstance result is returned.
    bool start(const QStringList& arguments = {})
    {
        std::vector<std::string> bytes;
        for (const QString& argument : arguments)
            bytes.push_back(FilePath::fromQt(argument));
        return startWithBytes(bytes);
    }
    // The same with the arguments as the system hands them over.
    bool startWithBytes(const std::vector<std::string>& arguments)
    {
        app = std::make_unique<CTavolApp>(&messages);
        return app->InitInstance(arguments);
    }

    // Ends the program as the event loop's end does.
    void stop()
    {
        app->ExitInstance();
        app.reset();
        flushDeletes();
    }

    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    CMainFrame* frame() const { return app->mainFrame(); }
    // Lets the event loop run until every open composition holds its pictures (they are decoded
    // in the background once it shows); false when that took more than a minute.
    bool waitForPictures() const;
    // The centre of a picture as the view last painted it, in the viewport's pixels.
    static QPoint centreOf(CTavolView* view, int index);

    QString path(const QString& name) const { return dir.filePath(name); }
    // Writes a composition holding one solid picture per colour; returns its path.
    QString writeComposition(const QString& name, const std::vector<unsigned>& colours);

    QTemporaryDir dir;
    QByteArray saved_home;
    QByteArray saved_config_home;
    RecordingMessageService messages;
    std::unique_ptr<CTavolApp> app;
};

inline bool AppFixture::waitForPictures() const
{
    return QTest::qWaitFor([this] {
        for (const CTavolDoc* document : app->docTemplate()->documents())
            if (document->picturesLoading() > 0)
                return false;
        return true;
    }, 60000);
}

} // namespace tavol::testing

/*
 * Runs tavol-cli with its help and version arguments and checks what each prints, then checks that
 * the manual page mentions every command and option the help's usage block names. Each run goes
 * through cli(), which turns the child's raw output into text so the checks can compare strings.
 */
#include "platform/ProgramVersion.h"
#include "support/CliRun.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace tavol {
namespace {

// What --help and --version print is text.
struct TextRun {
    int exitCode = -1;
    QString out;
    QString err;
};

TextRun cli(const QStringList& args)
{
    // The child runs in the temporary directory with a one-minute timeout, and its output bytes
    // are read as UTF-8.
    const testing::CliRun run = testing::runCli(QStringLiteral(TAVOL_CLI), args, QDir::tempPath(), 60000);
    return {run.exitCode, QString::fromUtf8(run.out), QString::fromUtf8(run.err)};
}

class CliHelp : public ::testing::TestWithParam<const char*> {};

TEST_P(CliHelp, PrintsTheUsageOnStdoutAndSucceeds)
{
    const TextRun run = cli({GetParam()});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    EXPECT_TRUE(run.out.startsWith("usage:\n")) << run.out.toStdString();
    // The trailing space after each command name means only usage lines count, so a command
    // mentioned in passing does not pass the check.
    for (const char* command : {"info", "new", "save", "render", "print"})
        EXPECT_TRUE(run.out.contains(QStringLiteral("tavol-cli %1 ").arg(command))) << command;
    EXPECT_TRUE(run.out.contains("exit status: 0 done, 1 the work failed, 2 bad arguments"));
}

INSTANTIATE_TEST_SUITE_P(Spellings, CliHelp, ::testing::Values("--help", "-h", "help"));

TEST(CliVersion, PrintsTheVersionTheInfoDialogShows)
{
    // Called with no arguments, versionText() gives the program's own version, which --version
    // must print after the program name.
    EXPECT_EQ(versionText(), "1.1 build 008");
    EXPECT_EQ(versionText(2, 0, 123), "2.0 build 123");
    const TextRun run = cli({"--version"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("tavol-cli 1.1 build 008\n"));
}

// The manual page as a reader sees its words: roff's escaped hyphens as hyphens, no font changes.
QString manualText()
{
    QFile file(QStringLiteral(TAVOL_MAN_PAGE));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(file.readAll());
    // Unescaping \- and removing \fB, \fI, \fR and \fP leaves plain words, so options such as
    // --true-size can match as the reader sees them.
    text.replace(QStringLiteral("\\-"), QStringLiteral("-"));
    text.remove(QRegularExpression(QStringLiteral("\\\\f[BIRP]")));
    return text;
}

TEST(CliManual, DocumentsEveryCommandAndOptionThatHelpNames)
{
    const QString manual = manualText();
    ASSERT_FALSE(manual.isEmpty()) << TAVOL_MAN_PAGE;
    EXPECT_TRUE(manual.contains(QStringLiteral("\"Tavol 1.1 build 008\""))) << "version in the title line";

    const TextRun run = cli({"--help"});
    ASSERT_EQ(run.exitCode, 0);
    // Only the text up to the first blank line counts as the usage block.
    const QString usage = run.out.section(QStringLiteral("\n\n"), 0, 0);
    QStringList words;
    for (const auto& match : QRegularExpression(QStringLiteral("^  tavol-cli (\\w+)"), QRegularExpression::MultilineOption)
                                 .globalMatch(usage))
        words << match.captured(1);
    // The lookbehind keeps "-size" inside "--true-size" from being taken as an option of its own.
    for (const auto& match :
         QRegularExpression(QStringLiteral("(?<![\\w-])(--?[a-z]+(?:-[a-z]+)*)")).globalMatch(usage))
        words << match.captured(1);
    words.removeDuplicates();
    // A floor of twelve words shows the patterns actually found commands and options.
    ASSERT_GE(words.size(), 12) << words.join(' ').toStdString();
    for (const QString& word : words) {
        // Guards on both sides stop "--page" from matching inside a longer word such as "--pages".
        EXPECT_TRUE(manual.contains(QRegularExpression(QStringLiteral("(?<![\\w-])%1(?![\\w-])")
                                                           .arg(QRegularExpression::escape(word)))))
            << word.toStdString() << " is not in the manual page";
    }
}

} // namespace
} // namespace tavol

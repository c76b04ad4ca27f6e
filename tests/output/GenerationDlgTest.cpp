/*
 * Checks the image generation dialog at three levels: the static rule that fills two of
 * resolution, width and height from the third, the helper that joins a folder and a file name, and
 * the live dialog. The live tests run the dialog modally and act inside it through
 * testing::answerNextModal, with key clicks, pastes and mouse clicks. Messages and yes/no answers
 * go through a RecordingMessageService, which records what was shown and replays scripted answers.
 * Pressing OK checks, in turn, the folder, the file name, the pixel size, an existing file and the
 * colour profile, and a failed check leaves the dialog open.
 */
#include "output/FolderDialog.h"
#include "output/GenerationDlg.h"

#include "platform/RecordingMessageService.h"
#include "support/ColourPictures.h"
#include "support/Modal.h"
#include "support/Pictures.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <climits>
#include <gtest/gtest.h>

namespace tavol {
namespace {

using Values = CGenerationDlg::ImageValues;
using Field = CGenerationDlg::Field;

// One row of the rule table: the paper in centimetres, the three values before typing, the field
// the user typed into, and the three values the rule must return.
struct RuleCase {
    const char* name;
    double paperWidth, paperHeight;
    Values before;
    Field typed;
    Values after;
};

// Names each case by its label in gtest's output instead of dumping the struct's bytes.
void PrintTo(const RuleCase& c, std::ostream* os)
{
    *os << c.name;
}

class GenerationRule : public ::testing::TestWithParam<RuleCase> {};

TEST_P(GenerationRule, ComputesTheOtherTwoFromTheTypedField)
{
    const RuleCase& c = GetParam();
    // ApplyRule is static, so the rule is checked without building a dialog or running an event
    // loop.
    EXPECT_EQ(CGenerationDlg::ApplyRule(c.paperWidth, c.paperHeight, c.before, c.typed), c.after);
}

// The sizes here match inch size times resolution plus a half, cut toward zero: 29.7 / 2.54 × 200
// = 2338.58 gives 2339, and × -100 = -1169.29 gives -1168 rather than -1169. A typed width sets
// the resolution and keeps the paper's ratio: 1000 × 21 / 29.7 = 707.07 gives 707.
const RuleCase kRuleCases[] = {
    {"A4LandscapeAt200", 29.7, 21, {200, 0, 0}, Field::Resolution, {200, 2339, 1654}},
    {"A4PortraitAt200", 21, 29.7, {200, 0, 0}, Field::Resolution, {200, 1654, 2339}},
    {"A4PortraitAt300", 21, 29.7, {300, 1654, 2339}, Field::Resolution, {300, 2480, 3508}},
    // The typed value stays; the resolution is a whole number the sizes are not computed from.
    {"Width1000", 29.7, 21, {200, 1000, 1654}, Field::Width, {86, 1000, 707}},
    {"Height500", 29.7, 21, {86, 1000, 500}, Field::Height, {60, 707, 500}},
    {"NegativeResolutionGivesNegativeSizes", 29.7, 21, {-100, 1, 1}, Field::Resolution, {-100, -1168, -826}},
    // Nothing divides by zero: without a paper side nothing is computed.
    {"ZeroPaperWidth", 0, 21, {200, 1000, 5}, Field::Width, {200, 1000, 5}},
    {"ZeroPaperHeight", 29.7, 0, {200, 1000, 5}, Field::Height, {200, 1000, 5}},
    {"NegativePaper", -29.7, 21, {300, 1, 1}, Field::Resolution, {300, 1, 1}},
    // Beyond what an int field holds: its largest value, which OK refuses.
    {"HugeResolution", 29.7, 21, {1e300, 1, 1}, Field::Resolution, {1e300, INT_MAX, INT_MAX}},
    // ... and a resolution beyond every double stays as it was.
    {"HugeWidthOnATinyPaper", 1e-306, 21, {200, 1000, 5}, Field::Width, {200, 1000, INT_MAX}},
};

// The generator turns each case's name into the test's name, so every name in the table must be
// unique and made only of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, GenerationRule, ::testing::ValuesIn(kRuleCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct JoinCase {
    const char* folder;
    const char* file;
    const char* path;
};

void PrintTo(const JoinCase& c, std::ostream* os)
{
    *os << c.folder << " + " << c.file;
}

class JoinPath : public ::testing::TestWithParam<JoinCase> {};

TEST_P(JoinPath, PutsExactlyOneSeparatorBetween)
{
    EXPECT_EQ(CGenerationDlg::JoinPath(QString::fromUtf8(GetParam().folder), QString::fromUtf8(GetParam().file)),
              QString::fromUtf8(GetParam().path));
}

// Covers doubled trailing separators, the root folder and a non-ASCII file name, which has to
// survive the UTF-8 round trip unchanged.
const JoinCase kJoinCases[] = {
    {"/home/ann/out", "page.jpg", "/home/ann/out/page.jpg"},
    {"/home/ann/out/", "page.jpg", "/home/ann/out/page.jpg"},
    {"/home/ann/out//", "page.jpg", "/home/ann/out/page.jpg"},
    {"/", "page.jpg", "/page.jpg"},
    {"out", "p\u00E4ge.png", "out/p\u00E4ge.png"},
};

INSTANTIATE_TEST_SUITE_P(Table, JoinPath, ::testing::ValuesIn(kJoinCases));

// The dialog on an A4 landscape page at 200 dpi, run modally; each test acts inside it.
class GenerationDialog : public ::testing::Test {
protected:
    // Values are stored before exec, so the fields show what the dialog reads from these members
    // when it opens.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        dialog.m_paper_width = 29.7;
        dialog.m_paper_height = 21;
        dialog.m_resolution = 200;
        dialog.m_folder = dir.path();
    }

    // Runs the dialog with body acting on it; the dialog is cancelled afterwards unless the body
    // closed it. Returns what exec returned.
    int run(std::function<void()> body)
    {
        bool ran = false;
        // The handler runs once the dialog is showing and exec is blocking; without it exec would
        // wait for a user forever.
        testing::answerNextModal([&](QWidget*) {
            ran = true;
            body();
            if (dialog.isVisible())
                dialog.reject();
        });
        const int result = dialog.exec();
        // Fails the test if the dialog never became modal, in which case the body's checks would
        // pass silently by never running.
        EXPECT_TRUE(ran);
        return result;
    }

    static void retype(QLineEdit* field, const QString& text)
    {
        field->setFocus();
        field->selectAll();
        // keyClicks sends one key at a time, so the rule runs on each partial text, "1", "10" and
        // "100", before reaching "1000".
        QTest::keyClicks(field, text);
    }

    // Replaces the field's text at once, as pasting does ("-" alone would not read as a number).
    static void paste(QLineEdit* field, const QString& text)
    {
        QGuiApplication::clipboard()->setText(text);
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    }

    QStringList fields() const
    {
        return {dialog.resolutionField()->text(), dialog.widthField()->text(), dialog.heightField()->text()};
    }

    void clickOk() { QTest::mouseClick(dialog.okButton(), Qt::LeftButton); }

    QTemporaryDir dir;
    RecordingMessageService messages;
    // Declared after messages because it is built holding a reference to messages, and members are
    // built in declaration order.
    CGenerationDlg dialog{messages};
};

TEST_F(GenerationDialog, TypingRunsOneRuleAndNoCascade)
{
    run([&] {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Image generation"));
        EXPECT_EQ(dialog.paperWidthField()->text(), QStringLiteral("29.7"));
        EXPECT_EQ(dialog.paperHeightField()->text(), QStringLiteral("21"));
        EXPECT_TRUE(dialog.paperWidthField()->isReadOnly());
        EXPECT_EQ(fields(), QStringList({"200", "2339", "1654"}));
        EXPECT_EQ(dialog.fileNameField()->text(), QStringLiteral("*.jpg"));
        EXPECT_EQ(dialog.folderField()->text(), dir.path());

        // Width 1000 gives 1000 × 2.54 / 29.7 = 85.5, shown as 86, and a height kept in the
        // paper's ratio.
        retype(dialog.widthField(), "1000");
        // 86 dpi would give 1006 x 711: the sizes are not computed again from it.
        EXPECT_EQ(fields(), QStringList({"86", "1000", "707"}));
        retype(dialog.heightField(), "500");
        EXPECT_EQ(fields(), QStringList({"60", "707", "500"}));
        // 0.5 dpi gives 11.69 × 0.5 + 0.5 = 6.35, so 6, and 8.27 × 0.5 + 0.5 = 4.63, so 4.
        retype(dialog.resolutionField(), "0.5");
        EXPECT_EQ(fields(), QStringList({"0.5", "6", "4"})); // "0." was typed on the way
    });
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(GenerationDialog, AFieldThatDoesNotParseIsReportedAndGetsItsValueBack)
{
    run([&] {
        retype(dialog.resolutionField(), "300");
        dialog.resolutionField()->selectAll();
        // Deleting the whole selected text leaves an empty field, which does not parse as a
        // number.
        QTest::keyClick(dialog.resolutionField(), Qt::Key_Backspace);
        EXPECT_EQ(messages.texts(), std::vector<std::string>({"Please enter a number."}));
        // The resolution is back at 300, and no rule ran on the empty text.
        EXPECT_EQ(fields(), QStringList({"300", "3508", "2480"}));
        messages.clear();
        // Nothing is selected here, so the "x" is added to the width's text, which then is no
        // integer.
        QTest::keyClicks(dialog.widthField(), "x");
        EXPECT_EQ(messages.texts(), std::vector<std::string>({"Please enter an integer."}));
        EXPECT_EQ(fields(), QStringList({"300", "3508", "2480"}));
    });
}

TEST_F(GenerationDialog, OkChecksTheFolderFirstThenTheFileName)
{
    const int result = run([&] {
        // An empty folder is reported first, while the file name still holds the "*.jpg" pattern.
        dialog.folderField()->clear();
        clickOk();
        dialog.folderField()->setText(dir.path());
        // With the folder back, the "*.jpg" pattern is refused as no file name, and the dialog
        // stays open.
        clickOk();
        EXPECT_TRUE(dialog.isVisible());
        dialog.fileNameField()->setText("page.png");
        clickOk();
    });
    EXPECT_EQ(messages.texts(), std::vector<std::string>({"Please enter a folder name", "Please enter a file name"}));
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(dialog.m_full_path, dir.filePath("page.png"));
    // The accepted sizes are those of 200 dpi on A4 landscape, untouched since the dialog opened.
    EXPECT_EQ(dialog.m_image_width, 2339);
    EXPECT_EQ(dialog.m_image_height, 1654);
}

struct RefusedCase {
    const char* name;
    const char* resolution; // pasted first
    const char* width;      // then pasted, when given
};

void PrintTo(const RefusedCase& c, std::ostream* os)
{
    *os << c.name;
}

class RefusedSize : public GenerationDialog, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedSize, StaysOpenWithAMessage)
{
    const RefusedCase& c = GetParam();
    const int result = run([&] {
        dialog.fileNameField()->setText("page.png");
        paste(dialog.resolutionField(), c.resolution);
        // The width is pasted only in the rows that give one, after the resolution so that it
        // wins.
        if (*c.width)
            paste(dialog.widthField(), c.width);
        clickOk();
        EXPECT_TRUE(dialog.isVisible());
    });
    // Rejected because run cancels the dialog, which the refused OK left open.
    EXPECT_EQ(result, QDialog::Rejected);
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_EQ(messages.texts().front(), CGenerationDlg::kSizeRefused);
    EXPECT_FALSE(QFile::exists(dir.filePath("page.png")));
}

// At 30000 dpi the width would be 29.7 / 2.54 × 30000, about 350787 pixels.
const RefusedCase kRefusedCases[] = {
    {"ZeroResolution", "0", ""},
    {"NegativeResolution", "-200", ""},
    {"ZeroWidth", "200", "0"},
    {"NegativeWidth", "200", "-5"},
    {"SideBeyond32767", "30000", ""},
    // 20000 x 14141 is within each side but beyond 2^28 pixels.
    {"MoreThan2To28Pixels", "200", "20000"},
};

INSTANTIATE_TEST_SUITE_P(Table, RefusedSize, ::testing::ValuesIn(kRefusedCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Sizes generation can make are taken even when the resolution they show rounds to 0: the
// generation uses the pixel size, never the resolution shown.
struct AcceptedCase {
    const char* name;
    Field typed;
    const char* text;
    QStringList shown; // resolution, width, height once typed
    int width, height;
};

void PrintTo(const AcceptedCase& c, std::ostream* os)
{
    *os << c.name;
}

class AcceptedSize : public GenerationDialog, public ::testing::WithParamInterface<AcceptedCase> {};

TEST_P(AcceptedSize, IsTakenAsShown)
{
    const AcceptedCase& c = GetParam();
    const int result = run([&] {
        dialog.fileNameField()->setText("page.png");
        paste(c.typed == Field::Resolution ? dialog.resolutionField()
              : c.typed == Field::Width    ? dialog.widthField()
                                           : dialog.heightField(),
              c.text);
        EXPECT_EQ(fields(), c.shown);
        clickOk();
    });
    EXPECT_TRUE(messages.shown().empty()) << messages.texts().front();
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(dialog.m_image_width, c.width);
    EXPECT_EQ(dialog.m_image_height, c.height);
    EXPECT_EQ(dialog.m_full_path, dir.filePath("page.png"));
}

// A width of 5 gives 5 × 2.54 / 29.7 = 0.43 dpi, shown as 0, and a height of 5 × 21 / 29.7 + 0.5 =
// 4.04, so 4. OK still takes 5 × 4.
const AcceptedCase kAcceptedCases[] = {
    {"Width5ShowsResolution0", Field::Width, "5", {"0", "5", "4"}, 5, 4},
    {"Height1ShowsResolution0", Field::Height, "1", {"0", "1", "1"}, 1, 1},
    {"Width6ShowsResolution0", Field::Width, "6", {"0", "6", "4"}, 6, 4},
    {"HalfADotPerInch", Field::Resolution, "0.5", {"0.5", "6", "4"}, 6, 4},
};

INSTANTIATE_TEST_SUITE_P(Table, AcceptedSize, ::testing::ValuesIn(kAcceptedCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GenerationDialog, AnExistingFileIsReplacedOnlyWhenTheUserSaysYes)
{
    QFile photo(dir.filePath("photo.jpg"));
    ASSERT_TRUE(photo.open(QIODevice::WriteOnly));
    photo.close();
    // Answers are taken in this order: the first OK gets No, the second gets Yes.
    messages.scriptAnswer(MessageAnswer::No);
    messages.scriptAnswer(MessageAnswer::Yes);
    const int result = run([&] {
        // The trailing separator must not double in the path of the question or of m_full_path.
        dialog.folderField()->setText(dir.path() + "/");
        dialog.fileNameField()->setText("photo.jpg");
        clickOk();
        EXPECT_TRUE(dialog.isVisible()); // No: back to the dialog
        clickOk();
    });
    ASSERT_EQ(messages.shown().size(), 2u);
    // The question's text carries the joined path and its spacing, including the space before the
    // question mark.
    const std::string question =
        "File " + dir.filePath("photo.jpg").toStdString() + " already exists, do you want to replace it ?";
    EXPECT_EQ(messages.shown()[0].text, question);
    EXPECT_EQ(messages.shown()[0].buttons, MessageButtons::YesNo);
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(dialog.m_full_path, dir.filePath("photo.jpg"));
}

// Answers the folder chooser: checks where it starts, then chooses folder; then, when given,
// runs afterChoosing as the chooser closes.
void answerChooser(const QString& expectedStart, const QString& folder, std::function<void()> afterChoosing = {})
{
    testing::answerNextModal([=](QWidget* shown) {
        // Only a QFileDialog is expected here; any other modal window fails the test and is left
        // unanswered.
        auto* chooser = qobject_cast<QFileDialog*>(shown);
        ASSERT_NE(chooser, nullptr);
        EXPECT_EQ(chooser->windowTitle(), QStringLiteral("Select the directory to generate file "));
        EXPECT_EQ(chooser->fileMode(), QFileDialog::Directory);
        // QDir comparison ignores how the start path is spelled, such as a trailing separator.
        EXPECT_EQ(QDir(chooser->directory()), QDir(expectedStart));
        if (afterChoosing)
            QObject::connect(chooser, &QDialog::accepted, afterChoosing);
        if (folder.isEmpty()) {
            chooser->reject();
            return;
        }
        chooser->setDirectory(folder);
        QMetaObject::invokeMethod(chooser, "accept"); // what its Choose button does
    });
}

TEST_F(GenerationDialog, ChoosingAFolderPutsEveryStoredValueBackIncludingTheFileName)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir("chosen"));
    const QString chosen = dir.filePath("chosen");
    run([&] {
        dialog.fileNameField()->setText("page.jpg");
        // This text is never read: the chooser must start from m_folder.
        dialog.folderField()->setText("/typed/but/not/read");
        // Cancelled: every field keeps its text.
        answerChooser(dir.path(), {});
        QTest::mouseClick(dialog.chooseFolderButton(), Qt::LeftButton);
        EXPECT_EQ(dialog.fileNameField()->text(), QStringLiteral("page.jpg"));
        EXPECT_EQ(dialog.folderField()->text(), QStringLiteral("/typed/but/not/read"));
        // Chosen: starts at the stored folder, not at the typed one.
        answerChooser(dir.path(), chosen);
        QTest::mouseClick(dialog.chooseFolderButton(), Qt::LeftButton);
        EXPECT_EQ(dialog.folderField()->text(), chosen);
        // A chosen folder also puts the file name back to its pattern, dropping "page.jpg".
        EXPECT_EQ(dialog.fileNameField()->text(), QStringLiteral("*.jpg"));
    });
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(GenerationDialog, AChosenFolderThatIsGoneEmptiesTheFolder)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir("vanishing"));
    const QString vanishing = dir.filePath("vanishing");
    run([&] {
        // The folder is removed as the chooser accepts, so the dialog finds it gone when it checks
        // the choice.
        answerChooser(dir.path(), vanishing, [vanishing] { QDir(vanishing).removeRecursively(); });
        QTest::mouseClick(dialog.chooseFolderButton(), Qt::LeftButton);
        EXPECT_EQ(dialog.folderField()->text(), QString());
        // The stored folder is cleared as well as the field, so OK would then report a missing
        // folder.
        EXPECT_TRUE(dialog.m_folder.isEmpty());
    });
    EXPECT_EQ(messages.texts(), std::vector<std::string>({"Directory does not exists"}));
}

// The picture may be made in a lab's or a printer's profile: one that cannot be used is refused
// while the user can still choose another.
TEST_F(GenerationDialog, AColourProfileThatCannotBeUsedKeepsTheDialogOpen)
{
    const QString garbage = dir.filePath("garbage.icc"), wide = dir.filePath("wide.icc");
    // 400 copies of one letter: long enough to be a file, but not readable as an ICC profile.
    ASSERT_TRUE(testing::writeFile(garbage.toStdString(), std::string(400, 'x')));
    ASSERT_TRUE(testing::writeFile(wide.toStdString(), testing::wideGamutProfile()));
    const int result = run([&] {
        EXPECT_TRUE(dialog.profileField()->text().isEmpty());
        // An empty field means sRGB, shown only as a placeholder and never as text.
        EXPECT_EQ(dialog.profileField()->placeholderText(), QStringLiteral("sRGB"));
        dialog.fileNameField()->setText("page.png");
        dialog.profileField()->setText(garbage);
        clickOk();
        EXPECT_TRUE(dialog.isVisible());
        // Focus moves to the refused field so the user can correct it at once.
        EXPECT_EQ(dialog.focusWidget(), dialog.profileField());
        dialog.profileField()->setText(wide);
        clickOk();
    });
    EXPECT_EQ(messages.texts(), std::vector<std::string>({"The colour profile " + garbage.toStdString() +
                                                          " cannot be used: it is not an ICC profile that can be read."}));
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(dialog.m_profile, wide);
}

} // namespace
} // namespace tavol

/*
 * Builds the group of print quality widgets and maps an OutputOptions to them and back. setOptions
 * copies each option into its widget and keeps the whole structure; options reads the widgets over
 * that copy. check validates the typed profile through outputColours before the caller uses the
 * options. The profile row and its chooser are created only when the box is built withProfile, and
 * every later use tests m_profile first.
 */
#include "output/OutputOptionsBox.h"

#include "output/ImageGeneration.h"
#include "platform/MessageService.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tavol {

OutputOptionsBox::OutputOptionsBox(bool withProfile, QWidget* parent)
    : QGroupBox(QStringLiteral("Print quality"), parent), m_intent(new QComboBox(this)),
      m_black_point(new QCheckBox(QStringLiteral("Black-point compensation"), this)),
      m_sharpening(new QComboBox(this)), m_finish(new QComboBox(this)),
      m_cut_marks(new QCheckBox(QStringLiteral("Cut marks"), this)),
      m_bleed(new QCheckBox(QStringLiteral("Bleed"), this))
{
    setObjectName(QStringLiteral("outputOptions"));
    // Every widget is created with the box as parent, so Qt deletes them along with it.
    auto* grid = new QGridLayout(this);
    int row = 0;
    if (withProfile) {
        m_profile = new QLineEdit(this);
        m_profile->setObjectName(QStringLiteral("printerProfile"));
        // Left empty, the page goes out in sRGB, as it always did.
        m_profile->setPlaceholderText(QStringLiteral("None (sRGB)"));
        m_profile->setToolTip(QStringLiteral("The ICC profile of the printer and paper the page is converted into"));
        m_choose = new QPushButton(QStringLiteral("Choose profile..."), this);
        grid->addWidget(new QLabel(QStringLiteral("Printer profile :"), this), row, 0);
        grid->addWidget(m_profile, row, 1, 1, 2);
        grid->addWidget(m_choose, row, 3);
        ++row;
        connect(m_choose, &QPushButton::clicked, this, &OutputOptionsBox::chooseProfile);
    }
    // Indexed by the enumerations' values.
    m_intent->addItems({QStringLiteral("Perceptual"), QStringLiteral("Relative colorimetric")});
    m_intent->setObjectName(QStringLiteral("intent"));
    m_intent->setToolTip(QStringLiteral("Perceptual compresses every colour into what the printer can print; "
                                        "relative colorimetric keeps those it can exactly and clips the others"));
    grid->addWidget(new QLabel(QStringLiteral("Intent :"), this), row, 0);
    grid->addWidget(m_intent, row, 1);
    m_black_point->setObjectName(QStringLiteral("blackPoint"));
    grid->addWidget(m_black_point, row, 2, 1, 2);
    ++row;

    // The item order must match Sharpening and PaperFinish, because setOptions and options convert
    // between index and enumerator by plain casts.
    m_sharpening->addItems({QStringLiteral("None"), QStringLiteral("Low"), QStringLiteral("Standard"),
                            QStringLiteral("High")});
    m_sharpening->setObjectName(QStringLiteral("sharpening"));
    m_sharpening->setToolTip(QStringLiteral("Output sharpening, set in millimetres on paper, so a print looks "
                                            "alike at any resolution"));
    m_finish->addItems({QStringLiteral("Matte"), QStringLiteral("Glossy")});
    m_finish->setObjectName(QStringLiteral("paperFinish"));
    grid->addWidget(new QLabel(QStringLiteral("Sharpening :"), this), row, 0);
    grid->addWidget(m_sharpening, row, 1);
    grid->addWidget(new QLabel(QStringLiteral("Paper :"), this), row, 2);
    grid->addWidget(m_finish, row, 3);
    ++row;

    m_cut_marks->setObjectName(QStringLiteral("cutMarks"));
    m_cut_marks->setToolTip(QStringLiteral("Lines at the corners of each picture to cut along"));
    m_bleed->setObjectName(QStringLiteral("bleed"));
    m_bleed->setToolTip(QStringLiteral("Pictures that touch the paper's edge run 2 mm beyond it, for borderless "
                                       "printing"));
    grid->addWidget(m_cut_marks, row, 0, 1, 2);
    grid->addWidget(m_bleed, row, 2, 1, 2);
    grid->setColumnStretch(1, 1);

    // Intent and black point only mean something with a profile to convert into.
    if (m_profile) {
        const auto follow = [this] {
            // Text that is blank or only spaces counts as no profile, matching how options trims
            // it.
            const bool converting = !m_profile->text().trimmed().isEmpty();
            m_intent->setEnabled(converting);
            m_black_point->setEnabled(converting);
        };
        connect(m_profile, &QLineEdit::textChanged, this, follow);
        // It runs once directly so the enabled state is right before any text change.
        follow();
    }
    // Shows the default options and gives m_options defaults for the fields no widget shows.
    setOptions({});
}

void OutputOptionsBox::setOptions(const OutputOptions& options)
{
    // The structure is kept whole so that options returns scaleX, scaleY and, without a profile
    // row, printerProfile unchanged, since no widget edits them.
    m_options = options;
    if (m_profile)
        m_profile->setText(QString::fromStdString(options.printerProfile));
    m_intent->setCurrentIndex(int(options.intent));
    m_black_point->setChecked(options.blackPointCompensation);
    m_sharpening->setCurrentIndex(int(options.sharpening));
    m_finish->setCurrentIndex(int(options.finish));
    m_cut_marks->setChecked(options.cutMarks);
    m_bleed->setChecked(options.bleed);
}

OutputOptions OutputOptionsBox::options() const
{
    OutputOptions options = m_options;
    if (m_profile)
        options.printerProfile = m_profile->text().trimmed().toStdString();
    options.intent = RenderingIntent(m_intent->currentIndex());
    options.blackPointCompensation = m_black_point->isChecked();
    options.sharpening = Sharpening(m_sharpening->currentIndex());
    options.finish = PaperFinish(m_finish->currentIndex());
    options.cutMarks = m_cut_marks->isChecked();
    options.bleed = m_bleed->isChecked();
    return options;
}

bool OutputOptionsBox::check(MessageService& messages)
{
    // Without a profile row there is nothing to convert into, so nothing can fail.
    if (!m_profile)
        return true;
    std::string problem;
    // When outputColours returns false it has filled problem; that text is shown, and the field is
    // focused and selected so the user can correct it.
    if (outputColours(m_profile->text().trimmed().toStdString(), problem))
        return true;
    messages.showMessage(problem);
    m_profile->setFocus();
    m_profile->selectAll();
    return false;
}

void OutputOptionsBox::chooseProfile()
{
    // From the profile named already, else from where the system keeps its profiles.
    QString start = m_profile->text().trimmed();
    // When the field is blank and that folder is missing, start stays empty and the dialog opens
    // wherever it does by default.
    if (start.isEmpty() && QFileInfo(QStringLiteral("/usr/share/color/icc")).isDir())
        start = QStringLiteral("/usr/share/color/icc");
    const QString chosen = QFileDialog::getOpenFileName(this, QStringLiteral("Printer profile"), start,
                                                        QStringLiteral("ICC profiles (*.icc *.icm);;All files (*)"));
    // A cancelled dialog returns an empty name, which leaves the field as it was. Setting the text
    // emits textChanged, which enables or disables intent and black point.
    if (!chosen.isEmpty())
        m_profile->setText(chosen);
}

} // namespace tavol

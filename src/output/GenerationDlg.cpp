#include "output/GenerationDlg.h"

#include "output/OutputOptionsBox.h"

#include "output/DialogButtons.h"
#include "output/FolderDialog.h"
#include "output/ImageGeneration.h"
#include "output/OutputGeometry.h"
#include "output/OutputOptionsBox.h"
#include "output/PageFiles.h"
#include "platform/FieldExchange.h"
#include "platform/MessageService.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <climits>
#include <cmath>

namespace tavol {

namespace {

bool positiveSide(double cm)
{
    return std::isfinite(cm) && cm > 0;
}

// A computed pixel count as the int field holds it: beyond the int range it shows the nearest
// end of it, which OK refuses like any other size too large.
int pixelField(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= double(INT_MAX))
        return INT_MAX;
    if (v <= double(INT_MIN))
        return INT_MIN;
    return int(v);
}

QLineEdit* numberEdit(QWidget* parent, const char* number)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(number));
    edit->setMinimumWidth(95);
    return edit;
}

// One row of a group: label, field, unit.
void addRow(QGridLayout* grid, int row, const char* label, QWidget* field, const char* unit)
{
    auto* text = new QLabel(QString::fromLatin1(label));
    text->setMinimumWidth(90); // the fields of both groups line up
    grid->addWidget(text, row, 0);
    grid->addWidget(field, row, 1);
    grid->addWidget(new QLabel(QString::fromLatin1(unit)), row, 2);
}

} // namespace

CGenerationDlg::ImageValues CGenerationDlg::ApplyRule(double W, double H, ImageValues values, Field typed)
{
    if (!positiveSide(W) || !positiveSide(H))
        return values;
    GenerationFields computed;
    switch (typed) {
    case Field::Resolution: computed = fieldsFromResolution(W, H, values.resolution); break;
    case Field::Width: computed = fieldsFromWidth(W, H, values.width); break;
    case Field::Height: computed = fieldsFromHeight(W, H, values.height); break;
    }
    ImageValues out = values;
    // A resolution that comes out of a size too large for any double stays as it was: a field
    // showing "inf" could never be read back.
    if (typed != Field::Resolution && std::isfinite(computed.resolution))
        out.resolution = computed.resolution;
    if (typed != Field::Width)
        out.width = pixelField(computed.width);
    if (typed != Field::Height)
        out.height = pixelField(computed.height);
    return out;
}

QString CGenerationDlg::JoinPath(const QString& folder, const QString& fileName)
{
    QString base = folder;
    while (base.size() > 1 && base.endsWith(QLatin1Char('/')))
        base.chop(1);
    if (base == QLatin1String("/"))
        return base + fileName;
    return base + QLatin1Char('/') + fileName;
}

CGenerationDlg::CGenerationDlg(MessageService& messages, QWidget* parent)
    : QDialog(parent), m_messages(messages), m_paper_width_edit(numberEdit(this, "1003")),
      m_paper_height_edit(numberEdit(this, "1004")), m_resolution_edit(numberEdit(this, "1005")),
      m_width_edit(numberEdit(this, "1007")), m_height_edit(numberEdit(this, "1008")),
      m_folder_edit(new QLineEdit(this)), m_file_name_edit(new QLineEdit(this)),
      m_choose_folder(new QPushButton(QStringLiteral("Choose folder..."), this)),
      m_profile_edit(new QLineEdit(this)), m_choose_profile(new QPushButton(QStringLiteral("Choose profile..."), this)),
      m_every_page_button(new QRadioButton(QStringLiteral("Every page, a file each"), this)),
      m_current_page_button(new QRadioButton(QStringLiteral("The current page only"), this)),
      m_options_box(new OutputOptionsBox(false, this)), m_ok(new QPushButton(QStringLiteral("OK"), this))
{
    setWindowTitle(QStringLiteral("Image generation"));
    m_paper_width_edit->setReadOnly(true);
    m_paper_height_edit->setReadOnly(true);
    m_folder_edit->setObjectName(QStringLiteral("1001"));
    m_choose_folder->setObjectName(QStringLiteral("1002"));
    m_file_name_edit->setObjectName(QStringLiteral("1014"));

    auto* paper = new QGroupBox(QStringLiteral("Paper size"), this);
    auto* paperGrid = new QGridLayout(paper);
    addRow(paperGrid, 0, "Paper width :", m_paper_width_edit, "cm");
    addRow(paperGrid, 1, "Paper height :", m_paper_height_edit, "cm");
    paperGrid->setColumnStretch(3, 1);

    auto* image = new QGroupBox(QStringLiteral("Generated image"), this);
    auto* imageGrid = new QGridLayout(image);
    addRow(imageGrid, 0, "Resolution :", m_resolution_edit, "dpi");
    addRow(imageGrid, 1, "Image width :", m_width_edit, "pixels");
    addRow(imageGrid, 2, "Image height :", m_height_edit, "pixels");
    imageGrid->setColumnStretch(3, 1);

    auto* output = new QGroupBox(QStringLiteral("Output file"), this);
    auto* outputGrid = new QGridLayout(output);
    outputGrid->addWidget(new QLabel(QStringLiteral("Folder :")), 0, 0);
    outputGrid->addWidget(m_folder_edit, 0, 1);
    outputGrid->addWidget(m_choose_folder, 0, 2);
    outputGrid->addWidget(new QLabel(QStringLiteral("Filename :")), 1, 0);
    outputGrid->addWidget(m_file_name_edit, 1, 1);
    // A lab's or a printer's profile; left empty, the picture is sRGB, as most files are.
    m_profile_edit->setPlaceholderText(QStringLiteral("sRGB"));
    outputGrid->addWidget(new QLabel(QStringLiteral("Colour profile :")), 2, 0);
    outputGrid->addWidget(m_profile_edit, 2, 1);
    outputGrid->addWidget(m_choose_profile, 2, 2);
    // Shown for a composition of several pages only (exec): one file holds one page.
    m_pages_label = new QLabel(QStringLiteral("Pages :"), output);
    outputGrid->addWidget(m_pages_label, 3, 0);
    outputGrid->addWidget(m_every_page_button, 3, 1);
    outputGrid->addWidget(m_current_page_button, 4, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(paper);
    layout->addWidget(image);
    layout->addWidget(output);
    layout->addWidget(m_options_box);
    layout->addLayout(cancelThenOk(*this, *m_ok));
    // 260 x 250 dialog units, the row of the colour profile and the output options.
    resize(420, 560);

    // textEdited, unlike textChanged, comes from the user's own typing only: the dialog's writes
    // into the fields never start a rule, so rules do not cascade.
    connect(m_resolution_edit, &QLineEdit::textEdited, this, [this] { OnTyped(Field::Resolution); });
    connect(m_width_edit, &QLineEdit::textEdited, this, [this] { OnTyped(Field::Width); });
    connect(m_height_edit, &QLineEdit::textEdited, this, [this] { OnTyped(Field::Height); });
    connect(m_choose_folder, &QPushButton::clicked, this, &CGenerationDlg::OnChooseFolder);
    connect(m_choose_profile, &QPushButton::clicked, this, &CGenerationDlg::OnChooseProfile);
}

CGenerationDlg::~CGenerationDlg() = default;

int CGenerationDlg::exec()
{
    const ImageValues opened = ApplyRule(m_paper_width, m_paper_height, {m_resolution, m_image_width, m_image_height},
                                         Field::Resolution);
    m_image_width = opened.width;
    m_image_height = opened.height;
    const bool pages = m_page_count > 1;
    for (QWidget* field : {static_cast<QWidget*>(m_pages_label), static_cast<QWidget*>(m_every_page_button),
                           static_cast<QWidget*>(m_current_page_button)})
        field->setVisible(pages);
    (m_every_page ? m_every_page_button : m_current_page_button)->setChecked(true);
    m_every_page_button->setText(QStringLiteral("Every page, a file each (%1 files)").arg(m_page_count));
    m_options_box->setOptions(m_options);
    UpdateData(false);
    // The paper fields only show: the first field to type in gets the focus.
    m_resolution_edit->setFocus();
    m_resolution_edit->selectAll();
    return QDialog::exec();
}

void CGenerationDlg::DoDataExchange(FieldExchange& dx)
{
    dx.field(*m_paper_width_edit, m_paper_width);
    dx.field(*m_paper_height_edit, m_paper_height);
    dx.field(*m_resolution_edit, m_resolution);
    dx.field(*m_width_edit, m_image_width);
    dx.field(*m_height_edit, m_image_height);
    if (dx.failed())
        return;
    if (dx.reading()) {
        m_folder = m_folder_edit->text();
        m_file_name = m_file_name_edit->text();
        m_profile = m_profile_edit->text().trimmed();
    } else {
        m_folder_edit->setText(m_folder);
        m_file_name_edit->setText(m_file_name);
        m_profile_edit->setText(m_profile);
    }
}

bool CGenerationDlg::UpdateData(bool saveAndValidate)
{
    FieldExchange dx(m_messages,
                     saveAndValidate ? FieldExchange::Direction::FromFields : FieldExchange::Direction::ToFields);
    DoDataExchange(dx);
    return !dx.failed();
}

void CGenerationDlg::OnTyped(Field field)
{
    QLineEdit* typed = field == Field::Resolution ? m_resolution_edit
                       : field == Field::Width    ? m_width_edit
                                                  : m_height_edit;
    const bool read = UpdateData(true);
    const ImageValues computed =
        ApplyRule(m_paper_width, m_paper_height, {m_resolution, m_image_width, m_image_height}, field);
    m_resolution = computed.resolution;
    m_image_width = computed.width;
    m_image_height = computed.height;
    // Every stored value goes back to its field, except into the field being typed in when it
    // read well: it shows its value already, and writing it again would put the cursor at the end
    // and turn "0." into "0" under the user's fingers. A field that did not read has had its
    // stored value put back by the exchange.
    const QString keep = typed->text();
    const int cursor = typed->cursorPosition();
    UpdateData(false);
    if (read) {
        typed->setText(keep);
        typed->setCursorPosition(cursor);
    }
}

void CGenerationDlg::OnChooseFolder()
{
    // From the stored folder, not from what the folder field holds now.
    CFolderDialog chooser(this, m_folder);
    if (chooser.DoModal() != CFolderDialog::kOk)
        return;
    m_folder = chooser.GetFolderPath();
    if (!QFileInfo(m_folder).isDir()) {
        m_messages.showMessage("Directory does not exists");
        m_folder.clear();
    }
    // Every field shows its stored value again, including a file name typed since.
    UpdateData(false);
}

void CGenerationDlg::OnChooseProfile()
{
    // From the profile named already, else from where the system keeps its profiles, else from the
    // output folder.
    QString start = m_profile_edit->text().trimmed();
    if (start.isEmpty())
        start = QFileInfo(QStringLiteral("/usr/share/color/icc")).isDir() ? QStringLiteral("/usr/share/color/icc")
                                                                          : m_folder_edit->text();
    const QString chosen = QFileDialog::getOpenFileName(this, QStringLiteral("Colour profile"), start,
                                                        QStringLiteral("ICC profiles (*.icc *.icm);;All files (*)"));
    if (!chosen.isEmpty())
        m_profile_edit->setText(chosen);
}

bool CGenerationDlg::CheckValues()
{
    if (m_folder.isEmpty()) {
        m_messages.showMessage("Please enter a folder name");
        m_folder_edit->setFocus();
        return false;
    }
    if (m_file_name == QLatin1String(kDefaultFileName)) {
        m_messages.showMessage("Please enter a file name");
        m_file_name_edit->setFocus();
        return false;
    }
    // Refused here, while the user can still mend them, rather than by the generation afterwards.
    // The pixel size is what generation makes, so it alone is judged: a resolution not above 0
    // typed by the user gives a size of 0 or less, refused with it, while the whole number shown
    // after a width or height was typed may round to 0 for a small picture that is fine.
    if (!outputSizeAllowed(m_image_width, m_image_height)) {
        static_assert(kMaxOutputSide == 32767 && kMaxOutputPixels == 268435456, "the message names the limits");
        m_messages.showMessage(kSizeRefused);
        m_resolution_edit->setFocus();
        return false;
    }
    std::string problem;
    if (!outputColours(m_profile.toStdString(), problem)) {
        m_messages.showMessage(problem);
        m_profile_edit->setFocus();
        return false;
    }
    return true;
}

void CGenerationDlg::accept()
{
    if (!UpdateData(true) || !CheckValues())
        return;
    const QString path = JoinPath(m_folder, m_file_name);
    const bool everyPage = m_page_count > 1 && m_every_page_button->isChecked();
    // A photo of a chosen name is not destroyed without asking; of several pages' files, the
    // first that exists is named.
    QString existing;
    for (int page = 1; page <= (everyPage ? m_page_count : 1) && existing.isEmpty(); ++page) {
        const QString name =
            everyPage ? QString::fromStdString(PageFiles::numbered(path.toStdString(), page, m_page_count)) : path;
        const QFileInfo target(name);
        if ((target.exists() && !target.isDir()) || target.isSymLink())
            existing = name;
    }
    if (!existing.isEmpty()) {
        const std::string question =
            formatMessage("File %s already exists, do you want to replace it ?", existing.toStdString());
        if (m_messages.showMessage(question, MessageButtons::YesNo, "Confirmation") != MessageAnswer::Yes) {
            m_file_name_edit->setFocus();
            return;
        }
    }
    m_full_path = path;
    m_every_page = everyPage;
    m_options = m_options_box->options();
    m_options.printerProfile = m_profile.toStdString();
    QDialog::accept();
}

} // namespace tavol

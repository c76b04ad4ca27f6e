/*
 * Fills a list with one row per candidate, in the order given. Each row shows the file's path,
 * pixel size and modification time, plus a thumbnail icon when one can be read. The folder check
 * box is added only when offered. After the dialog ends, chosen and forWholeFolder read the answer
 * from the result, the current row and the check box.
 */
#include "app/PictureChoiceDlg.h"

#include "browser/ThumbnailReader.h"
#include "platform/FilePath.h"
#include "platform/PictureView.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavol {

CPictureChoiceDlg::CPictureChoiceDlg(const QString& name, const std::vector<PictureFinder::Candidate>& files,
                                     bool offerFolder, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Missing pictures"));
    auto* question = new QLabel(QStringLiteral("%1 was found more than once. Which file is it?").arg(name), this);
    m_list = new QListWidget(this);
    m_list->setIconSize(QSize(kThumbnailSide, kThumbnailSide));
    m_list->setUniformItemSizes(true);
    for (const PictureFinder::Candidate& file : files) {
        // modified is taken as seconds since the epoch and shown in local time.
        const QString when =
            QDateTime::fromSecsSinceEpoch(file.modified).toString(QStringLiteral("yyyy-MM-dd hh:mm"));
        auto* item = new QListWidgetItem(QStringLiteral("%1\n%2 x %3 pixels, %4")
                                             .arg(FilePath::display(file.path))
                                             .arg(file.width)
                                             .arg(file.height)
                                             .arg(when),
                                         m_list);
        fipImage thumbnail;
        int w = 0, h = 0;
        // A file whose thumbnail cannot be read still gets its row, without an icon.
        if (ThumbnailReader::read(thumbnail, file.path, kThumbnailSide, w, h))
            item->setIcon(QPixmap::fromImage(pictureView(thumbnail).mirrored(false, true)));
    }
    // The first row starts current, so pressing OK without choosing takes the first file.
    if (m_list->count() > 0)
        m_list->setCurrentRow(0);
    if (offerFolder)
        m_folder = new QCheckBox(QStringLiteral("Use this folder for all"), this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Leave it missing"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(question);
    layout->addWidget(m_list);
    if (m_folder)
        layout->addWidget(m_folder);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A double click makes its row current and then accepts, so that row is the one chosen.
    connect(m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    resize(640, 420);
}

int CPictureChoiceDlg::chosen() const
{
    // Cancel ("Leave it missing") or closing the window gives -1, as does an empty list, where
    // currentRow is -1.
    return result() == QDialog::Accepted ? m_list->currentRow() : -1;
}

bool CPictureChoiceDlg::forWholeFolder() const
{
    // False when the box was not offered, since m_folder then stays null.
    return m_folder && m_folder->isChecked();
}

} // namespace tavol

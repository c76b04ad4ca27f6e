/*
 * Dialog that lists the document's missing pictures and relinks them. Locate relinks one chosen
 * file, plus any other missing pictures that PictureFinder matches in the same folder. Search
 * folder runs PictureFinder::search on a std::thread; progress is passed through atomics that a
 * 100 ms timer polls on the UI thread. When the search ends, the certain matches are taken, the
 * user is asked about ambiguous ones, and the result is relinked. Every change goes through
 * relink, which makes one document change and refills the list. The worker captures this, so
 * stopSearch joins it from both reject and the destructor.
 */
#include "app/MissingPicturesDlg.h"

#include "app/PictureChoiceDlg.h"
#include "model/DrawableImage.h"
#include "model/TavolDoc.h"
#include "platform/FilePath.h"
#include "platform/MessageService.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace tavol {

namespace {

// The static_cast relies on the index naming a picture; the indices come from missingPictures.
const CDrawableImage& imageAt(const CTavolDoc& doc, int index)
{
    return static_cast<const CDrawableImage&>(*doc.compositionObject(index));
}

QString shown(const std::string& path)
{
    return FilePath::display(path);
}

} // namespace

CMissingPicturesDlg::CMissingPicturesDlg(CTavolDoc& document, QWidget* parent) : QDialog(parent), m_document(document)
{
    setWindowTitle(QStringLiteral("Missing pictures"));
    m_list = new QTreeWidget(this);
    m_list->setColumnCount(3);
    m_list->setHeaderLabels({QStringLiteral("Picture"), QStringLiteral("Last known place"), QStringLiteral("Why")});
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->header()->setStretchLastSection(true);
    m_status = new QLabel(this);
    m_locate = new QPushButton(QStringLiteral("&Locate..."), this);
    m_search = new QPushButton(QStringLiteral("&Search folder..."), this);
    auto* close = new QDialogButtonBox(QDialogButtonBox::Close, this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_locate);
    buttons->addWidget(m_search);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addWidget(m_status);
    layout->addLayout(buttons);
    resize(720, 360);

    // The worker never touches widgets. Only this timer, on the UI thread, reads the counters and
    // updates the status label.
    m_poll = new QTimer(this);
    m_poll->setInterval(100);
    connect(m_poll, &QTimer::timeout, this, &CMissingPicturesDlg::pollSearch);
    connect(m_locate, &QPushButton::clicked, this, &CMissingPicturesDlg::locate);
    // One button both starts and stops the search; its text switches between "&Search folder..."
    // and "&Stop".
    connect(m_search, &QPushButton::clicked, this, [this] { searching() ? stopSearch() : searchFolder(); });
    connect(close, &QDialogButtonBox::rejected, this, &CMissingPicturesDlg::reject);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { locate(); });

    // locate, searchFolder and searchEnded reach the file, folder and choice dialogs only through
    // these members, so the members must be set before any of them runs.
    m_file_prompt = [this](const QString& name, const QString& start) {
        return QFileDialog::getOpenFileName(this, QStringLiteral("Locate %1").arg(name), start);
    };
    m_folder_prompt = [this](const QString& start) {
        return QFileDialog::getExistingDirectory(this, QStringLiteral("Search folder"), start);
    };
    m_choice_prompt = [this](const QString& name, const std::vector<PictureFinder::Candidate>& files,
                             bool offerFolder) {
        CPictureChoiceDlg ask(name, files, offerFolder, this);
        ask.exec();
        return ChoiceAnswer{ask.chosen(), ask.forWholeFolder()};
    };
    refill();
}

CMissingPicturesDlg::~CMissingPicturesDlg()
{
    // The thread captures this, so it has to be joined before the members it writes are destroyed.
    stopSearch();
}

void CMissingPicturesDlg::refill()
{
    m_list->clear();
    for (const int index : m_document.missingPictures()) {
        const CDrawableImage& image = imageAt(m_document, index);
        auto* item = new QTreeWidgetItem(m_list);
        item->setText(0, QFileInfo(shown(image.m_file_name)).fileName());
        item->setText(1, shown(image.location()));
        item->setText(2, QString::fromStdString(image.missingReason()));
        // Each row keeps the document's object index in column 0's UserRole; locate reads it back
        // from there.
        item->setData(0, Qt::UserRole, index);
    }
    m_list->resizeColumnToContents(0);
    m_list->resizeColumnToContents(1);
    if (m_list->topLevelItemCount() > 0 && !m_list->currentItem())
        m_list->setCurrentItem(m_list->topLevelItem(0));
    const bool none = m_list->topLevelItemCount() == 0;
    // While a search runs, the status text belongs to pollSearch and is left alone.
    if (none && !searching())
        m_status->setText(QStringLiteral("Every picture of the composition is found."));
    m_locate->setEnabled(!none && !searching());
    // Search stays enabled during a search, even with an empty list, because the button then acts
    // as Stop.
    m_search->setEnabled(!none || searching());
}

void CMissingPicturesDlg::locate()
{
    const QTreeWidgetItem* item = m_list->currentItem();
    if (!item || searching())
        return;
    const int index = item->data(0, Qt::UserRole).toInt();
    const CDrawableImage& image = imageAt(m_document, index);
    // The nearest folder of the old place that is still there.
    QDir start(QFileInfo(shown(image.location())).absolutePath());
    while (!start.exists() && start.cdUp()) {
    }
    const QString chosen = m_file_prompt(item->text(0), start.path());
    // An empty answer means the prompt was cancelled, and nothing changes.
    if (chosen.isEmpty())
        return;
    const std::string file = FilePath::fromQt(chosen);
    std::vector<std::pair<int, std::string>> found{{index, file}};
    // The others that went to the same folder come back with it, those files that can be them.
    PictureFinder::Found others;
    // Other files in the chosen file's folder are collected by file name as candidates for the
    // other missing pictures; the located picture is skipped.
    for (const auto& [other, path] : PictureFinder::inFolder(m_document, FilePath::folderOf(file)))
        if (other != index)
            others[FilePath::fileNameOf(path)].push_back(path);
    std::vector<PictureFinder::Wanted> wanted = PictureFinder::wanted(m_document);
    // The located picture is dropped from the wanted list, so choose cannot give it a second file.
    std::erase_if(wanted, [index](const PictureFinder::Wanted& w) { return w.index == index; });
    const PictureFinder::Choice choice = PictureFinder::choose(wanted, PictureFinder::describe(others));
    // Only choose's certain matches are added after the located file; ambiguous ones are not asked
    // about in this path.
    found.insert(found.end(), choice.chosen.begin(), choice.chosen.end());
    relink(found);
}

void CMissingPicturesDlg::searchFolder()
{
    // This guard keeps a second worker from starting while one runs.
    if (searching() || m_document.missingPictures().empty())
        return;
    // Photos that moved are most often near where the composition is.
    const std::string& path = m_document.GetPathName();
    // The search starts in the composition's folder, or in the home folder when the composition
    // has no path yet.
    const QString near = path.empty() ? QDir::homePath() : QFileInfo(shown(path)).absolutePath();
    const QString folder = m_folder_prompt(near);
    if (folder.isEmpty())
        return;
    // The shared state is reset before the thread starts. m_found is written by the worker and
    // read only after m_done has been seen.
    m_cancel = false;
    m_done = false;
    m_folders = 0;
    m_hits = 0;
    m_found.clear();
    const std::vector<std::string> names = PictureFinder::missingNames(m_document);
    const std::string root = FilePath::fromQt(folder);
    m_worker = std::thread([this, names, root] {
        m_found = PictureFinder::search(names, {root}, &m_cancel, [this](int folders, int hits) {
            m_folders.store(folders, std::memory_order_relaxed);
            m_hits.store(hits, std::memory_order_relaxed);
        });
        // This release store pairs with the acquire load in pollSearch, so m_found is complete by
        // the time searchEnded reads it.
        m_done.store(true, std::memory_order_release);
    });
    m_search->setText(QStringLiteral("&Stop"));
    m_locate->setEnabled(false);
    m_status->setText(QStringLiteral("Searching..."));
    m_poll->start();
}

void CMissingPicturesDlg::pollSearch()
{
    m_status->setText(QStringLiteral("Searching: %1 folders, %2 found")
                          .arg(m_folders.load(std::memory_order_relaxed))
                          .arg(m_hits.load(std::memory_order_relaxed)));
    if (m_done.load(std::memory_order_acquire))
        searchEnded();
}

void CMissingPicturesDlg::stopSearch()
{
    // A worker that never ran or has already been joined is not joinable, so a second call, such
    // as the destructor after reject, returns here.
    if (!m_worker.joinable())
        return;
    m_cancel = true; // the search looks at it for every entry it reads
    m_worker.join();
    m_poll->stop();
    m_search->setText(QStringLiteral("&Search folder..."));
    m_status->setText(QStringLiteral("The search was stopped."));
    // The partial m_found is not used; refill re-enables the buttons.
    refill();
}

void CMissingPicturesDlg::searchEnded()
{
    // m_done is already set, so the join returns at once.
    m_worker.join();
    m_poll->stop();
    m_search->setText(QStringLiteral("&Search folder..."));
    const int folders = m_folders.load(std::memory_order_relaxed);
    const PictureFinder::Choice choice =
        PictureFinder::choose(PictureFinder::wanted(m_document), PictureFinder::describe(m_found));
    std::vector<std::pair<int, std::string>> found = choice.chosen;
    std::vector<PictureFinder::Open> open = choice.ambiguous;
    // Ambiguous pictures are asked about one at a time, in order; a whole-folder answer removes
    // the others it settles from the queue.
    while (!open.empty()) {
        const PictureFinder::Open asked = open.front();
        open.erase(open.begin());
        // One answer can do for the others when some of them have a file in a folder of this one's.
        const bool offerFolder = std::any_of(open.begin(), open.end(), [&](const PictureFinder::Open& other) {
            for (const PictureFinder::Candidate& c : asked.candidates)
                if (!PictureFinder::inOneFolder({other}, FilePath::folderOf(c.path)).empty())
                    return true;
            return false;
        });
        const ChoiceAnswer answer = m_choice_prompt(shown(asked.name), asked.candidates, offerFolder);
        // A negative or out-of-range answer leaves this picture missing and moves on to the next
        // one.
        if (answer.chosen < 0 || size_t(answer.chosen) >= asked.candidates.size())
            continue;
        const std::string& file = asked.candidates[size_t(answer.chosen)].path;
        found.emplace_back(asked.index, file);
        if (!answer.wholeFolder)
            continue;
        // Each open picture with a file in the chosen folder is relinked with that file and
        // removed, so it is not asked about again.
        for (const auto& taken : PictureFinder::inOneFolder(open, FilePath::folderOf(file))) {
            found.push_back(taken);
            std::erase_if(open, [&](const PictureFinder::Open& o) { return o.index == taken.first; });
        }
    }
    // The found count is before minus after: for example, 5 missing before and 2 after reports "3
    // of 5".
    const size_t before = m_document.missingPictures().size();
    relink(found);
    const size_t after = m_document.missingPictures().size();
    m_status->setText(QStringLiteral("%1 folders searched: %2 of %3 missing pictures found.")
                          .arg(folders)
                          .arg(before - after)
                          .arg(before));
    // Files that matched only by name but failed the size or proportion check are reported by
    // count.
    if (!choice.unfit.empty())
        m_status->setText(m_status->text() +
                          QStringLiteral(" %1 found by name only are not the picture: smaller than its crop or of other proportions.")
                              .arg(choice.unfit.size()));
    if (after == 0)
        m_status->setText(m_status->text() + QStringLiteral(" Every picture of the composition is found."));
}

void CMissingPicturesDlg::relink(const std::vector<std::pair<int, std::string>>& found)
{
    std::vector<std::string> failures;
    // With nothing to relink, no document change is made, but the list is still refilled.
    if (!found.empty()) {
        // The whole batch becomes one change with a single text.
        const QString text = found.size() == 1 ? QStringLiteral("Relink picture") : QStringLiteral("Relink pictures");
        if (m_document.relinkPictures(found, text, &failures))
            m_document.historyApplied(); // the views repaint, the pictures come
    }
    refill();
    if (!failures.empty()) {
        std::string message;
        // All failures are joined by newlines and shown in one message.
        for (const std::string& failure : failures)
            message += (message.empty() ? "" : "\n") + failure;
        m_document.messages().showMessage(message);
    }
}

void CMissingPicturesDlg::reject()
{
    // Closing the dialog, through the Close button or otherwise, stops and joins any search before
    // the dialog is rejected.
    stopSearch();
    QDialog::reject();
}

} // namespace tavol

#pragma once

#include "model/PictureFinder.h"

#include <QDialog>
#include <vector>

class QCheckBox;
class QListWidget;

namespace tavol {

// "Which file is it?": the files that may be one missing picture, each shown with its thumbnail,
// pixel size and date, for the user to choose one (or none: the picture stays missing); and, when
// offered, "Use this folder for all", which answers for every other missing picture that has a
// file in the chosen one's folder. It only shows what PictureFinder::choose left open and never
// decides anything itself. User-interface thread only; the thumbnails of its few files are read,
// reduced, when it is made.
class CPictureChoiceDlg : public QDialog {
    Q_OBJECT
public:
    CPictureChoiceDlg(const QString& name, const std::vector<PictureFinder::Candidate>& files, bool offerFolder,
                      QWidget* parent = nullptr);

    // One row per file, in the order given; its icon is the thumbnail.
    QListWidget* list() const { return m_list; }
    // Null when not offered.
    QCheckBox* wholeFolder() const { return m_folder; }
    // The row chosen, -1 for none.
    int chosen() const;
    bool forWholeFolder() const;

    // The thumbnails' longer side, in pixels.
    static constexpr int kThumbnailSide = 96;

private:
    QListWidget* m_list = nullptr;
    QCheckBox* m_folder = nullptr;
};

} // namespace tavol

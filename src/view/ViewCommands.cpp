#include "view/ViewCommands.h"

#include "crop/CropDlg.h"
#include "crop/CropWnd.h"
#include "model/DrawableImage.h"
#include "model/DrawableText.h"
#include "model/PictureDecoding.h"
#include "model/TavolDoc.h"
#include "platform/CommandIds.h"
#include "platform/MessageService.h"
#include "platform/PictureView.h"
#include "output/OutputCommands.h"
#include "view/ArrangeCommands.h"
#include "view/PageCommands.h"
#include "view/PaperSizeDlg.h"
#include "view/TextCommands.h"
#include "view/TavolView.h"
#include "view/ViewHost.h"

#include "model/CompositionReader.h"
#include "model/CompositionWriter.h"
#include "platform/FilePath.h"
#include "platform/FileUri.h"
#include "model/PictureLoader.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QMimeData>
#include <QUrl>
#include <QColorDialog>
#include <QScreen>
#include <Qt>
#include <algorithm>
#include <cmath>

namespace tavol {

namespace {

using Needs = ViewCommand::Needs;
using Mark = ViewCommand::Mark;

// The screen the view shows on, in device pixels: what a picture is read for to be looked at
// closely (the crop window never shows more).
QSize screenPixels(const QWidget& view)
{
    const QScreen* screen = view.screen();
    if (!screen)
        return {1920, 1080};
    return screen->availableGeometry().size() * screen->devicePixelRatio();
}

// What the history calls the step a command makes.
// The clipboard format of Tavol pictures: a composition holding the pictures copied.
constexpr const char* kPictureMime = "application/x-tavol-picture";

QString stepText(int id, bool onText)
{
    // A text box's own names for the steps that act on the selection.
    if (onText)
        switch (id) {
        case ID_CONTEXT_DUPLICATE: return QStringLiteral("Duplicate text box");
        case ID_CONTEXT_UNROTATEIMAGE: return QStringLiteral("Unrotate text box");
        case ID_CONTEXT_ROTATE90: return QStringLiteral("Rotate text box 90\u00B0");
        case ID_CONTEXT_DELETEOBJECT: return QStringLiteral("Delete text box");
        case ID_EDIT_CUT: return QStringLiteral("Cut text box");
        default: break;
        }
    switch (id) {
    case ID_CONTEXT_ORIGINALRATIO: return QStringLiteral("Original ratio");
    case ID_CONTEXT_DUPLICATE: return QStringLiteral("Duplicate picture");
    case ID_CONTEXT_CROPIMAGE: return QStringLiteral("Crop picture");
    case ID_CONTEXT_UNCROP: return QStringLiteral("Uncrop picture");
    case ID_CONTEXT_UNROTATEIMAGE: return QStringLiteral("Unrotate picture");
    case ID_CONTEXT_ROTATE90: return QStringLiteral("Rotate picture 90\u00B0");
    case ID_CONTEXT_DELETEOBJECT: return QStringLiteral("Delete picture");
    case ID_OPTIONS_BACKGROUNDCOLOR: return QStringLiteral("Paper colour");
    case ID_OPTIONS_PAPERSIZE: return QStringLiteral("Paper size");
    case ID_EDIT_CUT: return QStringLiteral("Cut picture");
    case ID_EDIT_PASTE: return QStringLiteral("Paste picture");
    case ID_ARRANGE_GRID: return QStringLiteral("Grid");
    case ID_ARRANGE_PHOTOSIZE: return QStringLiteral("Photo size");
    case ID_ARRANGE_COLLAGE:
    case ID_ARRANGE_SHUFFLE: return QStringLiteral("Collage");
    case ID_ARRANGE_ALIGN_LEFT:
    case ID_ARRANGE_ALIGN_RIGHT:
    case ID_ARRANGE_ALIGN_TOP:
    case ID_ARRANGE_ALIGN_BOTTOM:
    case ID_ARRANGE_ALIGN_HCENTRE:
    case ID_ARRANGE_ALIGN_VCENTRE: return QStringLiteral("Align pictures");
    case ID_ARRANGE_DISTRIBUTE_H:
    case ID_ARRANGE_DISTRIBUTE_V: return QStringLiteral("Distribute pictures");
    case ID_FILE_ADD_PICTURES: return QStringLiteral("Add pictures");
    case ID_PAGE_NEW: return QStringLiteral("New page");
    case ID_PAGE_DUPLICATE: return QStringLiteral("Duplicate page");
    case ID_PAGE_DELETE: return QStringLiteral("Delete page");
    case ID_PAGE_MOVE_UP:
    case ID_PAGE_MOVE_DOWN: return QStringLiteral("Move page");
    case ID_EDIT_INSERT_TEXT: return QStringLiteral("Insert text");
    case ID_CONTEXT_TEXTSTYLE: return QStringLiteral("Text style");
    case ID_ARRANGE_CAPTIONS: return QStringLiteral("Captions");
    case ID_PAGE_HEADERFOOTER: return QStringLiteral("Header and footer");
    default: return QStringLiteral("Change");
    }
}

// Whether two rectangles are one place as the clipboard carries it: its text holds six significant
// digits, so a copy read back lies within a hair of its original, not on it.
bool samePlace(const PageRect& a, const PageRect& b)
{
    constexpr double kHair = 1e-3; // cm
    return std::abs(a.left - b.left) < kHair && std::abs(a.right - b.right) < kHair && std::abs(a.top - b.top) < kHair &&
           std::abs(a.bottom - b.bottom) < kHair;
}

bool applies(Mark mark, bool confirmed)
{
    return mark == Mark::Yes || mark == Mark::AtEnd || (mark == Mark::OnOk && confirmed);
}

// An output command running from its first dialog to its end, told to the view's host, which
// keeps the composition from closing meanwhile: the command holds the document all along.
class OutputRun {
public:
    explicit OutputRun(CTavolView& view) : m_host(view.host())
    {
        if (m_host)
            m_host->outputStarted();
    }
    ~OutputRun()
    {
        if (m_host)
            m_host->outputEnded();
    }
    OutputRun(const OutputRun&) = delete;
    OutputRun& operator=(const OutputRun&) = delete;

private:
    ViewHost* m_host;
};

} // namespace

std::span<const ViewCommand> ViewCommands::table()
{
    // Output and printing draw every picture at another scale, so the cache is painted anew once
    // they have drawn; a cancelled dialog draws nothing and leaves the cache as it was (the preview
    // always draws). Their work is in output/ (OutputCommands), handed what it needs by
    // outputContext, and runs inside an OutputRun so that the composition stays open meanwhile.
    static const ViewCommand commands[] = {
        {ID_CONTEXT_FITPAGEINSCREEN, "Fit page in screen", Needs::Nothing, Mark::No, Mark::Yes, 0, &OnFitPageInScreen},
        {ID_CONTEXT_ORIGINALRATIO, "Original ratio", Needs::Pixels, Mark::Yes, Mark::No, Qt::Key_F5, &OnOriginalRatio},
        {ID_CONTEXT_DUPLICATE, "Duplicate", Needs::Selection, Mark::Yes, Mark::Yes, 0, &OnDuplicate},
        {ID_OUTPUT_GENERATEIMAGE, "Generate image", Needs::Nothing, Mark::No, Mark::OnOk, 0, &OnGenerateImage},
        {ID_CONTEXT_GENERATEIMAGE, "Generate image", Needs::Nothing, Mark::No, Mark::OnOk, 0, &OnGenerateImage},
        {ID_CONTEXT_CROPIMAGE, "Crop image", Needs::Pixels, Mark::OnOk, Mark::OnOk, 0, &OnCropImage},
        {ID_CONTEXT_UNCROP, "Uncrop", Needs::CroppedImage, Mark::Yes, Mark::No, 0, &OnUncrop},
        {ID_CONTEXT_ROTATEMODE, "Rotate mode", Needs::Nothing, Mark::No, Mark::No, 0, &OnRotateMode},
        {ID_CONTEXT_NORMALMODE, "Normal mode", Needs::Nothing, Mark::No, Mark::No, 0, &OnNormalMode},
        // F7 switches between the two modes; it stands in no menu.
        {0, "", Needs::Nothing, Mark::No, Mark::No, Qt::Key_F7, &OnToggleRotateMode},
        // A turn undone or a quarter turn made is a change of the composition like any other:
        // without the mark, closing would not ask and the change would be lost.
        {ID_CONTEXT_UNROTATEIMAGE, "Unrotate image", Needs::Selection, Mark::Yes, Mark::Yes, 0, &OnUnrotateImage},
        {ID_CONTEXT_ROTATE90, "Rotate 90\u00B0", Needs::Turnable, Mark::Yes, Mark::No, 0, &OnRotate90},
        {ID_CONTEXT_DELETEOBJECT, "Delete object", Needs::Selection, Mark::Yes, Mark::Yes, Qt::Key_Delete,
         &OnDeleteObject},
        {ID_OUTPUT_PRINT, "Print", Needs::Nothing, Mark::No, Mark::OnOk, 0, &OnPrintAtResolution},
        {ID_CONTEXT_PRINT, "Print", Needs::Nothing, Mark::No, Mark::OnOk, 0, &OnPrintAtResolution},
        // Draws nothing of the page: the view stays as it is.
        {ID_OUTPUT_CALIBRATION, "Print calibration page", Needs::Nothing, Mark::No, Mark::No, 0,
         &OnPrintCalibrationPage},
        {ID_FILE_PRINT, "&Print...\tCtrl+P", Needs::Nothing, Mark::No, Mark::OnOk, 0, &OnFilePrint},
        // Quick print, in no menu, asks like Print...
        {ID_FILE_PRINT_DIRECT, "", Needs::Nothing, Mark::No, Mark::OnOk, 0, &OnFilePrint},
        {ID_FILE_PRINT_PREVIEW, "Print Pre&view", Needs::Nothing, Mark::No, Mark::AtEnd, 0, &OnFilePrintPreview},
        {ID_OPTIONS_BACKGROUNDCOLOR, "Backgound color", Needs::Nothing, Mark::OnOk, Mark::OnOk, 0, &OnBackgroundColor},
        {ID_OPTIONS_PAPERSIZE, "Paper size", Needs::Nothing, Mark::OnOk, Mark::OnOk, 0, &OnPaperSize},
        // The Info dialog needs the settings, which the main frame holds: it shows the dialog.
        {ID_HELP_INFO, "Info", Needs::Nothing, Mark::No, Mark::No, 0, nullptr, true},
        {ID_REPAINT, "", Needs::Nothing, Mark::No, Mark::No, Qt::Key_F8, &OnRepaint},
        {ID_EDIT_CUT, "Cu&t\tCtrl+X", Needs::Selection, Mark::Yes, Mark::Yes, 0, &OnCut},
        {ID_EDIT_COPY, "&Copy\tCtrl+C", Needs::Selection, Mark::No, Mark::No, 0, &OnCopy},
        {ID_EDIT_PASTE, "&Paste\tCtrl+V", Needs::Nothing, Mark::Yes, Mark::Yes, 0, &OnPaste},
        {ID_FILE_ADD_PICTURES, "Add pictures...", Needs::Nothing, Mark::OnOk, Mark::OnOk, 0, &OnAddPictures},
        // Words on the page: a text box, its look, the pictures' captions, the header and footer.
        {ID_EDIT_INSERT_TEXT, "&Text\tCtrl+T", Needs::Nothing, Mark::Yes, Mark::Yes, 0, &TextCommands::OnInsertText},
        {ID_CONTEXT_TEXTSTYLE, "Text st&yle...", Needs::Text, Mark::OnOk, Mark::OnOk, 0, &TextCommands::OnTextStyle},
        {ID_ARRANGE_CAPTIONS, "Captions...", Needs::Nothing, Mark::OnOk, Mark::OnOk, 0, &TextCommands::OnCaptions},
        {ID_PAGE_HEADERFOOTER, "&Header and footer...", Needs::Nothing, Mark::OnOk, Mark::OnOk, 0,
         &TextCommands::OnHeaderFooter},
        // The history moves itself; the cache shows what it brings back.
        {ID_EDIT_UNDO, "&Undo\tCtrl+Z", Needs::Nothing, Mark::No, Mark::Yes, 0, &OnUndo},
        {ID_EDIT_REDO, "&Redo\tCtrl+Y", Needs::Nothing, Mark::No, Mark::Yes, 0, &OnRedo},
        // Arrangements move every picture they act on: the cache is painted anew.
        {ID_ARRANGE_GRID, "&Grid...", Needs::Nothing, Mark::OnOk, Mark::OnOk, 0, &ArrangeCommands::OnGrid},
        {ID_ARRANGE_PHOTOSIZE, "&Photo size...", Needs::Nothing, Mark::OnOk, Mark::OnOk, 0, &ArrangeCommands::OnPhotoSize},
        {ID_ARRANGE_COLLAGE, "&Collage", Needs::Nothing, Mark::OnOk, Mark::OnOk, 0, &ArrangeCommands::OnCollage},
        {ID_ARRANGE_SHUFFLE, "&Shuffle", Needs::Nothing, Mark::OnOk, Mark::OnOk, 0, &ArrangeCommands::OnShuffle},
        {ID_ARRANGE_ALIGN_LEFT, "Align &left", Needs::Selection, Mark::OnOk, Mark::OnOk, 0, &ArrangeCommands::OnAlignLeft},
        {ID_ARRANGE_ALIGN_RIGHT, "Align &right", Needs::Selection, Mark::OnOk, Mark::OnOk, 0, &ArrangeCommands::OnAlignRight},
        {ID_ARRANGE_ALIGN_TOP, "Align &top", Needs::Selection, Mark::OnOk, Mark::OnOk, 0, &ArrangeCommands::OnAlignTop},
        {ID_ARRANGE_ALIGN_BOTTOM, "Align &bottom", Needs::Selection, Mark::OnOk, Mark::OnOk, 0,
         &ArrangeCommands::OnAlignBottom},
        {ID_ARRANGE_ALIGN_HCENTRE, "Align centres &horizontally", Needs::Selection, Mark::OnOk, Mark::OnOk, 0,
         &ArrangeCommands::OnAlignCentresHorizontally},
        {ID_ARRANGE_ALIGN_VCENTRE, "Align centres &vertically", Needs::Selection, Mark::OnOk, Mark::OnOk, 0,
         &ArrangeCommands::OnAlignCentresVertically},
        {ID_ARRANGE_DISTRIBUTE_H, "Distribute hori&zontally", Needs::Selection, Mark::OnOk, Mark::OnOk, 0,
         &ArrangeCommands::OnDistributeHorizontally},
        {ID_ARRANGE_DISTRIBUTE_V, "Distribute verti&cally", Needs::Selection, Mark::OnOk, Mark::OnOk, 0,
         &ArrangeCommands::OnDistributeVertically},
        {ID_OPTIONS_SNAPPING, "Snap to &guides", Needs::Nothing, Mark::No, Mark::No, 0, &ArrangeCommands::OnToggleSnapping},
        // The page operations are steps of the history; going to another page is not.
        {ID_PAGE_NEW, "&New page", Needs::Nothing, Mark::Yes, Mark::Yes, 0, &PageCommands::OnNewPage},
        {ID_PAGE_DUPLICATE, "&Duplicate page", Needs::Nothing, Mark::Yes, Mark::Yes, 0, &PageCommands::OnDuplicatePage},
        {ID_PAGE_DELETE, "De&lete page", Needs::Nothing, Mark::OnOk, Mark::OnOk, 0, &PageCommands::OnDeletePage},
        {ID_PAGE_MOVE_UP, "Move page &up", Needs::Nothing, Mark::OnOk, Mark::No, 0, &PageCommands::OnMovePageUp},
        {ID_PAGE_MOVE_DOWN, "Move page do&wn", Needs::Nothing, Mark::OnOk, Mark::No, 0, &PageCommands::OnMovePageDown},
        {ID_PAGE_NEXT, "Ne&xt page\tCtrl+PgDown", Needs::Nothing, Mark::No, Mark::Yes, 0, &PageCommands::OnNextPage},
        {ID_PAGE_PREVIOUS, "&Previous page\tCtrl+PgUp", Needs::Nothing, Mark::No, Mark::Yes, 0,
         &PageCommands::OnPreviousPage},
        // The soft proof is made from the page as drawn: the cache stays as it is.
        {ID_VIEW_PROOF_COLOURS, "Proof colours", Needs::Nothing, Mark::No, Mark::No, 0, &OnProofColours},
        {ID_VIEW_GAMUT_WARNING, "Gamut warning", Needs::Nothing, Mark::No, Mark::No, 0, &OnGamutWarning},
    };
    return commands;
}

const ViewCommand* ViewCommands::find(int id)
{
    if (id == 0)
        return nullptr;
    for (const ViewCommand& command : table())
        if (command.id == id)
            return &command;
    return nullptr;
}

const ViewCommand* ViewCommands::forKey(int key)
{
    if (key == 0)
        return nullptr;
    for (const ViewCommand& command : table())
        if (command.key == key)
            return &command;
    return nullptr;
}

bool ViewCommands::needsMet(const CTavolView& view, const ViewCommand& command)
{
    const CTavolDoc* doc = view.GetDocument();
    if (!doc)
        return false;
    if (command.needs == Needs::Nothing)
        return true;
    const int index = view.selectedObject();
    if (index < 0 || index >= doc->page().getObjectCount())
        return false;
    const CDrawableObject* object = doc->page().objectAt(index);
    if (command.needs == Needs::Selection)
        return true;
    if (object->GetType() == "text")
        return command.needs == Needs::Text || command.needs == Needs::Turnable;
    if (object->GetType() != "image" || command.needs == Needs::Text)
        return false;
    const auto* image = static_cast<const CDrawableImage*>(object);
    if (command.needs == Needs::Pixels || command.needs == Needs::Turnable)
        return !image->isMissing();
    return command.needs == Needs::Image || image->m_cropped;
}

bool ViewCommands::execute(CTavolView& view, const ViewCommand& command)
{
    if (command.passedOn || !command.action)
        return false;
    CTavolDoc* doc = view.GetDocument();
    if (!doc || !needsMet(view, command))
        return true; // silently nothing
    // A command that can change the composition is one step of its history, pushed only when
    // something did change (a dialog cancelled, or a ratio already kept, pushes none).
    const bool changes = command.changed != Mark::No;
    const bool onText = selectedIsText(view);
    if (changes)
        doc->beginChange();
    const bool confirmed = command.action(view);
    if (changes && doc->changeOpen())
        doc->commitChange(stepText(command.id, onText));
    if (applies(command.cache, confirmed))
        view.m_cache_dirty = true;
    view.invalidate();
    return true;
}

bool ViewCommands::update(const CTavolView& view, const ViewCommand& command, CmdUI& ui)
{
    if (command.passedOn)
        return false;
    // As with every handled command of the framework, an item stays enabled when its Needs are
    // not met: choosing it then does nothing. Undo and Redo say what they would take back.
    ui.enabled = command.action != nullptr;
    // Cut and Copy take the selected picture: without one there is nothing to take.
    if (command.id == ID_EDIT_CUT || command.id == ID_EDIT_COPY)
        ui.enabled = needsMet(view, command);
    // Align and Distribute need several pictures selected; Snap to guides shows the setting.
    if (const int needed = ArrangeCommands::selectionNeeded(command.id); needed > 0)
        ui.enabled = int(view.selection().size()) >= needed;
    if (command.id == ID_OPTIONS_SNAPPING)
        ui.checked = view.snapping();
    // The gamut warning marks a proof: it waits for one.
    if (command.id == ID_VIEW_PROOF_COLOURS)
        ui.checked = view.proofColours();
    if (command.id == ID_VIEW_GAMUT_WARNING) {
        ui.checked = view.gamutWarning();
        ui.enabled = view.proofColours();
    }
    // No page beyond the last to go to or move past.
    if (!PageCommands::enabled(view, command.id))
        ui.enabled = false;
    // A missing picture's placeholder has no pixels to crop, turn or measure; a text box has no
    // picture to crop or give its ratio back, and a picture no words to style.
    const bool disabledUnmet = command.needs == Needs::Pixels || command.needs == Needs::Turnable ||
                               command.needs == Needs::Text || selectedIsText(view);
    if (command.needs != Needs::Nothing && command.needs != Needs::Selection && disabledUnmet &&
        view.selectedObject() >= 0 && !needsMet(view, command))
        ui.enabled = false;
    if (command.id == ID_EDIT_UNDO || command.id == ID_EDIT_REDO) {
        QUndoStack& history = view.GetDocument()->history();
        const bool undo = command.id == ID_EDIT_UNDO;
        ui.enabled = undo ? history.canUndo() : history.canRedo();
        const QString step = undo ? history.undoText() : history.redoText();
        ui.text = QStringLiteral("%1%2\t%3")
                      .arg(undo ? QStringLiteral("&Undo") : QStringLiteral("&Redo"),
                           ui.enabled && !step.isEmpty() ? QStringLiteral(" ") + step : QString(),
                           undo ? QStringLiteral("Ctrl+Z") : QStringLiteral("Ctrl+Y"));
    }
    return true;
}

// ---- actions ------------------------------------------------------------------------------------

bool ViewCommands::selectedIsText(const CTavolView& view)
{
    const CTavolDoc* doc = view.GetDocument();
    const int index = view.selectedObject();
    return doc && index >= 0 && index < doc->page().getObjectCount() &&
           doc->page().objectAt(index)->GetType() == "text";
}

CDrawableImage* ViewCommands::selectedImage(CTavolView& view)
{
    CDrawableObject* object = view.selectedForEditing();
    return object && object->GetType() == "image" ? static_cast<CDrawableImage*>(object) : nullptr;
}

bool ViewCommands::OnFitPageInScreen(CTavolView& view)
{
    view.m_zoom = 1.0;
    view.m_client_rect = view.clientArea();
    view.Layout();
    return true;
}

bool ViewCommands::OnOriginalRatio(CTavolView& view)
{
    if (CDrawableImage* image = selectedImage(view))
        image->OriginalRatio();
    return true;
}

bool ViewCommands::OnDuplicate(CTavolView& view)
{
    // Each copy goes on top of the stacking order; the selection stays on the sources.
    for (int index : view.selection())
        view.GetDocument()->duplicateObject(index);
    return true;
}

bool ViewCommands::OnCropImage(CTavolView& view)
{
    CDrawableImage* image = selectedImage(view);
    if (!image)
        return false;
    if (!image->hasPicture()) {
        // Nothing to crop on yet; the command waits for the picture rather than guess.
        view.GetDocument()->messages().showMessage(
            formatMessage("The picture %s is still being loaded; crop it once it shows.", image->m_file_name));
        return false;
    }
    // The dialog works on the whole picture, uncropped, as large as the screen can show it (a
    // copy held for a small place on the page is read again larger); the rectangle it gives is in
    // the picture's true pixels.
    fipImage picture = image->image();
    const QSize screen = screenPixels(view);
    const double fit = std::min(1.0, std::min(double(screen.width()) / image->trueWidth(),
                                              double(screen.height()) / image->trueHeight()));
    const bool turned = image->quarterTurns() % 2 == 1;
    const int fitW = int(std::ceil(image->trueWidth() * fit)), fitH = int(std::ceil(image->trueHeight() * fit));
    const int coverW = fit >= 1 ? 0 : turned ? fitH : fitW, coverH = fit >= 1 ? 0 : turned ? fitW : fitH;
    if (image->reduced() && picture.getWidth() < 0.95 * fitW) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        fipImage sharper;
        int storedW = 0, storedH = 0;
        std::string reason;
        // Asked for the turned picture's fit: the cover is as the file stores it.
        fipImage display;
        if (decodeCopy(image->location(), coverW, coverH, image->quarterTurns(), sharper, display,
                                       storedW, storedH, reason) &&
            (turned ? storedH : storedW) == image->trueWidth() && (turned ? storedW : storedH) == image->trueHeight())
            moveBitmap(picture, sharper);
        QApplication::restoreOverrideCursor();
    }
    CCropDlg dialog(view.dialogParent());
    dialog.cropWindow()->setPicture(picture, image->trueWidth(), image->trueHeight());
    if (dialog.exec() != QDialog::Accepted || !dialog.cropWindow()->done())
        return false;
    const IntRect crop = dialog.cropWindow()->cropRect();
    image->SetCrop(crop.left, crop.top, crop.right, crop.bottom);
    image->OriginalRatio();
    return true;
}

bool ViewCommands::OnUncrop(CTavolView& view)
{
    if (CDrawableImage* image = selectedImage(view)) {
        image->m_cropped = false;
        image->OriginalRatio();
    }
    return true;
}

bool ViewCommands::OnRotateMode(CTavolView& view)
{
    view.m_rotate_mode = true;
    return true;
}

bool ViewCommands::OnNormalMode(CTavolView& view)
{
    view.m_rotate_mode = false;
    return true;
}

bool ViewCommands::OnToggleRotateMode(CTavolView& view)
{
    view.m_rotate_mode = !view.m_rotate_mode;
    return true;
}

bool ViewCommands::OnUnrotateImage(CTavolView& view)
{
    if (CDrawableObject* object = view.selectedForEditing()) {
        object->m_angle = 0;
        object->m_rotated = false;
    }
    view.m_rotate_mode = false;
    return true;
}

bool ViewCommands::OnRotate90(CTavolView& view)
{
    if (CDrawableObject* object = view.selectedForEditing())
        object->Rotate90();
    return true;
}

bool ViewCommands::OnCopy(CTavolView& view)
{
    CDrawableObject* withHandles = view.selectedForEditing();
    if (!withHandles)
        return false;
    CDrawableImage* image = selectedImage(view);
    // A composition of the selected pictures and text boxes where they lie, as light as their
    // records: no pixels are copied. They keep their order and their stacking among themselves.
    CTavolDoc& doc = *view.GetDocument();
    std::vector<int> chosen;
    for (int index : view.selection())
        if (doc.page().objectAt(index)->GetType() == "image" || doc.page().objectAt(index)->GetType() == "text")
            chosen.push_back(index);
    std::sort(chosen.begin(), chosen.end());
    CTavolDoc copied(doc.messages());
    copied.setPaperSize(doc.getPaperWidth(), doc.getPaperHeight());
    QList<QUrl> urls;
    for (int index : chosen) {
        if (doc.page().objectAt(index)->GetType() == "text") {
            copied.insertObject(copied.page().getObjectCount(), doc.page().objectAt(index)->clone());
            continue;
        }
        const auto& picture = static_cast<const CDrawableImage&>(*doc.page().objectAt(index));
        auto record = std::make_unique<CDrawableImage>();
        record->Rename(picture.location(), {});
        const bool turned = picture.quarterTurns() % 2 == 1;
        record->setStoredSize(turned ? picture.trueHeight() : picture.trueWidth(),
                              turned ? picture.trueWidth() : picture.trueHeight());
        record->restore(picture.state());
        copied.insertObject(copied.page().getObjectCount(), std::move(record));
        urls.push_back(QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(picture.location()))));
    }
    std::vector<int> order;
    for (int index : doc.page().getZOrder())
        if (const auto at = std::find(chosen.begin(), chosen.end(), index); at != chosen.end())
            order.push_back(int(at - chosen.begin()));
    copied.page().setZOrder(order);
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kPictureMime),
                  QByteArray::fromStdString(CompositionWriter::text(copied, "/", true)));
    if (!urls.isEmpty())
        data->setUrls(urls);
    // Programs that take one picture get the one with handles.
    if (image && image->hasPicture())
        data->setImageData(pictureViewAsStored(image->shownImage()).convertToFormat(QImage::Format_RGB32).mirrored());
    QGuiApplication::clipboard()->setMimeData(data);
    return true;
}

bool ViewCommands::OnCut(CTavolView& view)
{
    return OnCopy(view) && OnDeleteObject(view);
}

bool ViewCommands::OnPaste(CTavolView& view)
{
    CTavolDoc& doc = *view.GetDocument();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data)
        return false;
    if (data->hasFormat(QString::fromLatin1(kPictureMime))) {
        // Read as any composition is: whatever the clipboard holds is checked as a file would be.
        const QByteArray bytes = data->data(QString::fromLatin1(kPictureMime));
        CompositionReader::Result read =
            CompositionReader::readText(std::string_view(bytes.constData(), size_t(bytes.size())), "/", "clipboard",
                                        doc.getPaperWidth(), doc.getPaperHeight(), 0, {}, true,
                                        doc.decodesInBackground());
        // What was copied is one page: the first of what the clipboard holds.
        std::vector<std::unique_ptr<CDrawableObject>> pastedObjects;
        std::vector<int> pastedZ;
        if (read.status == CompositionReader::Status::Ok && !read.pages.empty()) {
            pastedObjects = std::move(read.pages[0].objects);
            pastedZ = std::move(read.pages[0].zorder);
        }
        if (read.status != CompositionReader::Status::Ok || pastedObjects.empty()) {
            if (read.status == CompositionReader::Status::PictureMissing)
                doc.messages().showMessage(read.message);
            return false;
        }
        // On the originals they would hide them: the whole group half a centimetre aside.
        bool onOriginal = false;
        for (const auto& pasted : pastedObjects)
            for (int i = 0; i < doc.page().getObjectCount() && !onOriginal; ++i) {
                const CDrawableObject& object = *doc.page().objectAt(i);
                onOriginal = object.GetType() == pasted->GetType() && samePlace(object.m_position, pasted->m_position) &&
                             (object.GetType() != "image" ||
                              static_cast<const CDrawableImage&>(object).location() ==
                                  static_cast<const CDrawableImage&>(*pasted).location());
            }
        if (onOriginal) {
            std::vector<PageRect> rects;
            for (const auto& pasted : pastedObjects)
                rects.push_back(pasted->m_position);
            rects = movedTogether(rects, 0.5, 0.5, doc.getPaperWidth(), doc.getPaperHeight());
            for (size_t k = 0; k < rects.size(); ++k)
                pastedObjects[k]->m_position = rects[k];
        }
        // On top of the composition, in the stacking they had among themselves, and selected.
        const int first = doc.page().getObjectCount();
        for (auto& pasted : pastedObjects)
            doc.insertObject(doc.page().getObjectCount(), std::move(pasted));
        std::vector<int> pastedOrder;
        for (int index : pastedZ)
            if (index >= 0 && first + index < doc.page().getObjectCount())
                pastedOrder.push_back(first + index);
        std::vector<int> order = doc.page().getZOrder();
        if (pastedOrder.size() == pastedObjects.size() && order.size() >= pastedOrder.size()) {
            // Each insertion went on top: the pasted ones lead the order, to be put in theirs.
            order.erase(order.begin(), order.begin() + std::ptrdiff_t(pastedOrder.size()));
            order.insert(order.begin(), pastedOrder.begin(), pastedOrder.end());
            doc.page().setZOrder(order);
        } else {
            pastedOrder.clear();
            for (int index = doc.page().getObjectCount() - 1; index >= first; --index)
                pastedOrder.push_back(index);
        }
        // The topmost of them takes the handles.
        view.setSelection(pastedOrder);
        return true;
    }
    // Files copied in a file manager come as drops of them come.
    std::vector<std::string> paths = FileUri::pathsOf(data);
    if (paths.empty())
        for (const QUrl& url : data->urls())
            if (url.isLocalFile())
                paths.push_back(FilePath::fromQt(url.toLocalFile()));
    if (paths.empty())
        return false;
    return view.addPictures(paths, std::nullopt, stepText(ID_EDIT_PASTE, false)) > 0;
}

QString ViewCommands::pictureFileFilter()
{
    QStringList patterns;
    for (const std::string& extension : PictureLoader::readableExtensions())
        patterns << QStringLiteral("*.") + QString::fromStdString(extension);
    // Lower and upper case alike: a native dialog may match them case by case.
    const QStringList lower = patterns;
    for (const QString& pattern : lower)
        patterns << pattern.toUpper();
    return QStringLiteral("Pictures (%1);;All files (*)").arg(patterns.join(QLatin1Char(' ')));
}

bool ViewCommands::OnAddPictures(CTavolView& view)
{
    QFileDialog dialog(view.dialogParent(), QStringLiteral("Add pictures"));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilter(pictureFileFilter());
    if (view.host()) {
        const std::string folder = view.host()->pictureFolder();
        if (!folder.empty())
            dialog.setDirectory(FilePath::display(folder));
    }
    if (dialog.exec() != QDialog::Accepted)
        return false;
    std::vector<std::string> paths;
    for (const QString& file : dialog.selectedFiles())
        paths.push_back(FilePath::fromQt(file));
    return view.addPictures(paths, std::nullopt, stepText(ID_FILE_ADD_PICTURES, false)) > 0;
}

bool ViewCommands::OnUndo(CTavolView& view)
{
    view.GetDocument()->history().undo();
    view.followPaperSize();
    return true;
}

bool ViewCommands::OnRedo(CTavolView& view)
{
    view.GetDocument()->history().redo();
    view.followPaperSize();
    return true;
}

bool ViewCommands::OnDeleteObject(CTavolView& view)
{
    // Every selected picture, highest index first so that the others keep theirs meanwhile.
    std::vector<int> selected = view.selection();
    std::sort(selected.rbegin(), selected.rend());
    for (int index : selected)
        view.GetDocument()->deleteObject(index);
    view.setSelection({});
    return true;
}

bool ViewCommands::OnBackgroundColor(CTavolView& view)
{
    // The dialog starts at the paper's colour, to be changed from there.
    const COLORREF paper = view.GetDocument()->getBackgroundColor();
    QColorDialog dialog(QColor(GetRValue(paper), GetGValue(paper), GetBValue(paper)), view.dialogParent());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QColor chosen = dialog.selectedColor();
    view.GetDocument()->setBackgroundColor(RGB(chosen.red(), chosen.green(), chosen.blue()));
    return true;
}

bool ViewCommands::OnPaperSize(CTavolView& view)
{
    CTavolDoc& doc = *view.GetDocument();
    CPaperSizeDlg dialog(doc.messages(), view.dialogParent());
    dialog.m_paper_width = doc.getPaperWidth();
    dialog.m_paper_height = doc.getPaperHeight();
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Every step also when the values are unchanged: the zoom goes back to 1, and the pictures
    // are placed anew when asked (otherwise the same paper leaves them where they are).
    doc.changePaperSize(dialog.m_paper_width, dialog.m_paper_height, dialog.m_place_anew);
    view.m_zoom = 1.0;
    view.Layout(); // with the client area of the last layout
    return true;
}

bool ViewCommands::OnRepaint(CTavolView&)
{
    return true;
}

bool ViewCommands::OnProofColours(CTavolView& view)
{
    view.setProofColours(!view.proofColours());
    return true;
}

bool ViewCommands::OnGamutWarning(CTavolView& view)
{
    if (view.proofColours())
        view.setGamutWarning(!view.gamutWarning());
    return true;
}

OutputContext ViewCommands::outputContext(CTavolView& view)
{
    OutputContext context(*view.GetDocument());
    context.parent = view.dialogParent();
    context.lowResolutionPpi = view.lowResolutionPpi();
    if (ViewHost* host = view.host()) {
        context.showWait = [host](const QString& text) { host->showWaitWindow(text); };
        context.hideWait = [host] { host->hideWaitWindow(); };
        context.setupPrinter = host->setupPrinter();
        context.loadOptions = [host](const std::string& printer) { return host->outputOptions(printer); };
        context.storeOptions = [host](const std::string& printer, const OutputOptions& options) {
            host->setOutputOptions(printer, options);
        };
    }
    return context;
}

bool ViewCommands::OnGenerateImage(CTavolView& view)
{
    ViewHost* host = view.host();
    const QString folder = host ? QString::fromStdString(host->lastOutputFolder()) : QString();
    const OutputRun running(view);
    return OutputCommands::OnGenerateImage(outputContext(view), folder, [host](const QString& chosen) {
        if (host)
            host->setLastOutputFolder(chosen.toStdString());
    });
}

bool ViewCommands::OnPrintAtResolution(CTavolView& view)
{
    const OutputRun running(view);
    return OutputCommands::OnPrintAtResolution(outputContext(view));
}

bool ViewCommands::OnPrintCalibrationPage(CTavolView& view)
{
    const OutputRun running(view);
    return OutputCommands::OnPrintCalibrationPage(outputContext(view));
}

bool ViewCommands::OnFilePrint(CTavolView& view)
{
    const OutputRun running(view);
    return OutputCommands::OnFilePrint(outputContext(view));
}

bool ViewCommands::OnFilePrintPreview(CTavolView& view)
{
    const OutputRun running(view);
    return OutputCommands::OnFilePrintPreview(outputContext(view));
}

} // namespace tavol

#include "model/TavolDoc.h"

#include "model/CompositionReader.h"
#include "model/CompositionWriter.h"
#include "model/DrawableImage.h"
#include "model/PictureSupply.h"
#include "platform/ClosingState.h"
#include "platform/FilePath.h"
#include "platform/MessageService.h"

#include <algorithm>
#include <new>

namespace tavol {

CTavolDoc::CTavolDoc(MessageService& messages) : CDocument(messages) {}

CTavolDoc::~CTavolDoc() = default;

bool CTavolDoc::OnNewDocument()
{
    if (!CDocument::OnNewDocument())
        return false;
    m_changed = false;
    return true;
}

void CTavolDoc::prepare(CDrawableObject& object)
{
    object.m_paper_width = m_paper_width;
    object.m_paper_height = m_paper_height;
    object.setMessageService(&messages());
}

CDrawableObject* CTavolDoc::getObject(int index)
{
    if (index < 0 || index >= getObjectCount()) {
        messages().showMessage("Problem in CTavolDoc::getObject");
        return nullptr;
    }
    return m_object[size_t(index)].get();
}

bool CTavolDoc::addImage(const std::string& path)
{
    try {
        auto image = std::make_unique<CDrawableImage>();
        prepare(*image);
        if (!image->LoadImageFileUpright(path)) {
            const std::string& said = image->loadFailure();
            messages().showMessage(formatMessage("Unable to load image file %s", path) +
                                   (said.empty() ? "" : "\n" + said));
            return false;
        }
        image->InitPosition();
        image->m_cropped = false;
        m_object.reserve(m_object.size() + 1);
        m_z_order.reserve(m_z_order.size() + 1);
        m_object.push_back(std::move(image)); // cannot throw any more: the room is there
        m_z_order.insert(m_z_order.begin(), getObjectCount() - 1);
        return true;
    } catch (const std::bad_alloc&) {
        // Nothing was added: the document is as it was.
        messages().showMessage(formatMessage("Unable to load image file %s", path) + "\n" + kNotEnoughMemory);
        return false;
    }
}

void CTavolDoc::duplicateObject(int index)
{
    if (index < 0 || index >= getObjectCount() || m_object[size_t(index)]->GetType() != "image")
        return;
    auto copy = std::make_unique<CDrawableImage>(static_cast<const CDrawableImage&>(*m_object[size_t(index)]));
    CDrawableImage& added = *copy;
    m_object.push_back(std::move(copy));
    m_z_order.insert(m_z_order.begin(), getObjectCount() - 1);
    added.InitPosition();
    added.OriginalRatio();
}

void CTavolDoc::deleteObject(int index)
{
    if (m_object.empty()) {
        messages().showMessage("Error in CTavolDoc::deleteObject");
        return;
    }
    if (index < 0 || index >= getObjectCount())
        return;
    if (m_object.size() == 1) {
        deleteAllObjects();
        return;
    }
    m_object.erase(m_object.begin() + index);
    const auto at = std::find(m_z_order.begin(), m_z_order.end(), index);
    if (at != m_z_order.end())
        m_z_order.erase(at);
    for (int& entry : m_z_order)
        if (entry > index)
            --entry;
}

void CTavolDoc::deleteAllObjects()
{
    m_picture_supply.reset(); // first: no decoding thread may outlive the objects it fills
    m_object.clear();
    m_z_order.clear();
}

void CTavolDoc::setPaperSize(double width, double height)
{
    m_paper_width = width;
    m_paper_height = height;
    for (auto& object : m_object) {
        object->m_paper_width = width;
        object->m_paper_height = height;
    }
}

void CTavolDoc::initAllPositions()
{
    for (auto& object : m_object)
        object->InitPosition();
}

void CTavolDoc::setFullResolution(bool full)
{
    for (auto& object : m_object)
        object->m_full_resolution = full;
}

void CTavolDoc::adopt(double paperWidth, double paperHeight, std::vector<std::unique_ptr<CDrawableImage>> objects,
                      std::vector<int> zorder, std::unique_ptr<PictureSupply> pictures)
{
    deleteAllObjects();
    m_picture_supply = std::move(pictures);
    m_paper_width = paperWidth;
    m_paper_height = paperHeight;
    for (auto& object : objects) {
        prepare(*object);
        m_object.push_back(std::move(object));
    }
    m_z_order = std::move(zorder);
}

bool CTavolDoc::OnOpenDocument(const std::string& path)
{
    deleteAllObjects();
    if (!CDocument::OnOpenDocument(path)) {
        m_open_result = OpenResult::CannotOpen;
        return false;
    }
    CompositionReader::Result read;
    try {
        read = CompositionReader::read(path, m_paper_width, m_paper_height, m_load_threads, m_render_only);
    } catch (const std::bad_alloc&) {
        read = {};
        read.status = CompositionReader::Status::OutOfMemory;
        read.message = formatMessage("Cannot open the file %s.", path) + "\n" + kNotEnoughMemory;
    }
    if (read.status != CompositionReader::Status::Ok) {
        messages().showMessage(read.message);
        switch (read.status) {
        case CompositionReader::Status::Malformed: m_open_result = OpenResult::Malformed; break;
        case CompositionReader::Status::OutOfMemory: m_open_result = OpenResult::OutOfMemory; break;
        default: m_open_result = OpenResult::PictureMissing; break;
        }
        return false;
    }
    adopt(read.paperWidth, read.paperHeight, std::move(read.objects), std::move(read.zorder), std::move(read.pictures));
    m_background_color = read.background;
    m_changed = false;
    m_open_result = OpenResult::Opened;
    m_opened_foreign_file = read.notAComposition;
    return true;
}

bool CTavolDoc::OnSaveDocument(const std::string& path)
{
    // Refuse before anything is written: a path the format cannot hold would break the file.
    const std::string folder = FilePath::folderOf(FilePath::absolute(path));
    for (const auto& object : m_object) {
        if (object->GetType() != "image")
            continue;
        const std::string name = CompositionWriter::pathFor(static_cast<const CDrawableImage&>(*object), folder);
        if (!CompositionWriter::storablePath(name)) {
            messages().showMessage(formatMessage(
                "The picture path %s cannot be stored in a composition file: it contains \"|\" or a line break.",
                name));
            return false;
        }
    }
    if (!CDocument::OnSaveDocument(path))
        return false;
    std::string error;
    if (!CompositionWriter::write(*this, path, error)) {
        messages().showMessage(formatMessage("Unable to save composition file %s", path) + ": " + error);
        return false;
    }
    // The pictures are now named as the file just written names them.
    for (auto& object : m_object) {
        if (object->GetType() != "image")
            continue;
        auto& image = static_cast<CDrawableImage&>(*object);
        image.Rename(CompositionWriter::pathFor(image, folder), folder);
    }
    m_changed = false;
    m_opened_foreign_file = false;
    return true;
}

bool CTavolDoc::OnCloseDocument()
{
    const bool closingAll = m_closing && m_closing->isClosingAll();
    if (!closingAll && m_changed) {
        const MessageAnswer answer = messages().showMessage("Composition have been changed, quit anyway ?",
                                                            MessageButtons::YesNo, "Confirmation");
        if (answer != MessageAnswer::Yes)
            return false;
    }
    return CDocument::OnCloseDocument();
}

} // namespace tavol

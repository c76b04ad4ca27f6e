/*
 * Dispatches File-menu commands for one composition: closing, saving and the missing-pictures
 * dialog. Saving and the dialog go through the document template, while closing goes straight to
 * the document.
 */
#include "app/DocumentCommands.h"

#include "app/DocTemplate.h"
#include "model/TavolDoc.h"
#include "platform/CommandIds.h"

namespace tavol {

DocumentCommands::DocumentCommands(CDocTemplate& docTemplate, CTavolDoc& document)
    : m_template(docTemplate), m_document(document)
{
}

bool DocumentCommands::OnCmdMsg(int id)
{
    switch (id) {
    case ID_FILE_CLOSE:
        m_document.OnCloseDocument(); // may delete the document and this
        return true;
    case ID_FILE_SAVE:
        m_template.DoSave(&m_document, false);
        return true;
    case ID_FILE_SAVE_AS:
        m_template.DoSave(&m_document, true);
        return true;
    case ID_FILE_MISSINGPICTURES:
        m_template.showMissingPictures(&m_document);
        return true;
    default:
        // Returning false lets the command route try its next target.
        return false;
    }
}

bool DocumentCommands::OnUpdateCmdUI(int id, CmdUI& ui)
{
    if (id == ID_FILE_MISSINGPICTURES) {
        // Enabled only while the document reports missing pictures. It is re-checked on each
        // update.
        ui.enabled = !m_document.missingPictures().empty();
        return true;
    }
    if (id != ID_FILE_CLOSE && id != ID_FILE_SAVE && id != ID_FILE_SAVE_AS)
        return false;
    ui.enabled = true;
    return true;
}

} // namespace tavol

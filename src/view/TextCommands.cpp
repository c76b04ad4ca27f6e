/*
 * Runs the commands that put words on the page. Each takes the view, finds what it acts on in the
 * view's document, and, where a dialog is involved, fills it from the model, runs it modally and
 * writes back only when it is accepted. The boolean each returns is the confirmation that
 * ViewCommands::execute passes to applies() to decide whether the view's cache is repainted. When
 * the dialog is cancelled, or there is nothing to act on, the model is left untouched and the
 * result is false.
 */
#include "view/TextCommands.h"

#include "model/DrawableImage.h"
#include "model/DrawableText.h"
#include "model/TavolDoc.h"
#include "platform/MessageService.h"
#include "view/CaptionsDlg.h"
#include "view/HeaderFooterDlg.h"
#include "view/TavolView.h"
#include "view/TextStyleDlg.h"

#include <algorithm>
#include <vector>

namespace tavol {

bool TextCommands::OnInsertText(CTavolView& view)
{
    // The index addText returns is the new box's place on the page; selecting only that index
    // moves the handles onto the new box.
    const int index = view.GetDocument()->addText(kNewText, TextStyle{});
    view.setSelection({index});
    return true;
}

bool TextCommands::OnTextStyle(CTavolView& view)
{
    CTavolDoc& doc = *view.GetDocument();
    std::vector<CDrawableText*> texts;
    // Only entries the page tags as "text" are kept, which is what makes the static_cast sound;
    // selected pictures are skipped.
    for (int index : view.selection())
        if (doc.page().objectAt(index)->GetType() == "text")
            texts.push_back(static_cast<CDrawableText*>(doc.page().objectAt(index)));
    if (texts.empty())
        return false;
    CTextStyleDlg dialog(doc.messages(), view.dialogParent());
    // The dialog opens on the style of the first text box in the view's selection order.
    dialog.m_style = texts.front()->m_style;
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Every kept box receives the whole chosen style, not only the fields that were altered.
    // GrowToHoldLines runs after the new style is set because a larger size or another family can
    // need more room.
    for (CDrawableText* text : texts) {
        text->m_style = dialog.m_style;
        text->GrowToHoldLines();
    }
    return true;
}

bool TextCommands::OnCaptions(CTavolView& view)
{
    CTavolDoc& doc = *view.GetDocument();
    std::vector<CDrawableImage*> selected;
    for (int index : view.selection())
        if (doc.page().objectAt(index)->GetType() == "image")
            selected.push_back(static_cast<CDrawableImage*>(doc.page().objectAt(index)));
    // Every picture of the composition.
    std::vector<CDrawableImage*> all;
    // Images are gathered from every page, not only the page the view shows, so "all" reaches the
    // whole composition.
    for (int p = 0; p < doc.pageCount(); ++p)
        for (const auto& object : doc.pageAt(p).objects())
            if (object->GetType() == "image")
                all.push_back(static_cast<CDrawableImage*>(object.get()));
    if (all.empty()) {
        doc.messages().showMessage("The composition has no pictures to put captions on.");
        return false;
    }
    CCaptionsDlg dialog(doc.messages(), view.dialogParent());
    // The dialog starts from a caption the pictures have: the selected ones' first, else any.
    const CDrawableImage* shown = nullptr;
    for (const CDrawableImage* image : selected)
        if (!shown && image->m_caption.present())
            shown = image;
    for (const CDrawableImage* image : all)
        if (!shown && image->m_caption.present())
            shown = image;
    if (shown)
        dialog.m_caption = shown->m_caption;
    else
        dialog.m_caption.templ = "{name}";
    // With no picture selected, the "selected" choice is withheld and "all" is preset; for
    // example, an empty selection gives false and true.
    dialog.m_can_choose_selected = !selected.empty();
    dialog.m_all = selected.empty();
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // An empty template is no caption: its look goes with it.
    const Caption caption = dialog.m_caption.present() ? dialog.m_caption : Caption{};
    // Their words are filled where they are drawn.
    for (CDrawableImage* image : all)
        if (dialog.m_all || std::find(selected.begin(), selected.end(), image) != selected.end())
            image->m_caption = caption;
    return true;
}

bool TextCommands::OnHeaderFooter(CTavolView& view)
{
    CTavolDoc& doc = *view.GetDocument();
    CHeaderFooterDlg dialog(doc.messages(), view.dialogParent());
    // The document's header and footer are set back only on acceptance, and both are set even when
    // just one was edited.
    dialog.m_header = doc.header();
    dialog.m_footer = doc.footer();
    if (dialog.exec() != QDialog::Accepted)
        return false;
    doc.setHeader(dialog.m_header);
    doc.setFooter(dialog.m_footer);
    return true;
}

} // namespace tavol

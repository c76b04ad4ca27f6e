#pragma once

#include "platform/CommandTarget.h"

namespace tavol {

class CDocTemplate;
class CTavolDoc;

// The commands a composition document answers for in the command route: Close, Save, Save As
// and Missing pictures (enabled while some are missing). Owned by the document template beside its document. User-interface thread only.
class DocumentCommands : public CommandTarget {
public:
    DocumentCommands(CDocTemplate& docTemplate, CTavolDoc& document);

    bool OnCmdMsg(int id) override;
    bool OnUpdateCmdUI(int id, CmdUI& ui) override;

private:
    CDocTemplate& m_template;
    CTavolDoc& m_document;
};

} // namespace tavol

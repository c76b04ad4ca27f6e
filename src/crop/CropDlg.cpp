/*
 * Builds the crop dialog from positions in dialog units, scaled to the dialog's font, and then
 * hands its later sizing to CResizeCtrl. The resizer is hooked only after the fixed size is set,
 * because that size becomes its minimum.
 */
#include "crop/CropDlg.h"

#include "crop/CropWnd.h"
#include "platform/DialogUnits.h"

#include <QPushButton>

namespace tavol {

CCropDlg::CCropDlg(QWidget* parent)
    : QDialog(parent), m_crop_wnd(new CCropWnd(this)), m_ok(new QPushButton(QStringLiteral("OK"), this)),
      m_cancel(new QPushButton(QStringLiteral("Cancel"), this))
{
    setWindowTitle(QStringLiteral("Croping image"));
    const DialogUnits du(font());
    du.place(*m_crop_wnd, 7, 7, 404, 325);
    m_ok->setObjectName(QStringLiteral("1"));
    m_ok->setDefault(true);
    du.place(*m_ok, 361, 336, 50, 14);
    m_cancel->setObjectName(QStringLiteral("2"));
    du.place(*m_cancel, 307, 336, 50, 14);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The template's size; the resizer makes it resizable from there.
    setFixedSize(du.size(418, 357));

    m_resize.Hook(this);
    m_resize.AddEntry(m_ok, 100, 100, 0, 0);
    m_resize.AddEntry(m_cancel, 100, 100, 0, 0);
    m_resize.AddEntry(m_crop_wnd, 0, 0, 100, 100);
    // This is the size set above, so the dialog never shrinks below the size it opened at.
    m_resize.SetMinTrack(width(), height());
    m_resize.ShowSizeGrip();
}

CCropDlg::~CCropDlg()
{
    // Unhooked while the dialog is still whole.
    m_resize.Unhook();
}

} // namespace tavol

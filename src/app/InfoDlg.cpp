/*
 * Builds the Info dialog's controls once in the constructor, and fills the version label and the
 * link only when the dialog is shown. That text comes from the version numbers captured at
 * construction and the given web address; OK accepts the dialog.
 */
#include "app/InfoDlg.h"

#include "app/MyHyperLink.h"
#include "platform/ProgramVersion.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavol {

CInfoDlg::CInfoDlg(QString webAddress, QWidget* parent)
    : QDialog(parent), m_major(kVersionMajor), m_minor(kVersionMinor), m_build(kVersionBuild),
      m_web_address(std::move(webAddress)), m_version(new QLabel(this)), m_link(new CMyHyperLink(this))
{
    setWindowTitle(QStringLiteral("Info"));
    auto* name = new QLabel(QStringLiteral("Ombrelay"), this);
    name->setAlignment(Qt::AlignCenter);
    m_version->setObjectName(QStringLiteral("1010"));
    m_version->setAlignment(Qt::AlignCenter);
    m_link->setObjectName(QStringLiteral("1013"));
    m_link->setAlignment(Qt::AlignCenter);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(name);
    layout->addWidget(m_version);
    layout->addStretch(1);
    layout->addWidget(m_link);
    layout->addWidget(ok);
    // 275 x 162 dialog units.
    resize(412, 263);
}

QString CInfoDlg::versionLine(int major, int minor, int build)
{
    // Only the "Version : " prefix is added here; the numbers themselves are formatted by
    // versionText.
    return QStringLiteral("Version : ") + QString::fromStdString(versionText(major, minor, build));
}

void CInfoDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Filled at show time rather than in the constructor. The link is given its target and then
    // its text, both from the same address.
    m_version->setText(versionLine(m_major, m_minor, m_build));
    m_link->SetTarget(m_web_address);
    m_link->setText(m_web_address);
}

} // namespace tavol

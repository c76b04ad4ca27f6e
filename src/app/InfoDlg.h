#pragma once

#include <QDialog>

class QLabel;

namespace tavol {

class CMyHyperLink;

// The modal Info dialog: product name, the version line and a link to the product's web site.
// Owns its controls. User-interface thread only.
class CInfoDlg : public QDialog {
    Q_OBJECT
public:
    // webAddress is both the link's text and its target.
    explicit CInfoDlg(QString webAddress, QWidget* parent = nullptr);

    // "Version : 1.1 build 008" for version 1.1, build 8.
    static QString versionLine(int major, int minor, int build);

    QLabel* versionControl() const { return m_version; }
    CMyHyperLink* link() const { return m_link; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    int m_major;
    int m_minor;
    int m_build;
    QString m_web_address;
    QLabel* m_version;
    CMyHyperLink* m_link;
};

} // namespace tavol

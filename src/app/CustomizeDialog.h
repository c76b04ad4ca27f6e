#pragma once

#include <QDialog>

class QListWidget;
class QToolBar;

namespace tavol {

class CMainFrame;

// The modeless toolbar customisation dialog: shows and hides the frame's bars, makes and
// deletes user toolbars, and puts commands on them. Owned by the main frame (as its child).
// User-interface thread only.
class CustomizeDialog : public QDialog {
    Q_OBJECT
public:
    explicit CustomizeDialog(CMainFrame& frame);

    // What the buttons do, callable without a dialog answering for a name.
    QToolBar* createToolbar(const QString& name);
    bool deleteSelectedToolbar();
    bool addSelectedCommand();
    void reload();

    QListWidget* barList() const { return m_bars; }
    QListWidget* commandList() const { return m_commands; }

private:
    QToolBar* selectedToolbar() const;

    CMainFrame& m_frame;
    QListWidget* m_bars;
    QListWidget* m_commands;
};

} // namespace tavol

/*
 * Lists the frame's toolbars and status bar as checkable rows that show or hide them, and every
 * command action in a sorted list. Each row keeps its widget or command id in Qt::UserRole;
 * toolbar rows also carry a marker in Qt::UserRole + 1, so deleting and adding commands refuse the
 * status bar row. Toolbar changes go through CMainFrame, then the list is rebuilt or trimmed.
 */
#include "app/CustomizeDialog.h"

#include "app/MainFrame.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace tavol {

namespace {

// Marks a bar row as a toolbar; the status bar row gets an empty string instead.
const char* const kToolbarRole = "toolbar";

} // namespace

CustomizeDialog::CustomizeDialog(CMainFrame& frame)
    : QDialog(&frame), m_frame(frame), m_bars(new QListWidget(this)), m_commands(new QListWidget(this))
{
    setWindowTitle(QStringLiteral("Customize"));
    // Modeless, so the frame stays usable while bars are shown or hidden.
    setModal(false);

    auto* newButton = new QPushButton(QStringLiteral("&New..."), this);
    auto* deleteButton = new QPushButton(QStringLiteral("&Delete"), this);
    auto* addButton = new QPushButton(QStringLiteral("&Add to Toolbar"), this);
    auto* close = new QDialogButtonBox(QDialogButtonBox::Close, this);

    connect(newButton, &QPushButton::clicked, this, [this] {
        bool ok = false;
        const QString name = QInputDialog::getText(this, QStringLiteral("New Toolbar"), QStringLiteral("Toolbar name:"),
                                                   QLineEdit::Normal, QString(), &ok);
        if (ok && !createToolbar(name))
            QMessageBox::information(this, windowTitle(), QStringLiteral("No more user toolbars can be made."));
    });
    connect(deleteButton, &QPushButton::clicked, this, [this] { deleteSelectedToolbar(); });
    connect(addButton, &QPushButton::clicked, this, [this] { addSelectedCommand(); });
    connect(close, &QDialogButtonBox::rejected, this, &QDialog::close);
    connect(m_bars, &QListWidget::itemChanged, this, [](QListWidgetItem* item) {
        // The row holds the bar as a QObject*; ticking or unticking a row shows or hides that bar
        // at once.
        if (auto* bar = static_cast<QWidget*>(item->data(Qt::UserRole).value<QObject*>()))
            bar->setVisible(item->checkState() == Qt::Checked);
    });

    auto* barButtons = new QVBoxLayout;
    barButtons->addWidget(newButton);
    barButtons->addWidget(deleteButton);
    barButtons->addStretch(1);
    auto* bars = new QHBoxLayout;
    bars->addWidget(m_bars, 1);
    bars->addLayout(barButtons);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Toolbars:"), this));
    layout->addLayout(bars);
    layout->addWidget(new QLabel(QStringLiteral("Commands:"), this));
    layout->addWidget(m_commands, 1);
    layout->addWidget(addButton);
    layout->addWidget(close);
    resize(420, 480);
    reload();
}

void CustomizeDialog::reload()
{
    // Blocking signals keeps the check states set during the rebuild from firing itemChanged and
    // showing or hiding bars.
    const QSignalBlocker blocker(m_bars);
    m_bars->clear();
    auto addBar = [this](QWidget* bar, const QString& name, bool isToolbar) {
        auto* item = new QListWidgetItem(name, m_bars);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // isHidden rather than isVisible, so a bar reads as shown even while the frame itself is
        // not on screen.
        item->setCheckState(bar->isHidden() ? Qt::Unchecked : Qt::Checked);
        item->setData(Qt::UserRole, QVariant::fromValue<QObject*>(bar));
        item->setData(Qt::UserRole + 1, isToolbar ? QString::fromLatin1(kToolbarRole) : QString());
    };
    for (QToolBar* bar : m_frame.allToolbars())
        addBar(bar, bar->windowTitle(), true);
    addBar(m_frame.statusBar(), QStringLiteral("Status Bar"), false);

    m_commands->clear();
    for (QAction* action : m_frame.findChildren<QAction*>()) {
        // The same name as ActionSet::kCommandProperty: only actions that stand for a command and
        // have text are listed.
        const QVariant id = action->property("tavolCommand");
        if (!id.isValid() || action->text().isEmpty())
            continue;
        // The part before a tab, without ampersands: &Save followed by a tab and Ctrl+S is listed
        // as Save.
        QString text = action->text().section(QLatin1Char('\t'), 0, 0);
        text.remove(QLatin1Char('&'));
        auto* item = new QListWidgetItem(text, m_commands);
        item->setData(Qt::UserRole, id);
    }
    m_commands->sortItems();
}

QToolBar* CustomizeDialog::selectedToolbar() const
{
    QListWidgetItem* item = m_bars->currentItem();
    if (!item || item->data(Qt::UserRole + 1).toString() != QLatin1String(kToolbarRole))
        return nullptr;
    return qobject_cast<QToolBar*>(item->data(Qt::UserRole).value<QObject*>());
}

QToolBar* CustomizeDialog::createToolbar(const QString& name)
{
    // The list is rebuilt whether or not a bar was made; a null result is what the New button
    // reports as no more user toolbars.
    QToolBar* bar = m_frame.CreateUserToolbar(name);
    reload();
    return bar;
}

bool CustomizeDialog::deleteSelectedToolbar()
{
    QToolBar* bar = selectedToolbar();
    const bool deleted = bar && m_frame.DeleteUserToolbar(bar);
    if (deleted) {
        const QSignalBlocker blocker(m_bars);
        // Only the selected row is removed rather than reloading, with signals blocked as in
        // reload.
        delete m_bars->takeItem(m_bars->currentRow());
    }
    return deleted;
}

bool CustomizeDialog::addSelectedCommand()
{
    QToolBar* bar = selectedToolbar();
    QListWidgetItem* command = m_commands->currentItem();
    // Nothing happens unless both a toolbar row (not the status bar) and a command are selected.
    if (!bar || !command)
        return false;
    m_frame.addCommandToToolbar(bar, command->data(Qt::UserRole).toInt());
    return true;
}

} // namespace tavol

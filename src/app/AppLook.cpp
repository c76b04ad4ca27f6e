/*
 * Maps each look id to a Qt style, a palette and main-window dock options and applies them
 * together. apply first remembers an Office 2007 colour, switches the application style only when
 * its name differs, then sets a palette built for the now current style with greyed disabled text.
 */
#include "app/AppLook.h"

#include "platform/CommandIds.h"

#include <QApplication>
#include <QMainWindow>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

namespace tavol {

namespace {

// The Office 2007 colour styles share one look; an id outside the table keeps the last colour.
int s_office2007_colour = ID_VIEW_APPLOOK_OFF_2007_BLUE;

QPalette tinted(const QColor& window, const QColor& base, const QColor& highlight, const QColor& text = Qt::black)
{
    // Starts from a palette derived from the window colour, then sets the roles that differ per
    // look; all colour groups share these colours until withGreyedDisabled changes the disabled
    // ones.
    QPalette p(window);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window.lighter(105));
    p.setColor(QPalette::Highlight, highlight);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::Text, text);
    return p;
}

// Disabled items must read as disabled in every look: their text goes halfway towards the
// window colour, whatever the palette set for all groups at once.
QPalette withGreyedDisabled(QPalette p)
{
    const QColor window = p.color(QPalette::Active, QPalette::Window);
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) {
        const QColor text = p.color(QPalette::Active, role);
        // Example: black text on a window of (246, 244, 240) becomes (123, 122, 120).
        const QColor grey((text.red() + window.red()) / 2, (text.green() + window.green()) / 2,
                          (text.blue() + window.blue()) / 2);
        p.setColor(QPalette::Disabled, role, grey);
    }
    return p;
}

QPalette paletteFor(int lookId, const QStyle& style)
{
    switch (lookId) {
    case ID_VIEW_APPLOOK_WIN_2000: return style.standardPalette();
    case ID_VIEW_APPLOOK_OFF_XP: return tinted(QColor(246, 244, 240), Qt::white, QColor(49, 106, 197));
    case ID_VIEW_APPLOOK_WIN_XP: return tinted(QColor(236, 233, 216), Qt::white, QColor(49, 106, 197));
    case ID_VIEW_APPLOOK_OFF_2003: return tinted(QColor(196, 218, 250), Qt::white, QColor(255, 200, 110));
    case ID_VIEW_APPLOOK_VS_2005: return tinted(QColor(238, 237, 229), Qt::white, QColor(193, 210, 238));
    case ID_VIEW_APPLOOK_OFF_2007_BLUE: return tinted(QColor(191, 219, 255), Qt::white, QColor(255, 213, 140));
    case ID_VIEW_APPLOOK_OFF_2007_BLACK:
        return tinted(QColor(83, 83, 83), QColor(60, 60, 60), QColor(255, 213, 140), QColor(235, 235, 235));
    case ID_VIEW_APPLOOK_OFF_2007_SILVER: return tinted(QColor(208, 212, 221), Qt::white, QColor(255, 213, 140));
    case ID_VIEW_APPLOOK_OFF_2007_AQUA: return tinted(QColor(196, 226, 232), Qt::white, QColor(255, 213, 140));
    // An id outside the table takes the remembered 2007 colour; this recursion ends after one step
    // as long as every id from ID_VIEW_APPLOOK_OFF_2007_BLUE to ID_VIEW_APPLOOK_OFF_2007_AQUA has
    // its own case above.
    default: return paletteFor(s_office2007_colour, style);
    }
}

} // namespace

bool AppLook::smartDocking(int lookId)
{
    return lookId != ID_VIEW_APPLOOK_WIN_2000 && lookId != ID_VIEW_APPLOOK_OFF_XP && lookId != ID_VIEW_APPLOOK_WIN_XP;
}

const char* AppLook::styleName(int lookId)
{
    return lookId == ID_VIEW_APPLOOK_WIN_2000 ? "Windows" : "Fusion";
}

void AppLook::apply(int lookId, QMainWindow& frame)
{
    // Only a 2007 colour updates the remembered one, so it always holds an id from that range.
    if (lookId >= ID_VIEW_APPLOOK_OFF_2007_BLUE && lookId <= ID_VIEW_APPLOOK_OFF_2007_AQUA)
        s_office2007_colour = lookId;
    const QString wanted = QString::fromLatin1(styleName(lookId));
    if (QApplication::style()->name().compare(wanted, Qt::CaseInsensitive) != 0) {
        // A style that cannot be created leaves the current one in place, and the palette below is
        // then taken from that style.
        if (QStyle* style = QStyleFactory::create(wanted))
            QApplication::setStyle(style); // the application takes ownership
    }
    QApplication::setPalette(withGreyedDisabled(paletteFor(lookId, *QApplication::style())));

    // setDockOptions replaces all options: tabbed docking for every look, animated and nested
    // docking only for the smart ones.
    QMainWindow::DockOptions options = QMainWindow::AllowTabbedDocks;
    if (smartDocking(lookId))
        options |= QMainWindow::AnimatedDocks | QMainWindow::AllowNestedDocks;
    frame.setDockOptions(options);
}

} // namespace tavol

/*
 * Moves and stretches a dialog's registered controls by set hundredths of each change in the
 * dialog's size, carrying leftover fractions so that rounding never drifts. Hook creates the entry
 * list and activates, which installs an event filter on the dialog. Each Resize event then runs
 * Layout with the new size against the last one recorded, and places the size grip when it was
 * asked for. SetActive also lends a fixed-size dialog a sizing border and takes it back, and it
 * applies the track limits. Unhook deactivates and drops the entries and the grip, and the
 * destructor calls it.
 */
#include "platform/ResizeCtrl.h"

#include <QEvent>
#include <QResizeEvent>
#include <QSizeGrip>
#include <QStyle>
#include <QWidget>

namespace tavol {

namespace {

// Parts are in hundredths of a change.
constexpr int kPartTotal = 100;

// An edge or extent following part of a change; for an extent, a result below 0 is held at 0
// and owed.
void follow(int& value, int& remainder, int part, int change, bool isExtent)
{
    // A part of 0 leaves both value and remainder untouched. Example: part 50, change 3, remainder
    // 0 gives v = 150, value + 1, remainder 50; a following change of 1 gives v = 100, value + 1,
    // remainder 0.
    if (part <= 0)
        return;
    const int v = part * change + remainder;
    if (v == 0)
        return;
    value += v / kPartTotal;
    remainder = v % kPartTotal;
    // Example: width 2, part 100, change -5 gives v = -500 and value -3; the width is held at 0
    // and the remainder becomes -300. A later change of +5 gives v = 200, so the width comes back
    // to 2.
    if (isExtent && value < 0) {
        remainder += value * kPartTotal;
        value = 0;
    }
}

} // namespace

// Each control keeps its own remainders in its entry, so fractions owed by one control never carry
// over to another.
QRect resizeLayout(const QRect& rect, int dx, int dy, const ResizeParts& parts, ResizeRemainders& remainders)
{
    int left = rect.x(), top = rect.y(), width = rect.width(), height = rect.height();
    follow(left, remainders.left, parts.left, dx, false);
    follow(width, remainders.width, parts.width, dx, true);
    follow(top, remainders.top, parts.top, dy, false);
    follow(height, remainders.height, parts.height, dy, true);
    return {left, top, width, height};
}

CResizeCtrl::CResizeCtrl() = default;

CResizeCtrl::~CResizeCtrl()
{
    Unhook();
}

bool CResizeCtrl::Hook(QWidget* dialog)
{
    // Refused when already hooked or given no dialog.
    if (m_entries || !dialog)
        return false;
    m_entries = std::make_unique<std::vector<Entry>>();
    m_window = dialog;
    m_active = false;
    // Every limit is reset to -1, so a new hook starts from the toolkit's own limits.
    m_max_track_width = m_max_track_height = m_min_track_width = m_min_track_height = -1;
    // A dialog whose size is fixed has no sizing border of its own.
    m_own_border = dialog->minimumSize() != dialog->maximumSize();
    SetActive(true);
    return true;
}

void CResizeCtrl::Unhook()
{
    if (!m_entries)
        return;
    // Deactivated while m_window is still set, because SetActive does nothing without a window;
    // this removes the filter and gives a borrowed sizing border back.
    SetActive(false);
    m_entries.reset();
    delete m_grip;
    m_grip = nullptr;
    m_grip_shown = false;
    m_window = nullptr;
}

void CResizeCtrl::setSizingBorder(bool on)
{
    if (on) {
        m_window->setMinimumSize(0, 0);
        m_window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    } else {
        // Fixed at the current size, so a dialog unhooked after being resized keeps its new size.
        m_window->setFixedSize(m_window->size());
    }
}

bool CResizeCtrl::SetActive(bool active)
{
    if (active == m_active || !m_window)
        return false;
    if (active) {
        m_laying_out = false;
        if (!m_own_border)
            setSizingBorder(true);
        applyTrackSizes();
        // The size is recorded on activation, so the next Resize event is measured from here; size
        // changes while inactive never move controls.
        m_last_width = m_window->width();
        m_last_height = m_window->height();
        m_window->installEventFilter(this);
    } else {
        m_window->removeEventFilter(this);
        if (!m_own_border)
            setSizingBorder(false);
    }
    m_active = active;
    if (m_grip_shown)
        placeGrip();
    return true;
}

void CResizeCtrl::AddEntry(QWidget* control, int leftPart, int topPart, int widthPart, int heightPart)
{
    // Ignored before Hook, since there is no entry list yet.
    if (!m_entries)
        return;
    m_entries->push_back({control, {leftPart, topPart, widthPart, heightPart}, {}});
}

void CResizeCtrl::SetMinTrack(int width, int height)
{
    m_min_track_width = width;
    m_min_track_height = height;
    if (m_active)
        applyTrackSizes();
}

void CResizeCtrl::SetMaxTrack(int width, int height)
{
    m_max_track_width = width;
    m_max_track_height = height;
    if (m_active)
        applyTrackSizes();
}

void CResizeCtrl::applyTrackSizes()
{
    if (!m_window)
        return;
    // -1 leaves the toolkit's own limit.
    if (m_min_track_width >= 0)
        m_window->setMinimumWidth(m_min_track_width);
    if (m_min_track_height >= 0)
        m_window->setMinimumHeight(m_min_track_height);
    if (m_max_track_width >= 0)
        m_window->setMaximumWidth(m_max_track_width);
    if (m_max_track_height >= 0)
        m_window->setMaximumHeight(m_max_track_height);
}

void CResizeCtrl::ShowSizeGrip()
{
    if (m_grip_shown)
        return;
    m_grip_shown = true;
    if (m_active)
        placeGrip();
}

void CResizeCtrl::placeGrip()
{
    if (!m_window)
        return;
    // Made on first use; Unhook deletes it.
    if (!m_grip) {
        m_grip = new QSizeGrip(m_window);
        m_grip->setObjectName(QStringLiteral("sizeGrip"));
    }
    // As wide as a vertical scroll bar and as high as a horizontal one.
    const int extent = m_window->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_window);
    m_grip->setGeometry(m_window->width() - extent, m_window->height() - extent, extent, extent);
    // Kept hidden while inactive, so the grip only appears when the dialog can be resized.
    m_grip->setVisible(m_active);
    m_grip->raise();
}

void CResizeCtrl::Layout(int width, int height)
{
    // Returns at once when a layout is already running, so it is never re-entered.
    if (m_laying_out)
        return;
    m_laying_out = true;
    const int dx = width - m_last_width, dy = height - m_last_height;
    if (m_entries && !m_entries->empty() && (dx != 0 || dy != 0)) {
        for (Entry& entry : *m_entries) {
            if (!entry.control)
                continue;
            const QRect before = entry.control->geometry();
            const QRect after = resizeLayout(before, dx, dy, entry.parts, entry.remainders);
            if (after != before)
                entry.control->setGeometry(after);
        }
        // The last size moves only when controls were laid out; with no entries the difference
        // keeps accumulating, and entries added later get all of it at the next layout.
        m_last_width = width;
        m_last_height = height;
    }
    m_laying_out = false;
}

bool CResizeCtrl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::Resize) {
        const QSize size = static_cast<QResizeEvent*>(event)->size();
        Layout(size.width(), size.height());
        if (m_grip_shown)
            placeGrip();
    }
    // The event is passed on, so the dialog still receives its own resize handling.
    return QObject::eventFilter(watched, event);
}

} // namespace tavol

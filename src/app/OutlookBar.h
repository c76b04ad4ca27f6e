#pragma once

#include <QDockWidget>
#include <QPointer>

class QButtonGroup;
class QPropertyAnimation;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace tavol {

// The navigation pane at the main window's left: a captioned pane of pages, one shown at a time,
// chosen with the page buttons along its bottom. Switching pages slides the new one in unless
// animation is off. Listed in the bars-and-panes menu as "Outlook Bar". Owned by the main frame.
// User-interface thread only.
class COutlookBar : public QDockWidget {
    Q_OBJECT
public:
    COutlookBar(const QString& caption, QWidget* parent = nullptr);

    // Adds a page showing widget under name; returns its index. The first page is shown.
    int addPage(QWidget* widget, const QString& name);
    int pageCount() const;
    int currentPage() const;
    void setCurrentPage(int index);
    QToolButton* pageButton(int index) const;

    void setAnimation(bool animated) { m_animated = animated; }
    bool animation() const { return m_animated; }
    bool isAnimating() const;

private:
    QStackedWidget* m_pages = nullptr;
    QVBoxLayout* m_buttons = nullptr;
    QButtonGroup* m_group = nullptr;
    QPointer<QPropertyAnimation> m_slide;
    bool m_animated = true;
};

} // namespace tavol

#pragma once

#include <QScrollBar>

namespace tavol {

// A scroll bar of the page view whose thumb shows the share of the scroll area that the window
// shows, while its page step (what a click beside the thumb scrolls) stays a tenth of the
// total. A plain scroll bar sizes its thumb by the page step, which would make the thumb a
// tenth of the bar at any zoom. User-interface thread only.
class PageScrollBar : public QScrollBar {
    Q_OBJECT
public:
    explicit PageScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);

    // The extent of the scroll area the window shows, in pixels; 0 sizes the thumb as usual.
    void setShownExtent(int extent);
    int shownExtent() const { return m_shown; }
    // Where the thumb is drawn, in the bar's own pixels.
    QRect thumbRect() const;

protected:
    void initStyleOption(QStyleOptionSlider* option) const override;

private:
    int m_shown = 0;
};

} // namespace tavol

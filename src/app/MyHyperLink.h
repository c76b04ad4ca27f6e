#pragma once

#include <QColor>
#include <QLabel>

namespace tavol {

// A text that behaves as a web link: underlined, blue until visited, red while the pointer is
// over it, dark blue once visited (visited wins over hovering). A click hands the target to the
// desktop to open; a failure to open is ignored. User-interface thread only.
class CMyHyperLink : public QLabel {
    Q_OBJECT
public:
    static constexpr QRgb kHoverColour = 0xFF0000;
    static constexpr QRgb kLinkColour = 0x0000FF;
    static constexpr QRgb kVisitedColour = 0x05228F;

    explicit CMyHyperLink(QWidget* parent = nullptr);

    void SetTarget(const QString& target) { m_target = target; }
    const QString& target() const { return m_target; }
    bool isHovering() const { return m_hovering; }
    bool isVisited() const { return m_visited; }
    // The colour the text is drawn in now.
    QColor textColour() const;

signals:
    // The target was handed to the desktop; opened says whether it accepted it.
    void targetOpened(const QString& target, bool opened);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void setHovering(bool hovering);
    void applyColour();

    bool m_hovering = false;
    bool m_visited = false;
    QString m_target;
};

} // namespace tavol

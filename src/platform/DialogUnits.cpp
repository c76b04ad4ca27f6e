#include "platform/DialogUnits.h"

#include <QFontMetrics>
#include <QWidget>

namespace tavol {

DialogUnits::DialogUnits(const QFont& font)
{
    const QFontMetrics metrics(font);
    // The average width of the 52 Latin letters, rounded as the templates' own system does.
    const int letters = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    m_base_x = std::max(1, (letters / 26 + 1) / 2);
    m_base_y = std::max(1, metrics.height());
}

void DialogUnits::place(QWidget& child, int left, int top, int width, int height) const
{
    child.setGeometry(rect(left, top, width, height));
}

} // namespace tavol

#pragma once

#include <QObject>

class QWidget;

namespace tavol {

// Keeps the compositions open while output runs. From an output command's first dialog to its
// end the command holds the document, and events are handled meanwhile (in the dialogs' own
// loops, and while the wait window waits to be shown): a close of the frame or of one of its
// composition windows in that time would delete the document under the rendering. Such a close
// is refused (the close event is ignored; nothing is lost, and closing works again once output is
// over). Runs may nest. Watches the application's events only while output runs.
// User-interface thread only.
class OutputGuard : public QObject {
public:
    explicit OutputGuard(QWidget& frame);
    ~OutputGuard() override;
    OutputGuard(const OutputGuard&) = delete;
    OutputGuard& operator=(const OutputGuard&) = delete;

    void begin();
    void end();
    bool running() const { return m_runs > 0; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& m_frame;
    int m_runs = 0;
};

} // namespace tavol

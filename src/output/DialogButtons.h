#pragma once

class QDialog;
class QHBoxLayout;
class QPushButton;

namespace tavol {

// The output dialogs' row of buttons: Cancel, then OK (the default), at the right, as the dialogs
// have always had them whatever the desktop's own order. Cancel rejects the dialog, OK accepts it
// (through the dialog's own accept, which checks its fields first).
QHBoxLayout* cancelThenOk(QDialog& dialog, QPushButton& ok);

} // namespace tavol

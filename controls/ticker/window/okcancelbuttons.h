#pragma once

// The OK and Cancel row of the ticker's small dialogs, the buttons named by
// their ids ("1", "2"); Cancel rejects, OK is the caller's.

class QDialog;
class QDialogButtonBox;

namespace halv::ticker {

QDialogButtonBox* OkCancelButtons(QDialog* dialog);

} // namespace halv::ticker

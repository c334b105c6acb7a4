#pragma once
// Enter in an editable combo box does nothing. Qt's own combo box would
// otherwise turn a typed text into the entry it matches with letter case
// ignored ("com3" into "COM3"), where the text is meant to stay as typed.
// Enter in the open drop-down list still picks the entry.
class QComboBox;

namespace platform {

void IgnoreEnter(QComboBox* combo);

}  // namespace platform

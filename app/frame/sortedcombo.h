// Lists of teams in a combo box, in the one sorted order of every list.
#pragma once

#include "core/teamlist.h"

class QComboBox;

namespace lw {

// Fills a combo box with the items in sorted order, each carrying its id as item data (Qt::UserRole),
// and leaves it without a selection (index -1) and without emitting change signals.
void fillSortedCombo(QComboBox* combo, QList<Team> items);

} // namespace lw

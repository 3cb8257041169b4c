// Filling a combo box with sorted teams.
#include "frame/sortedcombo.h"

#include "frame/formcontrols.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace lw {

void fillSortedCombo(QComboBox* combo, QList<Team> items) {
    const QSignalBlocker quiet(combo);
    sortTeams(items);
    combo->clear();
    for (const Team& item : items) combo->addItem(item.name, item.id);
    combo->setCurrentIndex(-1);
    fitText(combo);
}

} // namespace lw

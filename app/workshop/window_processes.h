// The process list box of the windows, filled from the windows' process source.
#pragma once

#include "core/processsource.h"

#include <QList>
#include <optional>

class QListWidget;

namespace lw {

// Refills a window's process list box ("i\tname" per item) and its ids with `processes`
// (taken now when none are given); gives the entries.
QList<ProcessEntry> fillProcessList(QListWidget* list, QList<qint64>& ids,
                                    std::optional<QList<ProcessEntry>> processes = std::nullopt);

} // namespace lw

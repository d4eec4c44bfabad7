/*
 * Marks that no QUIT carried out join those left, and takeLeft() hands them all over at once,
 * leaving none behind.
 */
#include "mailbox/pendingmarks.h"

#include <utility>

void PendingMarks::connectionEnded(bool farewellTaken)
{
    if (!farewellTaken)
        left.append(open);
    open.clear();
}

QList<PendingMarks::Mark> PendingMarks::takeLeft()
{
    return std::exchange(left, {});
}

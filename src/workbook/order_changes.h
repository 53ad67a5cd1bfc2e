#pragma once

#include <QtGlobal>

#include <vector>

// How an order of identities differs from the order they were saved in. Of those in both, the
// longest run that keeps the saved order among itself stands still and the others moved; those
// only in the order now are new, those only in the saved one are gone. A gone or moved one goes
// back right after the nearest one before it in the saved order that stands still.
class OrderChanges {
public:
    // Identities are below idLimit.
    OrderChanges(const std::vector<quint32> &now, const std::vector<quint32> &saved,
                 size_t idLimit);

    // Where the one at a position now stood in the saved order; -1 for a new one.
    int savedPosition(int position) const { return _savedPosition[size_t(position)]; }
    bool moved(int position) const { return _moved[size_t(position)] != 0; }
    // The ones gone, in saved order, each with the position now it goes back to.
    struct Gone {
        int savedPosition;
        int position;
    };
    const std::vector<Gone> &gone() const { return _gone; }
    // Where the moved one at a position goes back to, counted in the order without it.
    int placeOfMoved(int position) const;
    // Where an identity stands now; -1 for one not in the order.
    int positionOf(quint32 id) const;

private:
    std::vector<int> _savedPosition;
    std::vector<quint8> _moved;
    // Per saved position: the position now of the nearest one before it that stands still, -1
    // where none does.
    std::vector<int> _stillBefore;
    std::vector<int> _positionOf;
    std::vector<Gone> _gone;
};

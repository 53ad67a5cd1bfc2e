/*
 * Works out the fewest moves between two orders of ids, by looking up each saved id's position now
 * and keeping the longest run whose saved positions rise. Whatever lies outside that run is marked
 * moved, and a saved id without a position now is gone. The constructor does all this once, and
 * the queries afterwards only read its tables.
 */
#include "workbook/order_changes.h"

#include <algorithm>

OrderChanges::OrderChanges(const std::vector<quint32> &now, const std::vector<quint32> &saved,
                           size_t idLimit)
    : _savedPosition(now.size(), -1), _moved(now.size(), 0), _stillBefore(saved.size(), -1),
      _positionOf(idLimit, -1) {
    for (size_t position = 0; position < now.size(); ++position)
        _positionOf[now[position]] = int(position);
    std::vector<int> positionOfSaved(saved.size(), -1);
    bool inSavedOrder = true;
    int last = -1;
    for (size_t at = 0; at < saved.size(); ++at) {
        const int position = _positionOf[saved[at]];
        if (position < 0)
            continue;
        positionOfSaved[at] = position;
        _savedPosition[size_t(position)] = int(at);
        inSavedOrder = inSavedOrder && position > last;
        last = position;
    }

    // Inserts and deletes keep the saved order of the others; only moves need the longest
    // increasing run of saved positions, found by patience in n log n.
    std::vector<quint8> still(now.size(), 1);
    if (!inSavedOrder) {
        std::fill(still.begin(), still.end(), 0);
        std::vector<int> tails;
        std::vector<int> previous(now.size(), -1);
        for (size_t position = 0; position < now.size(); ++position) {
            const int at = _savedPosition[position];
            if (at < 0)
                continue;
            // The tail at index n ends the best run of n + 1 found so far, so saved positions rise
            // along the tails and a binary search works. For saved positions 1, 2, 0, 3 the chain
            // walked back is 3, 2, 1, and the one saved at 0 has moved.
            const auto slot =
                std::lower_bound(tails.begin(), tails.end(), at, [this](int tail, int value) {
                    return _savedPosition[size_t(tail)] < value;
                });
            previous[position] = slot == tails.begin() ? -1 : *(slot - 1);
            if (slot == tails.end())
                tails.push_back(int(position));
            else
                *slot = int(position);
        }
        for (int position = tails.empty() ? -1 : tails.back(); position >= 0;
             position = previous[size_t(position)])
            still[size_t(position)] = 1;
    }

    int stillPosition = -1;
    for (size_t at = 0; at < saved.size(); ++at) {
        // Written before this one is looked at, so a still one is never its own anchor.
        _stillBefore[at] = stillPosition;
        const int position = positionOfSaved[at];
        if (position < 0)
            _gone.push_back(Gone{int(at), stillPosition + 1});
        else if (still[size_t(position)])
            stillPosition = position;
        else
            _moved[size_t(position)] = 1;
    }
}

int OrderChanges::placeOfMoved(int position) const {
    const int anchor = _stillBefore[size_t(_savedPosition[size_t(position)])];
    // Taking the moved one out shifts an anchor after it by one.
    if (anchor < 0)
        return 0;
    // With A and B still and C taken from between them, B's position 2 drops to 1, so right after
    // B is 2, the anchor itself.
    return anchor < position ? anchor + 1 : anchor;
}

int OrderChanges::positionOf(quint32 id) const {
    return id < _positionOf.size() ? _positionOf[id] : -1;
}

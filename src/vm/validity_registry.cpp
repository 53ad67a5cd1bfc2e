/*
 * Keeps a state per cell and, in step with it, the ordered set of failing cells. Rows never stored
 * read as unchecked, so the columns grow only when a result is stored.
 */
#include "vm/validity_registry.h"

std::optional<bool> ValidityRegistry::result(int column, int row) const {
    const std::vector<quint8> &states = _states.at(size_t(column));
    if (row < 0 || size_t(row) >= states.size() || states[size_t(row)] == Unchecked)
        return std::nullopt;
    return states[size_t(row)] == Passes;
}

bool ValidityRegistry::store(int column, int row, bool valid) {
    std::vector<quint8> &states = _states.at(size_t(column));
    // The row must not be negative here.
    if (size_t(row) >= states.size())
        states.resize(size_t(row) + 1, Unchecked);
    const quint8 state = valid ? Passes : Fails;
    if (states[size_t(row)] == state)
        return false;
    states[size_t(row)] = state;
    if (valid)
        _failing.erase(Cell{row, column});
    else
        _failing.insert(Cell{row, column});
    return true;
}

void ValidityRegistry::clear() {
    // Swapping with an empty vector also releases the memory, which clearing it would keep.
    for (std::vector<quint8> &states : _states)
        std::vector<quint8>().swap(states);
    _failing.clear();
}

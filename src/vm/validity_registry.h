#pragma once

#include <QtGlobal>

#include <array>
#include <optional>
#include <set>
#include <vector>

// The check results of the workbook's cells: per checked column one small state per row (not
// checked, passes, fails), and the failing cells in row order, so that whether any fails, and
// which comes next, is known without a scan.
class ValidityRegistry {
public:
    // A column is a settings field's position in file order, or teaIndexColumn.
    static constexpr int teaIndexColumn = 8;
    static constexpr int columnCount = teaIndexColumn + 1;

    struct Cell {
        int row;
        int column;
        friend bool operator<(const Cell &a, const Cell &b) {
            return a.row != b.row ? a.row < b.row : a.column < b.column;
        }
    };

    std::optional<bool> result(int column, int row) const;
    // Stores a result; true when it differs from the one stored before.
    bool store(int column, int row, bool valid);
    void clear();

    bool allValid() const { return _failing.empty(); }
    const std::set<Cell> &failing() const { return _failing; }

private:
    enum State : quint8 { Unchecked, Passes, Fails };

    std::array<std::vector<quint8>, columnCount> _states;
    std::set<Cell> _failing;
};

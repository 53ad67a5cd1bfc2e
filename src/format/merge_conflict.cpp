#include "format/merge_conflict.h"

#include "format/csv_dialect.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace {

// The longest piece of a marker's line that a message shows.
constexpr size_t shownLength = 60;

bool startsWithMarker(std::string_view line) {
    const auto endsLine = [&](size_t at) {
        return at == line.size() || line[at] == '\r' || line[at] == '\n' || line[at] == ' ';
    };
    constexpr std::string_view markers[] = {"<<<<<<<", "=======", ">>>>>>>"};
    return std::any_of(std::begin(markers), std::end(markers), [&](std::string_view marker) {
        return line.substr(0, marker.size()) == marker && endsLine(marker.size());
    });
}

} // namespace

std::optional<ConflictMarker> firstConflictMarker(std::string_view text) {
    // Only a text that holds a marker at the start of a line at all is read row by row.
    constexpr auto none = std::string_view::npos;
    if (!startsWithMarker(text) && text.find("\n<<<<<<<") == none &&
        text.find("\n=======") == none && text.find("\n>>>>>>>") == none)
        return std::nullopt;
    const auto found = [&](int row, size_t at) {
        std::string_view line = text.substr(at);
        line = line.substr(0, std::min(line.find_first_of("\r\n"), shownLength));
        const auto lines = std::count(text.begin(), text.begin() + qsizetype(at), '\n');
        return ConflictMarker{row, qint64(lines) + 1,
                              QString::fromUtf8(line.data(), qsizetype(line.size()))};
    };
    CsvReader reader(text);
    std::vector<CsvCell> cells;
    size_t rowStart = 0;
    for (int row = 1; reader.nextRow(cells); ++row) {
        if (startsWithMarker(text.substr(rowStart)))
            return found(row, rowStart);
        // A line that ends with LF alone goes on in the same cell: its next line may be a
        // marker too, outside quotes.
        for (const CsvCell &cell : cells) {
            if (cell.quoted)
                continue;
            for (auto at = size_t(cell.begin); at < size_t(cell.end); ++at) {
                if (text[at] == '\n' && startsWithMarker(text.substr(at + 1)))
                    return found(row, at + 1);
            }
        }
        rowStart = size_t(reader.position());
    }
    return std::nullopt;
}

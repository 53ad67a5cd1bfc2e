#pragma once

#include "i18n/translate_enum.h"
#include "workbook/cell_finder.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class CsvVm;

// The search of the find bar and the match it shows, and what Find next, Replace and Replace all
// do with them: matches in the rows a filter shows, replacements as steps of the workbook, and
// what the status line says of the search. The bar holds the fields; the screen marks the cells
// and moves the keyboard.
class FindController : public QObject {
    Q_OBJECT
public:
    explicit FindController(CsvVm &workbook, QObject *parent = nullptr);

    // A new search, for the text typed with the options ticked; none while it finds nothing.
    void search(const FindPattern &pattern, const FindScope &scope);
    // The search as last typed, which Find next goes on with after the bar closed.
    const CellFinder *finder() const { return _finder.get(); }
    const std::optional<FoundCell> &current() const { return _current; }
    // While open, the matches are marked and counted, and counted again after a pause in the
    // workbook's changes.
    void open();
    // Closed, no match is shown: gives the one that was.
    std::optional<FoundCell> close();
    bool isOpen() const { return _open; }
    // Which settings rows are shown, where a filter keeps some; every row by default.
    void setRowShown(std::function<bool(int row)> rowShown) { _rowShown = std::move(rowShown); }

    // Shows the match after (or before) `from`, or with none the match shown, in file order,
    // wrapping round; none where no row shown holds one.
    std::optional<FoundCell> showNext(const std::optional<FoundCell> &from, bool forward);
    // Replaces the text in the match shown, where it still matches, as one step.
    void replaceCurrent(const QString &with);
    // Replaces in every match, as one step, and says how many cells changed.
    qint64 replaceAll(const QString &with);
    // What the status line says of the search: how many match, or which of them is shown and
    // where; none while closed or with no search.
    std::optional<LocalizedText> summary() const;

Q_SIGNALS:
    // The search, the match shown or whether it is open changed: the cells are marked anew.
    void searchChanged();
    void summaryChanged(const std::optional<LocalizedText> &summary);
    void said(const LocalizedText &message);

private:
    void _changed();
    void _count();

    CsvVm &_workbook;
    std::unique_ptr<CellFinder> _finder;
    std::optional<FoundCell> _current;
    bool _open = false;
    std::function<bool(int)> _rowShown;
    // Counting the matches waits for a pause in the changes.
    QTimer _countTimer;
};

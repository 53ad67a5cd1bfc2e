// How the workbook runs the steps of its history, and tells once what each changed.

#include "workbook/csv_vm.h"

#include "workbook/workbook_history.h"

template <typename Step> void CsvVm::inStep(Step step) {
    ++_stepDepth;
    step();
    if (--_stepDepth == 0 && _heldChange) {
        WorkbookChange change = std::move(*_heldChange);
        _heldChange.reset();
        notify(std::move(change));
    }
}

void CsvVm::pushSteps(WorkbookStep *step) {
    // A step of several cells is done as it is pushed; one that changes nothing is no step.
    if (step->childCount() == 0) {
        delete step;
        return;
    }
    pushStep(step);
    ++_typingStep;
}

std::optional<LocalizedText> CsvVm::undoLabel() const {
    if (!_history.canUndo())
        return std::nullopt;
    if (const auto *step =
            dynamic_cast<const WorkbookStep *>(_history.command(_history.index() - 1)))
        return step->label();
    return std::nullopt;
}

std::optional<LocalizedText> CsvVm::redoLabel() const {
    if (!_history.canRedo())
        return std::nullopt;
    if (const auto *step = dynamic_cast<const WorkbookStep *>(_history.command(_history.index())))
        return step->label();
    return std::nullopt;
}

void CsvVm::notify(WorkbookChange change) {
    // Inside a step the history has not yet moved: what changed is told once it has, so that
    // isModified() is true to the step.
    if (_stepDepth > 0) {
        if (_heldChange && (_heldChange->kind != change.kind || change.isStructural())) {
            WorkbookChange earlier = std::move(*_heldChange);
            _heldChange.reset();
            tell(earlier);
        }
        if (!_heldChange) {
            _heldChange = std::move(change);
        } else {
            _heldChange->settingsCells += change.settingsCells;
            _heldChange->teaCells += change.teaCells;
            _heldChange->reveal = _heldChange->reveal || change.reveal;
        }
        return;
    }
    tell(change);
}

void CsvVm::tell(const WorkbookChange &change) {
    // Each listener gets this change, even where one of them changes the workbook again.
    _lastChange = change;
    Q_EMIT changed(change);
    notifyListeners();
}

void CsvVm::pushStep(QUndoCommand *step, bool isClean) {
    inStep([this, step, isClean] {
        _history.push(step);
        // The workbook is its file again: the clean point is set before anyone is told.
        if (isClean)
            _history.setClean();
    });
}

void CsvVm::undo() {
    inStep([this] { _history.undo(); });
}

void CsvVm::redo() {
    inStep([this] { _history.redo(); });
}

// Edits written: Export and Save in place, and the prompts before edits are written or lost (the
// refusal while a value fails, a target another program changed, the discard prompt).

#include "page/home_page.h"

#include "format/settings_layout.h"
#include "i18n/user_facing_error.h"
#include "page/alert_overlay.h"
#include "vm/translate_vm.h"
#include "workbook/csv_vm.h"
#include "workbook/workbook_review.h"

#include <QFileInfo>

void HomePage::confirmDiscardingEdits(const LocalizedText &question,
                                      std::function<void()> proceed) {
    commitTyping();
    if (!_workbook.isModified()) {
        proceed();
        return;
    }
    const TranslateEnum language = _translate.language();
    // The prompt says what would be lost, and offers to look at it first. Enter keeps the
    // edits; Export writes them first and goes on once they are written.
    const WorkbookReview review(_workbook);
    const QString lost =
        WorkbookReview::summary(review.changeCount(), review.changedRowCount()).in(language);
    AlertOverlay::open(this, QString(), question.in(language) + QStringLiteral("\n") + lost,
                       {{TranslateExtension::cancel().in(language), {}, true},
                        {TranslateExtension::reviewChoice().in(language), [this] { openReview(); }},
                        {TranslateExtension(language).export_(),
                         [this, proceed] {
                             if (_export())
                                 proceed();
                         }},
                        {TranslateExtension::discard().in(language), std::move(proceed)}});
}

void HomePage::_onExport() {
    _export();
}

bool HomePage::saveInPlace() {
    // Where the file went away, or none was read, a place is asked for as Export does.
    if (!_workbook.hasFile() || !QFileInfo::exists(_workbook.filePath()))
        return _export();
    return _exportTo(_workbook.filePath(), false);
}

bool HomePage::_export() {
    // What the cell being typed in shows goes into the file.
    commitTyping();
    if (!_workbook.hasFile()) {
        // An empty workbook would write a file nothing can read, perhaps over a real one.
        const TranslateEnum language = _translate.language();
        _showAlert(QString(), TranslateExtension::nothingToExport().in(language));
        return false;
    }
    if (!_workbook.isAllValid()) {
        _refuseExport();
        return false;
    }
    try {
        if (!_workbook.exportToCsv())
            return false;
    } catch (const TargetChangedOnDisk &changed) {
        _askAboutChangedTarget(changed.path());
        return false;
    } catch (const UserFacingError &error) {
        const TranslateEnum language = _translate.language();
        _showAlert(TranslateExtension::exportFailed().in(language), error.message().in(language));
        return false;
    }
    _say(TranslateExtension::exportedTo(_workbook.filePath()));
    return true;
}

void HomePage::_refuseExport() {
    // Its button leads to the first value to mend.
    const TranslateEnum language = _translate.language();
    AlertOverlay::open(this, TranslateExtension::exportRefusedTitle().in(language),
                       TranslateExtension::exportRefusedContent().in(language),
                       {{TranslateExtension::exportRefusedButton().in(language),
                         [this] { _focusFailing(std::nullopt, true); }}});
}

bool HomePage::_exportTo(const QString &path, bool replaceChanged) {
    commitTyping();
    const TranslateEnum language = _translate.language();
    if (!_workbook.isAllValid()) {
        // A merge may bring in a value that fails: it is to be mended first.
        _refuseExport();
        return false;
    }
    try {
        _workbook.exportTo(path,
                           replaceChanged ? CsvVm::Replace::Always : CsvVm::Replace::UnlessChanged);
    } catch (const TargetChangedOnDisk &changed) {
        _askAboutChangedTarget(changed.path());
        return false;
    } catch (const UserFacingError &error) {
        _showAlert(TranslateExtension::exportFailed().in(language), error.message().in(language));
        return false;
    } catch (const WorkCancelled &) {
        return false;
    }
    _say(TranslateExtension::exportedTo(_workbook.filePath()));
    return true;
}

void HomePage::_askAboutChangedTarget(const QString &path) {
    // Nothing was written: the other program's change is still there to be merged.
    const TranslateEnum language = _translate.language();
    AlertOverlay::open(this, TranslateExtension::diskChangedTitle().in(language),
                       TranslateExtension::exportTargetChanged(path).in(language),
                       {{TranslateExtension::cancel().in(language), {}},
                        {TranslateExtension::overwriteChoice().in(language),
                         [this, path] { _exportTo(path, true); }},
                        {TranslateExtension::mergeChoice().in(language),
                         [this, path] {
                             if (mergeFromDisk())
                                 _exportTo(path, false);
                         },
                         true}});
}

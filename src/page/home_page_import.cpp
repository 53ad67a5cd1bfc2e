// A file arriving: Import's dialog, a drop, a path given; the prompts on the way (the reading of a
// spreadsheet's shapes) and the offer of the edits a journal kept.

#include "page/home_page.h"

#include "format/settings_layout.h"
#include "i18n/user_facing_error.h"
#include "journal/recovery_journal.h"
#include "page/alert_overlay.h"
#include "tables/data_data.h"
#include "tables/tea_data.h"
#include "vm/translate_vm.h"
#include "workbook/csv_vm.h"
#include "workbook/workbook_review.h"

#include <QDateTime>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLocale>
#include <QMimeData>

void HomePage::_onImport() {
    confirmDiscardingEdits(TranslateExtension::discardBeforeImport(), [this] { _import(); });
}

void HomePage::_import() {
    _runImport([this] { _workbook.importCsv(); });
}

void HomePage::importFile(const QString &path) {
    _runImport([this, &path] { _workbook.importFrom(path); });
}

void HomePage::_runImport(const std::function<void()> &importStep) {
    const quint64 generationBefore = _workbook.importGeneration();
    try {
        importStep();
    } catch (const SpreadsheetShapeRefused &refused) {
        _offerSpreadsheetReading(refused);
        return;
    } catch (const UserFacingError &error) {
        const TranslateEnum language = _translate.language();
        _showAlert(TranslateExtension::importFailed().in(language), error.message().in(language));
        return;
    } catch (const WorkCancelled &) {
        // Stopped by the user: the workbook is as it was.
        return;
    }
    // Steps made in another file are not to be taken back in this one; typing starts in its
    // first cell.
    if (_workbook.importGeneration() != generationBefore) {
        _focusFirstCell();
    }
    // Edits of this file that an editor left behind when it did not end are offered back.
    if (_journals && _workbook.importGeneration() != generationBefore) {
        if (const auto found = _journals->findFor(_workbook.filePath())) {
            if (found->content)
                _offerRestore(*found->content, found->journalPath);
            else
                _say(TranslateExtension::journalSetAside(found->journalPath));
        }
    }
}

namespace {

// The question names what the reading would mend for the refusal's cause; where the cause is
// not one shape alone, the shape the file has first among padding, LF row ends, quoted tea
// indexes and a left-out last row.
LocalizedText spreadsheetQuestion(const SpreadsheetShapeRefused &refused) {
    using Cause = SpreadsheetShapeRefused::Cause;
    const SpreadsheetShapes &shapes = refused.shapes();
    switch (refused.cause()) {
    case Cause::Padding:
        return TranslateExtension::paddedRowsQuestion();
    case Cause::QuotedIndex:
        return TranslateExtension::quotedIndexesQuestion();
    case Cause::LastRowLeftOut:
        return TranslateExtension::lastRowQuestion();
    case Cause::LfRowEnds:
    case Cause::Other:
        break;
    }
    if (shapes.paddedRows > 0)
        return TranslateExtension::paddedRowsQuestion();
    if (shapes.lfRowEnds > 0 || refused.cause() == Cause::LfRowEnds)
        return TranslateExtension::lfRowEndsQuestion();
    if (shapes.quotedIndexes > 0)
        return TranslateExtension::quotedIndexesQuestion();
    return TranslateExtension::lastRowQuestion();
}

} // namespace

void HomePage::_offerSpreadsheetReading(const SpreadsheetShapeRefused &refused) {
    // Spreadsheets and data tools write files in shapes of their own: asked once, the file is
    // read as they meant it, and the status line says what that mended.
    const LocalizedText question = spreadsheetQuestion(refused);
    const TranslateEnum language = _translate.language();
    AlertOverlay::open(
        this, QString(),
        question.in(language) + QStringLiteral("\n") + refused.message().in(language),
        {{TranslateExtension::cancel().in(language), {}},
         {TranslateExtension::readItChoice().in(language),
          [this, path = refused.path()] {
              const quint64 generationBefore = _workbook.importGeneration();
              _runImport(
                  [this, &path] { _workbook.importFrom(path, FileReading::FromSpreadsheet); });
              if (_workbook.importGeneration() == generationBefore)
                  return;
              const SpreadsheetShapes &read = _workbook.readingUsed().shapes;
              _say(TranslateExtension::readFromSpreadsheet(read.lfRowEnds, read.paddingCells,
                                                           read.paddedRows, read.quotedIndexes,
                                                           read.lastRowRestored));
          },
          true}});
}

void HomePage::offerRestoreAtStart() {
    // A file given at start arrives before the window is shown, and is offered its own journal.
    if (!isVisible()) {
        _offerRestoreOnShow = true;
        return;
    }
    _offerRestoreOnShow = false;
    if (!_journals || _workbook.hasFile())
        return;
    const QList<JournalStore::Found> found = _journals->findAll();
    bool offered = false;
    for (const JournalStore::Found &journal : found) {
        if (!journal.content) {
            _say(TranslateExtension::journalSetAside(journal.journalPath));
            continue;
        }
        // The newest first; the others wait until their files are opened.
        if (!offered) {
            offered = true;
            _offerRestore(*journal.content, journal.journalPath);
        }
    }
}

void HomePage::_offerRestore(const JournalContent &journal, const QString &journalPath) {
    // A file given at start is offered once the window shows it, with its first cell focused
    // under the offer to come back to.
    if (!isVisible()) {
        _restoreOnShow = std::make_unique<std::pair<JournalContent, QString>>(journal, journalPath);
        return;
    }
    const TranslateEnum language = _translate.language();
    const QString &path = journal.filePath;
    // A file gone since: its edits go into a new file, made from the copy they were made to.
    std::optional<QString> intoNewFileFrom;
    const bool gone = !QFileInfo::exists(path);
    if (gone) {
        intoNewFileFrom = _journals->baseCopyFor(path, journal.base);
        if (!intoNewFileFrom) {
            // Kept for whoever finds the file again.
            _say(TranslateExtension::journalFileMissing(path));
            return;
        }
    }
    const QString when =
        QLocale(language == TranslateEnum::zh ? QLocale::Chinese : QLocale::English)
            .toString(QDateTime::fromMSecsSinceEpoch(journal.savedAtMs), QLocale::ShortFormat);
    AlertOverlay::open(
        this, TranslateExtension::restoreTitle().in(language),
        (gone ? TranslateExtension::restoreGoneOffer(path, when)
              : TranslateExtension::restoreOffer(path, when))
            .in(language),
        {{TranslateExtension::discard().in(language), [this, path] { _journals->remove(path); }},
         {(gone ? TranslateExtension::restoreIntoNewFileChoice()
                : TranslateExtension::restoreChoice())
              .in(language),
          [this, journal, intoNewFileFrom] { _restore(journal, intoNewFileFrom); }, true}},
        [this, journalPath] {
            // Put off: nothing is lost, and it is not offered at every start.
            _say(TranslateExtension::journalPutAside(_journals->setAside(journalPath)));
        });
}

void HomePage::_restore(const JournalContent &journal,
                        const std::optional<QString> &intoNewFileFrom) {
    const TranslateEnum language = _translate.language();
    const quint64 generationBefore = _workbook.importGeneration();
    CsvVm::MergeSummary summary;
    try {
        if (!intoNewFileFrom) {
            summary = _workbook.restoreFrom(journal.filePath, journal,
                                            _journals->baseCopyFor(journal.filePath, journal.base));
        } else if (const auto restored = _workbook.restoreIntoNewFile(journal, *intoNewFileFrom)) {
            summary = *restored;
            // The edits are the new file's now, and its journal keeps them.
            _journals->remove(journal.filePath);
        } else {
            // No file chosen: the journal waits for the next start.
            _say(TranslateExtension::journalFileMissing(journal.filePath));
            return;
        }
    } catch (const UserFacingError &error) {
        _showAlert(TranslateExtension::importFailed().in(language), error.message().in(language));
        return;
    } catch (const WorkCancelled &) {
        return;
    }
    if (_workbook.importGeneration() != generationBefore)
        _focusFirstCell();
    _say(TranslateExtension::restored(WorkbookReview(_workbook).changeCount()));
    if (summary.conflicts > 0)
        openReview();
}

void HomePage::_focusFirstCell() {
    // A file given at start arrives before the window is shown: its rows have no widgets yet.
    if (!isVisible()) {
        _focusFirstCellOnShow = true;
        return;
    }
    _focusFirstCellOnShow = false;
    if (!_workbook.rows().isEmpty())
        _settingsGrid->focusCell(0, SettingsField::WaterTemp);
    else if (!_workbook.teas()->isEmpty())
        _teaTable->focusCell(0, TeaField::Index);
}

void HomePage::dragEnterEvent(QDragEnterEvent *event) {
    // Files: a .csv is imported, anything else is refused with a word on the drop.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void HomePage::dropEvent(QDropEvent *event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty())
        return;
    event->acceptProposedAction();
    const QString path = urls.size() == 1 ? urls.first().toLocalFile() : QString();
    if (path.isEmpty() || !path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive)) {
        // Several files, or one of another kind: each told apart.
        const TranslateEnum language = _translate.language();
        _showAlert(TranslateExtension::importFailed().in(language),
                   (urls.size() == 1 ? TranslateExtension::onlyCsvFiles()
                                     : TranslateExtension::onlyOneCsvFile())
                       .in(language));
        return;
    }
    confirmDiscardingEdits(TranslateExtension::discardBeforeImport(),
                           [this, path] { importFile(path); });
}

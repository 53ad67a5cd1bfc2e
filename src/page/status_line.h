#pragma once

#include "i18n/translate_enum.h"

#include <QWidget>

#include <array>
#include <optional>

class CsvVm;
class QLabel;
class QTimer;
class QToolButton;
class StatusAnnouncement;
class TranslateVm;

// The line under the settings grid: how many values fail and where the first is, with
// controls to go to the previous and next one; a warning about the last file read; for a few
// seconds after an export, where the file was written. Empty when there is nothing to tell.
// A status bar to assistive technology, which says each change of it a moment after it comes (a
// run of changes as one); the place is shown only, as the focused cell says its own.
class StatusLine : public QWidget {
    Q_OBJECT
public:
    static constexpr int lineHeight = 28;
    static constexpr int messageMilliseconds = 5000;
    // Changes closer together than this are said as one, the last of each part.
    static constexpr int announceMilliseconds = 150;

    StatusLine(CsvVm &workbook, TranslateVm &translate, QWidget *parent = nullptr);

    QString text() const;
    // Shows a message in place of the rest for a few seconds.
    void showMessage(const QString &message);
    // Where the focused cell is, in both languages; none when no cell has the focus.
    void setPlace(const std::optional<LocalizedText> &place);
    QString place() const;
    // How many cells match the text being found; none while nothing is being found.
    void setSearchSummary(const std::optional<LocalizedText> &summary);
    // Which rows are shown and selected ("Showing 40 of 1,000,000 rows", "3 rows selected");
    // none while every row is shown and none is selected.
    void setRowsSummary(const std::optional<LocalizedText> &summary);
    // Shows the button that leads to the bar saying the file changed on disk, while it shows.
    void setDiskChanged(bool changed);

Q_SIGNALS:
    void previousRequested();
    void nextRequested();
    void reviewRequested();
    void diskChangeRequested();

private:
    void _refresh();
    void _showPlace();
    // The parts of the line, in the order they are said.
    enum class Part { Summary, Message };
    void _announce(Part part, const QString &text);

    CsvVm &_workbook;
    TranslateVm &_translate;
    QLabel *_place = nullptr;
    QLabel *_label = nullptr;
    QToolButton *_review = nullptr;
    QToolButton *_diskChanged = nullptr;
    QToolButton *_previous = nullptr;
    QToolButton *_next = nullptr;
    QTimer *_messageTimer = nullptr;
    QString _message;
    // What the line tells besides a message, as last said.
    QString _summary;
    StatusAnnouncement *_announcement = nullptr;
    QTimer *_announceTimer = nullptr;
    // The last change of each part not said yet.
    std::array<QString, 2> _toAnnounce;
    std::optional<LocalizedText> _placeText;
    std::optional<LocalizedText> _searchSummary;
    std::optional<LocalizedText> _rowsSummary;
    TranslateEnum _language = TranslateEnum::zh;
};

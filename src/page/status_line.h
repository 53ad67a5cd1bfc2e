#pragma once

#include "i18n/translate_enum.h"

#include <QWidget>

#include <optional>

class CsvVm;
class QLabel;
class QTimer;
class QToolButton;
class TranslateVm;

// The line under the settings grid: how many values fail and where the first is, with
// controls to go to the previous and next one; a warning about the last file read; for a few
// seconds after an export, where the file was written. Empty when there is nothing to tell.
class StatusLine : public QWidget {
    Q_OBJECT
public:
    static constexpr int lineHeight = 28;
    static constexpr int messageMilliseconds = 5000;

    StatusLine(CsvVm &workbook, TranslateVm &translate, QWidget *parent = nullptr);

    QString text() const;
    // Shows a message in place of the rest for a few seconds.
    void showMessage(const QString &message);
    // Where the focused cell is, in both languages; none when no cell has the focus.
    void setPlace(const std::optional<LocalizedText> &place);
    QString place() const;
    // How many cells match the text being found; none while nothing is being found.
    void setSearchSummary(const std::optional<LocalizedText> &summary);

Q_SIGNALS:
    void previousRequested();
    void nextRequested();
    void reviewRequested();

private:
    void _refresh();
    void _showPlace();

    CsvVm &_workbook;
    TranslateVm &_translate;
    QLabel *_place = nullptr;
    QLabel *_label = nullptr;
    QToolButton *_review = nullptr;
    QToolButton *_previous = nullptr;
    QToolButton *_next = nullptr;
    QTimer *_messageTimer = nullptr;
    QString _message;
    std::optional<LocalizedText> _placeText;
    std::optional<LocalizedText> _searchSummary;
    TranslateEnum _language = TranslateEnum::zh;
};

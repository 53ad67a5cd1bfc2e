#pragma once

#include "i18n/translate_enum.h"

#include <QWidget>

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

Q_SIGNALS:
    void previousRequested();
    void nextRequested();

private:
    void _refresh();

    CsvVm &_workbook;
    TranslateVm &_translate;
    QLabel *_label = nullptr;
    QToolButton *_previous = nullptr;
    QToolButton *_next = nullptr;
    QTimer *_messageTimer = nullptr;
    QString _message;
    TranslateEnum _language = TranslateEnum::zh;
};

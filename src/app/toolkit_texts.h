#pragma once

#include <QObject>
#include <QTranslator>

class TranslateVm;

// Qt's own texts (its file dialogs and message boxes, a text field's menu) in the display
// language: Qt's Traditional Chinese translation while the display language is Chinese, where
// the system has it (Debian: qt6-translations-l10n), and Qt's own US English otherwise.
class ToolkitTexts : public QObject {
    Q_OBJECT
public:
    explicit ToolkitTexts(TranslateVm &translate);
    ~ToolkitTexts() override;

private:
    void _follow();

    TranslateVm &_translate;
    QTranslator _chinese;
    bool _loaded = false;
    bool _installed = false;
};

#include "app/toolkit_texts.h"

#include "vm/translate_vm.h"

#include <QCoreApplication>
#include <QLibraryInfo>

ToolkitTexts::ToolkitTexts(TranslateVm &translate) : _translate(translate) {
    // Where Qt itself is installed; a system without the file keeps every text in English.
    _loaded = _chinese.load(QStringLiteral("qtbase_zh_TW"),
                            QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    connect(&_translate, &TranslateVm::changed, this, &ToolkitTexts::_follow);
    _follow();
}

ToolkitTexts::~ToolkitTexts() {
    if (_installed)
        QCoreApplication::removeTranslator(&_chinese);
}

void ToolkitTexts::_follow() {
    const bool chinese = _loaded && _translate.language() == TranslateEnum::zh;
    if (chinese == _installed)
        return;
    // Either way Qt tells every widget, and its dialogs take the other texts.
    if (chinese)
        QCoreApplication::installTranslator(&_chinese);
    else
        QCoreApplication::removeTranslator(&_chinese);
    _installed = chinese;
}

#pragma once

#include "i18n/translate_enum.h"
#include "model/view_model.h"

// The display language; every run starts in Chinese and nothing stores it.
class TranslateVm : public ViewModel {
    Q_OBJECT
public:
    using ViewModel::ViewModel;

    TranslateEnum language() const { return _language; }
    TranslateExtension labels() const { return TranslateExtension(_language); }

    // Switches to the other language and notifies.
    void setTranslate();

private:
    TranslateEnum _language = TranslateEnum::zh;
};

/*
 * Flips the display language between zh and en, then notifies observers.
 */
#include "vm/translate_vm.h"

void TranslateVm::setTranslate() {
    _language = _language == TranslateEnum::zh ? TranslateEnum::en : TranslateEnum::zh;
    notifyListeners();
}

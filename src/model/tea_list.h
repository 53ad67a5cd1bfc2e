#pragma once

#include "model/tea_model.h"

#include <QList>

#include <memory>

// The teas as one shared list object: the workbook and the tea-name store hold the same one, so
// a name written through the store is in the workbook at once. Its identity tells an import.
using TeaList = std::shared_ptr<QList<TeaModel>>;

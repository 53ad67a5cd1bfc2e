/*
 * Turns the cells of one row into numbers, in an array indexed by field, and hands it to
 * failingFields for the verdict. Spans are parsed from their bytes, other values from their text.
 */
#include "rules/row_failures.h"

#include "rules/number_text.h"

#include <array>
#include <optional>
#include <string_view>

FieldMask failingFieldsOf(const SettingsRows &rows, qsizetype row) {
    const SettingsValues &values = rows.values();
    const SettingsRows::RowIds ids = rows.idsOf(rows.rowId(row));
    // Only the fields a rule reads.
    static const FieldMask read = [] {
        // Gathered on the first call and kept in a static, so later rows don't walk the rules
        // again.
        FieldMask fields = 0;
        for (const BrewingRule &rule : brewingRules())
            fields |= rule.reads;
        return fields;
    }();
    std::array<std::optional<Number>, settingsFieldCount> numbers;
    for (size_t field = 0; field < numbers.size(); ++field) {
        // A field outside the mask keeps an empty optional, the same as one whose text gives no
        // number.
        if (!(read & fieldBit(SettingsField(field))))
            continue;
        const quint32 id = ids[field];
        if (values.isSpan(id) || values.isNumberSpan(id)) {
            // Most cells are plain numbers, read at once as the reader reads them.
            const std::string_view bytes = values.spanText(id);
            bool canonical = false;
            numbers[field] = readPlainNumber(bytes, canonical);
            if (!numbers[field])
                numbers[field] = readNumber(bytes);
        } else {
            numbers[field] = readNumber(values.text(id));
        }
    }
    return failingFields(numbers);
}

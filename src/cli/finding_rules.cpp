#include "cli/finding.h"

const std::vector<FindingRule> &findingRules() {
    using T = TranslateExtension;
    constexpr Finding::Severity warning = Finding::Severity::Warning;
    static const std::vector<FindingRule> rules = {
        // A settings value that fails its rule.
        {"water-temperature", T::waterTemperatureRule()},
        {"soaking-time", T::soakingTimeRule()},
        {"total-water", T::totalWaterRule()},
        {"time-budget", T::timeBudgetRule()},
        // The layout of the file.
        {"tea-index", T::teaIndexRule()},
        {"not-utf8", T::notUtf8Rule()},
        {"too-few-rows", T::tooFewRowsRule()},
        {"number-in-text-row", T::numberInTextRowRule()},
        {"tea-name-missing", T::teaNameMissingRule()},
        {"number-in-tea-name", T::numberInTeaNameRule()},
        {"settings-row-too-short", T::settingsRowTooShortRule()},
        // An unclosed quote breaks the layout unless the rows it swallowed were the last ones;
        // then it is a warning, as a lone quote after the last row always is.
        {"unclosed-quote", T::unclosedQuoteRule()},
        {"lone-quote", T::loneQuoteRule(), warning},
    };
    return rules;
}

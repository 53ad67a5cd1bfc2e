#include "cli/finding.h"

#include "rules/brewing_rules.h"

const std::vector<FindingRule> &findingRules() {
    using T = TranslateExtension;
    constexpr Finding::Severity error = Finding::Severity::Error;
    constexpr Finding::Severity warning = Finding::Severity::Warning;
    const LocalizedText value = T::valueRuleHelp();
    const LocalizedText layout = T::layoutRuleHelp();
    static const std::vector<FindingRule> rules = [&] {
        // A settings value that fails its rule, as the rule book has them; then the layout.
        std::vector<FindingRule> listed;
        for (const BrewingRule &rule : brewingRules())
            listed.push_back({rule.id, rule.statement(), error, value});
        const std::vector<FindingRule> layoutRules = {
            {"tea-index", T::teaIndexRule(), error, layout},
            {"not-utf8", T::notUtf8Rule(), error, layout},
            {"too-few-rows", T::tooFewRowsRule(), error, layout},
            {"number-in-text-row", T::numberInTextRowRule(), error, layout},
            {"tea-name-missing", T::teaNameMissingRule(), error, layout},
            {"number-in-tea-name", T::numberInTeaNameRule(), error, layout},
            {"settings-row-too-short", T::settingsRowTooShortRule(), error, layout},
            {"merge-conflict", T::mergeConflictRule(), error, T::mergeConflictHelp()},
            // An unclosed quote breaks the layout unless the rows it swallowed were the last ones;
            // then it is a warning, as a lone quote after the last row always is.
            {"unclosed-quote", T::unclosedQuoteRule(), error, layout},
            {"lone-quote", T::loneQuoteRule(), warning, layout},
        };
        listed.insert(listed.end(), layoutRules.begin(), layoutRules.end());
        return listed;
    }();
    return rules;
}

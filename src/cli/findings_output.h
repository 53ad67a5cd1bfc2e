#pragma once

#include "cli/finding.h"

#include <cstdio>
#include <memory>
#include <optional>

// How `check` prints its findings:
//   text    FILE:LINE:COL: message, one finding a line, as compilers print theirs
//   json    one document, {"version": 1, "files": [...]}, with every fact of every finding
//   sarif   SARIF 2.1.0, for code-scanning services
//   github  GitHub Actions workflow commands, which annotate the files in a pull request
enum class FindingsFormat { Text, Json, Sarif, Github };

// The format of that name, as the command line spells it: "text", "json", "sarif", "github".
std::optional<FindingsFormat> findingsFormatNamed(const QString &name);

// Prints the findings of one check. It is given each file's findings as soon as they are known,
// in the order the files were named, and then finish(); each file is written before file()
// returns, so that a long check shows its first files while it reads the next.
class FindingsFormatter {
public:
    virtual ~FindingsFormatter();
    virtual void file(const FileFindings &findings) = 0;
    // Closes what the format opened (JSON's and SARIF's document).
    virtual void finish() {}
};

// A formatter printing in the language given. Everything goes to `out`, except, in the text
// format, a file's trouble (it could not be read), which goes to `err`.
std::unique_ptr<FindingsFormatter> makeFindingsFormatter(FindingsFormat format, FILE *out,
                                                         FILE *err, TranslateEnum language);

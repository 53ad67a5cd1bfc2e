#pragma once

#include "format/csv_dialect.h"
#include "platform/text_file.h"
#include "rules/number_text.h"
#include "rules/number_value.h"
#include "support/csv_rows.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringDecoder>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

// A broken property aborts, which libFuzzer records as a crash together with the input.
#define FUZZ_CHECK(condition, ...)                                                                 \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "FUZZ_CHECK failed at %s:%d: %s\n", __FILE__, __LINE__,           \
                         #condition);                                                              \
            std::fprintf(stderr, __VA_ARGS__);                                                     \
            std::fprintf(stderr, "\n");                                                            \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)

namespace fuzz {

inline std::string_view view(const QByteArray &bytes) {
    return {bytes.constData(), size_t(bytes.size())};
}

// UTF-8 decoded with a leading U+FEFF kept as a character: within a cell it is text, not a
// byte order mark (QString::fromUtf8 drops it). Invalid or cut-off sequences become U+FFFD.
inline QString decodeUtf8(const QByteArray &bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    return decoder(bytes);
}

inline bool isValidUtf8(const QByteArray &bytes) {
    return decodeUtf8(bytes).toUtf8() == bytes;
}

inline QByteArray quoted(const QString &text) {
    return text.toUtf8().toPercentEncoding(" ");
}

// Equal as values: same kind, same integer, or the same double bit for bit (any NaN equals any
// NaN), so that a zero's sign counts.
inline bool sameNumber(const std::optional<Number> &a, const std::optional<Number> &b) {
    if (a.has_value() != b.has_value())
        return false;
    if (!a)
        return true;
    if (a->kind != b->kind)
        return false;
    if (a->isInteger())
        return a->integer == b->integer;
    if (std::isnan(a->floating) || std::isnan(b->floating))
        return std::isnan(a->floating) && std::isnan(b->floating);
    quint64 aBits = 0;
    quint64 bBits = 0;
    std::memcpy(&aBits, &a->floating, sizeof(double));
    std::memcpy(&bBits, &b->floating, sizeof(double));
    return aBits == bBits;
}

inline QByteArray describe(const std::optional<Number> &number) {
    if (!number)
        return "none";
    if (number->isInteger())
        return "integer " + QByteArray::number(number->integer);
    return "double " + QByteArray::number(number->floating, 'g', 17);
}

// One cell as the reference reader below decides it.
struct RefCell {
    QByteArray bytes;
    bool quoted = false;
    // Its last character before the separator was a closing quote, which makes it a text cell.
    bool closedByQuote = false;
    // Where its first byte stands in the text, after the opening quote of a quoted cell.
    size_t at = 0;

    QString text() const { return decodeUtf8(bytes); }
    std::optional<Number> number() const {
        return closedByQuote ? std::nullopt : readNumber(view(bytes));
    }
};

// A second, deliberately plain reading of the dialect, character by character, to hold the
// reader against: rows end with CR LF, cells with commas; a quoted cell runs to its closing
// quote, after which a quote is a literal quote, a comma or CR LF ends the cell, the end of the
// text ends it too, and any other character is text and reopens the quoted part.
// Row and cell, from 1, of a quote still open at the end of the text.
struct RefPosition {
    int row;
    int cell;
};

// One pass over the bytes, written to be read against the rules rather than to be short. With
// lfEndsRows, an LF alone ends a row as CR LF does, as the user may choose for files of other
// tools; loneLfRowEnds then counts the rows it ended.
// NOLINTNEXTLINE(readability-function-cognitive-complexity)
inline QList<QList<RefCell>> referenceRows(std::string_view s,
                                           std::optional<RefPosition> *unclosed = nullptr,
                                           bool lfEndsRows = false, int *loneLfRowEnds = nullptr) {
    QList<QList<RefCell>> rows;
    const size_t n = s.size();
    size_t i = 0;
    // The length of the row end at the offset, 0 for none.
    auto rowEndAt = [&](size_t at) -> size_t {
        if (at + 1 < n && s[at] == '\r' && s[at + 1] == '\n')
            return 2;
        if (lfEndsRows && at < n && s[at] == '\n') {
            if (loneLfRowEnds)
                ++*loneLfRowEnds;
            return 1;
        }
        return 0;
    };
    while (i < n) {
        QList<RefCell> row;
        bool rowEnded = false;
        while (!rowEnded) {
            RefCell cell;
            if (i < n && s[i] == '"') {
                cell.quoted = true;
                ++i;
                cell.at = i;
                while (true) {
                    if (i >= n) {
                        // Still open at the end.
                        if (unclosed)
                            *unclosed = RefPosition{int(rows.size()) + 1, int(row.size()) + 1};
                        rowEnded = true;
                        break;
                    }
                    if (s[i] != '"') {
                        cell.bytes.append(s[i++]);
                        continue;
                    }
                    ++i;
                    if (i >= n) {
                        cell.closedByQuote = true;
                        rowEnded = true;
                        break;
                    }
                    if (s[i] == '"') {
                        cell.bytes.append('"');
                        ++i;
                    } else if (s[i] == ',') {
                        cell.closedByQuote = true;
                        ++i;
                        break;
                    } else if (const size_t end = rowEndAt(i)) {
                        cell.closedByQuote = true;
                        i += end;
                        rowEnded = true;
                        break;
                    } else {
                        cell.bytes.append(s[i++]);
                    }
                }
            } else {
                cell.at = i;
                while (true) {
                    if (i >= n) {
                        rowEnded = true;
                        break;
                    }
                    if (s[i] == ',') {
                        ++i;
                        break;
                    }
                    if (const size_t end = rowEndAt(i)) {
                        i += end;
                        rowEnded = true;
                        break;
                    }
                    cell.bytes.append(s[i++]);
                }
            }
            row.append(cell);
        }
        // A lone opening quote at the very end of the text starts no row.
        if (i >= n && row.size() == 1 && row.front().quoted && row.front().bytes.isEmpty() &&
            !row.front().closedByQuote)
            break;
        rows.append(row);
    }
    return rows;
}

// Files held in memory by path.
class MemoryFiles : public TextFiles {
public:
    QByteArray readAll(const QString &path) override { return files.value(path); }
    void writeAtomically(const QString &path, const QByteArray &bytes) override {
        files.insert(path, bytes);
    }

    QHash<QString, QByteArray> files;
};

} // namespace fuzz

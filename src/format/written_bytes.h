#pragma once

#include "format/export_rewrites.h"
#include "model/file_teas.h"
#include "model/settings_field.h"
#include "model/text_row.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringDecoder>

#include <functional>
#include <optional>
#include <string_view>

// What the writer makes of each part of a settings file, defined with it in
// settings_writer.cpp: a settings value among the cells of a row (a number column's or the
// tea-species column's), and each row of text without its line end. The reader compares them
// with the bytes it read, to find what an export would write otherwise.
QByteArray settingsCellBytes(const QString &value, SettingsField field);
QByteArray headerRowBytes(const TextRow &row);
QByteArray teaIndexRowBytes(const FileTeas &teas);
QByteArray teaNameRowBytes(const FileTeas &teas);
// The tea rows piece by piece, for files of very many teas.
using BytesSink = std::function<void(QByteArrayView)>;
void writeTeaIndexRow(const FileTeas &teas, const BytesSink &sink);
void writeTeaNameRow(const FileTeas &teas, const BytesSink &sink);
QByteArray titleRowBytes(const TextRow &row);
QByteArray footerRowBytes(const TextRow &row);

// Bytes of the file, or bytes the writer makes, as text to show. A U+FEFF that opens them is
// kept, as a cell keeps it.
inline QString shownText(std::string_view bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}

// The file's bytes and the written ones as texts, where they differ.
// The rewrite of a quoted cell whose text the writer writes bare, as the text inside its quotes.
inline ExportRewrites::Rewrite unquotedRewrite(std::string_view inner) {
    const QString text = shownText(inner);
    return ExportRewrites::Rewrite{u'"' + text + u'"', text};
}

inline std::optional<ExportRewrites::Rewrite> rewriteOf(std::string_view read,
                                                        const QByteArray &written) {
    const std::string_view bytes(written.constData(), size_t(written.size()));
    if (bytes == read)
        return std::nullopt;
    return ExportRewrites::Rewrite{shownText(read), shownText(bytes)};
}

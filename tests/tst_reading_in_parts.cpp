#include "format/settings_layout.h"
#include "format/spreadsheet_text.h"
#include "format/written_bytes.h"
#include "model/row_id_block.h"
#include "model/value_records.h"
#include "support/lf_files.h"
#include "support/reading_outcome.h"
#include "support/settings_text.h"

#include <QtTest>

// Large files are read in two parts at once, the second from a guessed row start. Whatever the
// guess, the result and the finding must be those of reading the file in one part.
namespace {

// The file read back is written as the text it was read from, and with the edits as the edited
// text.
void compareWrittenBack(const SettingsFile &file, const QByteArray &text,
                        const SettingsRowEdits &edits, const QByteArray &editedText) {
    QCOMPARE(writeSettingsFile(file.headerRow, file.teas, file.titleRow, file.rows, file.footerRow),
             text);
    QCOMPARE(writeSettingsFile(file.headerRow, file.teas, file.titleRow, file.rows, file.footerRow,
                               edits),
             editedText);
}

} // namespace

class TestReadingInParts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everySplitAgreesWithOnePart_data() {
        const QByteArray lead = "h\r\n1,2\r\na,b\r\n,t\r\n";
        const QByteArray row = "85,100,300,25,25,25,25,x\r\n";
        QTest::addColumn<QByteArray>("text");
        // clang-format off
        QTest::newRow("fits") << sampleSettingsText();
        QTest::newRow("rows fail their rules") << lead + row + "120,10,5,9,9,9,9,y\r\n" + row + "end";
        QTest::newRow("line end inside a quoted cell") << lead + row + "85,100,300,25,25,25,25,\"a\r\n,b\r\nc\"\r\n" + row + "end";
        QTest::newRow("short row late") << lead + row + row + "1,2,3\r\n" + row + "end";
        QTest::newRow("number in footer") << lead + row + row + "end,42";
        QTest::newRow("early finding, quote open at end") << "h\r\nx\r\na\r\n,t\r\n" + row + row + "\"open";
        QTest::newRow("quote open in the footer") << lead + row + row + "\"end";
        QTest::newRow("lone quote at the end") << lead + row + row + "end\r\n\"";
        QTest::newRow("bad byte after a finding") << "h\r\nx\r\na\r\n,t\r\n" + row + row + "\xff\r\nend";
        QTest::newRow("bad byte in the second half") << lead + row + row + row + "85,100,300,25,25,25,25,\xc3\r\nend";
        QTest::newRow("too few rows") << QByteArray("h\r\n1\r\na\r\n");
        QTest::newRow("quoted numbers in both kinds of column") << lead + "\"090\",100,300,25,25,25,25,\"090\"\r\n" + row + "\"090\",1,1,1,1,1,1,\"007\"\r\n85,\"090\",300,25,25,25,25,\"090\"\r\nend";
        QTest::newRow("written otherwise") << "\xEF\xBB\xBF\"h\"\r\n007,2\r\na,b,c\r\n,t\r\n" + row + "\"85\",9.50,0x100,+5,0,0,0,x\"y,more,\"cells\"\r\n" + row + "\"85\",9.50,1,1,1,1,1,\"\"\r\n\"end\"\r\n";
        // clang-format on
    }
    void everySplitAgreesWithOnePart() {
        QFETCH(QByteArray, text);
        // Read with LF as a row end too, a file in the dialect's form is the same file.
        QCOMPARE(inDialectForm(text).bytes, text);
        const QString whole = readingOutcome([&] { return readSettingsFile(text); });
        for (qsizetype from = 0; from <= text.size(); ++from) {
            const QString inParts =
                readingOutcome([&] { return readSettingsFileInParts(text, from); });
            QVERIFY2(inParts == whole,
                     qPrintable(QStringLiteral("split from %1:\n%2\n--- one part:\n%3")
                                    .arg(from)
                                    .arg(inParts, whole)));
        }
    }

    // A file read with LF as a row end reads alike in one part or two, wherever the split.
    void lfRowEndsAgreeInEverySplit_data() { addLfFileRows(); }
    void lfRowEndsAgreeInEverySplit() {
        QFETCH(QByteArray, file);
        const QByteArray text = inDialectForm(file).bytes;
        const QString whole = readingOutcome([&] { return readSettingsFile(text); });
        QVERIFY2(whole.startsWith(QLatin1String("header ")), qPrintable(whole));
        for (qsizetype from = 0; from <= text.size(); ++from)
            QCOMPARE(readingOutcome([&] { return readSettingsFileInParts(text, from); }), whole);
    }

    // Past the first few thousand distinct values, values are kept as the file's bytes, and
    // past a few thousand more, no longer looked up: both parts of a reading pass there.
    void valuesThatNeverRepeatAgreeWithOnePart() {
        const QByteArray text = distinctValuesText(8000);
        const QString whole = readingOutcome([&] { return readSettingsFile(text); });
        for (int split = 1; split < 16; ++split) {
            const qsizetype from = text.size() * split / 16;
            QCOMPARE(readingOutcome([&] { return readSettingsFileInParts(text, from); }), whole);
        }
        // Values added by edits follow the second part's.
        SettingsFile file = readSettingsFileInParts(text, text.size() / 2);
        const QString before = file.rows.text(7000, SettingsField::TeaSpecies);
        file.rows.setText(7999, SettingsField::WaterTemp, QStringLiteral("85.25"));
        file.rows.setText(10, SettingsField::WaterTemp, QStringLiteral("86.5"));
        QCOMPARE(file.rows.text(7999, SettingsField::WaterTemp), QStringLiteral("85.25"));
        QCOMPARE(file.rows.text(10, SettingsField::WaterTemp), QStringLiteral("86.5"));
        QCOMPARE(file.rows.text(7000, SettingsField::TeaSpecies), before);
    }

    // A number written otherwise than canonically (as spreadsheets and machines write them) is
    // its canonical number wherever it stands: among the first values, which are looked up,
    // past those, and once lookups have stopped. It reads, checks and writes as the canonical
    // text would, and the export tells that it rewrites it.
    void numbersWrittenOtherwiseReadAsTheirCanonicalText_data() {
        QTest::addColumn<QByteArray>("written");
        QTest::addColumn<QByteArray>("canonical");
        QTest::addColumn<int>("row");
        const struct {
            const char *name;
            QByteArray written;
            QByteArray canonical;
        } numbers[] = {
            {"trailing zero", "85.50", "85.5"},
            {"trailing zero, out of range", "120.50", "120.5"},
            {"whole value, two zeros", "85.00", "85.0"},
            {"leading zeros", "0085", "85"},
            {"leading zero before the point", "085.25", "85.25"},
            {"minus zero", "-0", "0"},
            {"minus zero point zeros", "-0.00", "-0.0"},
            {"plus sign", "+85", "85"},
            {"plus decimal", "+85.25", "85.25"},
            {"spaces around", " 85 ", "85"},
            {"right-aligned decimal", "     85.5", "85.5"},
            {"ideographic spaces",
             "\xE3\x80\x80"
             "85"
             "\xE3\x80\x80",
             "85"},
            {"exponent", "8.55e+01", "85.5"},
            {"upper-case exponent", "8.5E1", "85.0"},
            {"hex", "0x55", "85"},
            {"hex, out of range", "0X78", "120"},
        };
        const struct {
            const char *where;
            int row;
        } places[] = {{"among the first values", 10},
                      {"past the value index", 1000},
                      {"where values are no longer looked up", 7000}};
        for (const auto &number : numbers) {
            for (const auto &place : places)
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(number.name),
                                                                      QLatin1String(place.where))))
                    << number.written << number.canonical << place.row;
        }
    }
    void numbersWrittenOtherwiseReadAsTheirCanonicalText() {
        QFETCH(QByteArray, written);
        QFETCH(QByteArray, canonical);
        QFETCH(int, row);
        // The row's water temperature and its first rest time, in a file of values that never
        // repeat.
        const auto withNumber = [row](const QByteArray &number) {
            QList<QByteArray> lines = distinctValuesText(8000).split('\n');
            QList<QByteArray> cells = lines[firstSettingsRow - 1 + row].split(',');
            cells[int(SettingsField::WaterTemp)] = number;
            cells[int(SettingsField::RestTime1)] = number;
            lines[firstSettingsRow - 1 + row] = cells.join(',');
            return lines.join('\n');
        };
        const SettingsFile shaped = readSettingsFile(withNumber(written));
        const SettingsFile plain = readSettingsFile(withNumber(canonical));
        for (const SettingsField field : {SettingsField::WaterTemp, SettingsField::RestTime1})
            QCOMPARE(shaped.rows.text(row, field), QString::fromUtf8(canonical));
        QCOMPARE(shaped.rowFailures, plain.rowFailures);
        QCOMPARE(writeSettingsFile(shaped.headerRow, shaped.teas, shaped.titleRow, shaped.rows,
                                   shaped.footerRow),
                 writeSettingsFile(plain.headerRow, plain.teas, plain.titleRow, plain.rows,
                                   plain.footerRow));
        const QString rewrite = QStringLiteral("%1>%2").arg(shownText(written.toStdString()),
                                                            QString::fromUtf8(canonical));
        const QString outcome =
            readingOutcome([&] { return readSettingsFile(withNumber(written)); });
        QVERIFY2(outcome.contains(QStringLiteral(" rewrites 0:%1|3:%1").arg(rewrite)),
                 qPrintable(rewrite));
    }

    // A file quoting every cell: past the first values, a quoted cell that is written bare is
    // the stretch inside its quotes, and reads, checks, writes and lists its rewrite exactly as
    // the same row among the first values, which the general reading reads.
    void quotedCellsReadAsAmongTheFirstValues_data() {
        QTest::addColumn<QByteArray>("cells");
        // clang-format off
        QTest::newRow("quoted numbers") << QByteArray(R"("85.5","600","300.25","1","2","3","4",Darjeeling)");
        QTest::newRow("quoted numbers out of range") << QByteArray(R"("120.5","9","300","1","2","3","4",x)");
        QTest::newRow("quoted species") << QByteArray(R"(85,600,300,1,2,3,4,"Darjeeling first flush")");
        QTest::newRow("quoted species that is a number") << QByteArray(R"(85,600,300,1,2,3,4,"85.5")");
        QTest::newRow("numbers of another text") << QByteArray(R"("85.50","007","1e3","1","2","3","4","0085")");
        QTest::newRow("quotes that stay") << QByteArray(R"("8,5","600","300","1","2","3","4","Assam, second flush")");
        QTest::newRow("a byte-order mark opening the cell") << QByteArray("\"\xEF\xBB\xBF" "85\",600,300,1,2,3,4,\"\xEF\xBB\xBFx\"");
        // clang-format on
    }
    void quotedCellsReadAsAmongTheFirstValues() {
        QFETCH(QByteArray, cells);
        const auto withRow = [&cells](int row) {
            QList<QByteArray> lines = distinctValuesText(8000).split('\n');
            lines[firstSettingsRow - 1 + row] = cells + '\r';
            return lines.join('\n');
        };
        const auto rowOf = [](const SettingsFile &file, int row) {
            QByteArray written = writeSettingsFile(file.headerRow, file.teas, file.titleRow,
                                                   file.rows, file.footerRow);
            return written.split('\n')[firstSettingsRow - 1 + row];
        };
        const auto outcomeOf = [&withRow](int row) {
            const QStringList lines =
                readingOutcome([&] { return readSettingsFile(withRow(row)); }).split(u'\n');
            return lines[3 + row];
        };
        const SettingsFile first = readSettingsFile(withRow(10));
        for (const int row : {1000, 7000}) {
            const SettingsFile later = readSettingsFile(withRow(row));
            for (int field = 0; field < settingsFieldCount; ++field)
                QCOMPARE(later.rows.text(row, SettingsField(field)),
                         first.rows.text(10, SettingsField(field)));
            QCOMPARE(later.rowFailures[size_t(row)], first.rowFailures[10]);
            QCOMPARE(rowOf(later, row), rowOf(first, 10));
            QCOMPARE(outcomeOf(row), outcomeOf(10));
        }
    }

    // Values kept as bytes outlive bytes that were only lent (a mapping, a caller's buffer) and
    // bytes handed over, which the reading lets go where it keeps none of them.
    void valuesOutliveLentBytes_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("values that never repeat") << distinctValuesText(8000);
        QTest::newRow("few values") << sampleSettingsText();
    }
    void valuesOutliveLentBytes() {
        QFETCH(QByteArray, text);
        QByteArray buffer(text.constData(), text.size());
        const QString whole = readingOutcome([&] { return readSettingsFile(buffer); });
        SettingsFile lent =
            readSettingsFile(QByteArray::fromRawData(buffer.constData(), buffer.size()));
        SettingsFile handedOver = readSettingsFile(QByteArray(text.constData(), text.size()));
        buffer.fill('x');
        buffer.clear();
        QCOMPARE(readingOutcome([&] { return std::move(lent); }), whole);
        QCOMPARE(readingOutcome([&] { return std::move(handedOver); }), whole);
    }

    // A value is kept as the file's bytes up to a length, and as a text of its own past it:
    // either way it reads, and is written back, as the file has it.
    void longValuesRoundTrip_data() {
        QTest::addColumn<QByteArray>("cell");
        QTest::addColumn<QString>("text");
        for (const int length : {4094, 4095, 4096, 70000}) {
            const QByteArray bare(length, 'a');
            QTest::addRow("bare, %d bytes", length) << bare << QString::fromLatin1(bare);
            const QByteArray quoted = "a," + QByteArray(length - 2, 'b');
            QTest::addRow("quoted, %d bytes", length)
                << '"' + quoted + '"' << QString::fromLatin1(quoted);
        }
    }
    void longValuesRoundTrip() {
        QFETCH(QByteArray, cell);
        QFETCH(QString, text);
        const QByteArray row = "\r\n85,100,300,1,2,3,4,";
        const QByteArray bytes =
            "h\r\n1\r\na\r\n,t" + row + cell + row + "x" + row + cell + "\r\nend";
        const SettingsFile file = readSettingsFile(bytes);
        QCOMPARE(file.rows.text(0, SettingsField::TeaSpecies), text);
        QCOMPARE(file.rows.text(2, SettingsField::TeaSpecies), text);
        QCOMPARE(
            writeSettingsFile(file.headerRow, file.teas, file.titleRow, file.rows, file.footerRow),
            bytes);
        const QString whole = readingOutcome([&] { return readSettingsFile(bytes); });
        QCOMPARE(readingOutcome([&] { return readSettingsFileInParts(bytes, bytes.size() / 2); }),
                 whole);
        // Bytes only lent are not kept: the values copy their stretches out, long ones too.
        QByteArray lent(bytes.constData(), bytes.size());
        SettingsFile fromLent =
            readSettingsFile(QByteArray::fromRawData(lent.constData(), lent.size()));
        lent.fill('x');
        QCOMPARE(readingOutcome([&] { return std::move(fromLent); }), whole);
    }

    // Records are held eight at a time by their steps from the first where they can be: every
    // shape of group reads back as it was stored, set, copied, moved or appended.
    void recordsReadBackAsStored_data() {
        QTest::addColumn<std::vector<quint64>>("records");
        const auto stretch = [](quint64 offset, quint64 length, bool quoted) {
            return offset | length << ValueRecords::offsetBits |
                   (quoted ? ValueRecords::quotedBit : 0);
        };
        const auto text = [](quint64 index) { return ValueRecords::textBit | index; };
        std::vector<quint64> near;
        std::vector<quint64> far;
        std::vector<quint64> longer;
        std::vector<quint64> texts;
        std::vector<quint64> mixed;
        std::vector<quint64> backwards;
        std::vector<quint64> furthest;
        quint64 offset = 3;
        for (quint64 at = 0; at < 61; ++at) {
            const quint64 length = at % 17;
            near.push_back(stretch(offset, length, at % 3 == 0));
            offset += length + (at % 3 == 0 ? 3 : 1);
            far.push_back(stretch(at * 300, 4, false));
            // The last of each eight runs on past where a step could reach.
            longer.push_back(stretch(at * 10, at % 8 == 7 ? 250 + at : 3, at % 4 == 1));
            texts.push_back(text(at + (at / 8) * 1000));
            mixed.push_back(at % 5 == 0 ? text(at) : stretch(at * 10, 2, false));
            backwards.push_back(stretch(10000 - at * 7, 3, false));
            furthest.push_back(stretch(ValueRecords::offsetMask - 200 + at, 1, true));
        }
        longer.push_back(stretch(5, ValueRecords::lengthField, false));
        QTest::newRow("stretches close together") << near;
        QTest::newRow("stretches far apart") << far;
        QTest::newRow("long stretches") << longer;
        QTest::newRow("texts one after another") << texts;
        QTest::newRow("texts and stretches") << mixed;
        QTest::newRow("stretches going back") << backwards;
        QTest::newRow("at the furthest offset") << furthest;
    }
    void recordsReadBackAsStored() {
        QFETCH(std::vector<quint64>, records);
        const auto matches = [](const ValueRecords &held, const std::vector<quint64> &expected) {
            if (held.size() != expected.size())
                return false;
            for (size_t at = 0; at < expected.size(); ++at) {
                if (held[at] != expected[at])
                    return false;
            }
            return true;
        };
        ValueRecords held;
        held.reserve(records.size());
        for (const quint64 record : records)
            held.push_back(record);
        QVERIFY(matches(held, records));
        // Set to a record of another shape, or to one a group still steps to.
        std::vector<quint64> changed = records;
        for (size_t at = 0; at < changed.size(); at += 3) {
            changed[at] = at % 2 ? ValueRecords::textBit | (at * 7) : (records[at] & ~0xFULL);
            held.set(at, changed[at]);
        }
        QVERIFY(matches(held, changed));
        const ValueRecords copied = held;
        ValueRecords moved = std::move(held);
        QVERIFY(matches(copied, changed));
        QVERIFY(matches(moved, changed));
        // A store moved from is left empty.
        QVERIFY(held.empty()); // NOLINT(bugprone-use-after-move)
        moved.append(copied);
        std::vector<quint64> twice = changed;
        twice.insert(twice.end(), changed.cbegin(), changed.cend());
        QVERIFY(matches(moved, twice));
    }

    // Eight rows whose ids follow one another are held as one id: every shape of block reads
    // back as built, set, moved on and mapped.
    void rowIdsReadBackAsBuilt_data() {
        QTest::addColumn<std::vector<quint32>>("ids");
        // Whether some group is held as one id, so that the block is not its ids as they stand.
        QTest::addColumn<bool>("runs");
        std::vector<quint32> following;
        std::vector<quint32> repeating;
        std::vector<quint32> broken;
        std::vector<quint32> nearTheFlag;
        for (quint32 id = 0; id < 8 * 8 * 5 + 8 * 3; ++id) {
            following.push_back(100 + id);
            repeating.push_back(id % 7);
            // One id in the third group of eight rows repeats an earlier one.
            broken.push_back(id == 8 * 8 * 2 + 5 ? 3 : 100 + id);
            nearTheFlag.push_back((quint32(1) << 31) - 200 + id);
        }
        QTest::newRow("ids that follow one another") << following << true;
        QTest::newRow("ids that repeat") << repeating << false;
        QTest::newRow("a run broken") << broken << true;
        QTest::newRow("runs near the largest id") << nearTheFlag << true;
        QTest::newRow("fewer rows than a group")
            << std::vector<quint32>(following.begin(), following.begin() + 24) << false;
    }
    void rowIdsReadBackAsBuilt() {
        QFETCH(std::vector<quint32>, ids);
        QFETCH(bool, runs);
        constexpr size_t width = RowIdBlock::fieldCount;
        const auto matches = [](const RowIdBlock &block, const std::vector<quint32> &expected) {
            if (block.rowCount() * width != expected.size())
                return false;
            std::vector<quint32> visited;
            block.forEachId([&visited](quint32 id) { visited.push_back(id); });
            for (size_t row = 0; row < block.rowCount(); ++row) {
                const RowIdBlock::RowIds rowIds = block.row(row);
                if (!std::equal(rowIds.cbegin(), rowIds.cend(),
                                expected.cbegin() + qsizetype(row * width)))
                    return false;
            }
            const RowIdBlock::IdList *plain = block.plain();
            return visited == expected &&
                   (!plain ||
                    std::equal(plain->cbegin(), plain->cend(), expected.cbegin(), expected.cend()));
        };
        RowIdBlock::Builder builder;
        builder.reserve(ids.size() / width);
        for (size_t at = 0; at < ids.size(); at += width)
            builder.append(ids.data() + at);
        QCOMPARE(builder.rowCount(), ids.size() / width);
        RowIdBlock block = builder.finish();
        QVERIFY(matches(block, ids));
        QCOMPARE(block.plain() == nullptr, runs);
        // Set in a run and out of one.
        std::vector<quint32> expected = ids;
        const size_t rows = ids.size() / width;
        for (const size_t row : {size_t(0), std::min(size_t(9), rows - 1), rows - 1}) {
            expected[row * width + 3] = 7777;
            block.set(row, 3, 7777);
        }
        QVERIFY(matches(block, expected));
        block.shift(150);
        for (quint32 &id : expected)
            id += 150;
        QVERIFY(matches(block, expected));
        block.mapIds([](quint32 id) { return id / 2; });
        for (quint32 &id : expected)
            id /= 2;
        QVERIFY(matches(block, expected));
    }

    // Large enough to be read in two parts and written in pieces on two threads, with long and
    // quoted values and edits on both sides of the middle and of the first piece's end.
    void largeFileRoundTrips() {
        constexpr int rowCount = 250000;
        const int middle = rowCount / 2;
        const QList<int> editedRows = {0, 4095, 4096, middle - 1, middle, middle + 1, rowCount - 1};
        SettingsRowEdits edits;
        for (int row : editedRows)
            edits[row][QStringLiteral("teaSpecies")] = QStringLiteral("edited, \"%1\"").arg(row);
        QByteArray text = "h\r\n1\r\na\r\n,t";
        QByteArray editedText = text;
        for (int row = 0; row < rowCount; ++row) {
            const QByteArray lead = QByteArray::number(80 + row % 20) + ',' +
                                    QByteArray::number(row % 3000) + ",300,1,2,3,4,";
            const QByteArray species = row % 7 == 0   ? "\"a long species name, quoted\""
                                       : row % 5 == 0 ? "烏龍"
                                                      : QByteArray::number(row);
            text += "\r\n" + lead + species;
            editedText +=
                "\r\n" + lead +
                (editedRows.contains(row) ? "\"edited, \"\"" + QByteArray::number(row) + "\"\"\""
                                          : species);
        }
        text += "\r\nend";
        editedText += "\r\nend";

        const SettingsFile file = readSettingsFile(text);
        QCOMPARE(file.rows.size(), qsizetype(rowCount));
        QCOMPARE(file.rows.text(middle + 1, SettingsField::TeaSpecies),
                 QString::number(middle + 1));
        compareWrittenBack(file, text, edits, editedText);
    }

    // Past a million values that do not repeat, each value's bytes are looked up as a row is
    // written: rows far longer than most make a piece outgrow its first guess.
    void distinctFileRoundTrips() {
        constexpr int rowCount = 140000;
        const auto longRow = [](int row) { return row >= 70000 && row < 72000; };
        const QList<int> editedRows = {0, 70500, rowCount - 1};
        SettingsRowEdits edits;
        for (int row : editedRows)
            edits[row][QStringLiteral("totalWater")] = QStringLiteral("1234.5");
        QByteArray text = "h\r\n1\r\na\r\n,t";
        QByteArray editedText = text;
        for (int row = 0; row < rowCount; ++row) {
            const QByteArray tail = '.' + QByteArray::number(row * 7 + 100000) + '1';
            const QByteArray lead = QByteArray::number(80 + row % 19) + tail + ',' +
                                    QByteArray::number(1000 + row % 2000) + tail + ',';
            const QByteArray rest = ',' + QByteArray::number(row % 50) + tail + ',' +
                                    QByteArray::number(row % 40) + tail + ",1" + tail + ",2" +
                                    tail + ",lot " + QByteArray::number(row) +
                                    (longRow(row) ? QByteArray(5000, 'x') : QByteArray());
            const QByteArray water = QByteArray::number(2000 + row % 3000) + tail;
            text += "\r\n" + lead + water + rest;
            editedText += "\r\n" + lead + (editedRows.contains(row) ? "1234.5" : water) + rest;
        }
        text += "\r\nend";
        editedText += "\r\nend";

        const SettingsFile file = readSettingsFile(text);
        QCOMPARE(file.rows.size(), qsizetype(rowCount));
        QVERIFY(file.rows.values().size() > (qsizetype(1) << 20));
        compareWrittenBack(file, text, edits, editedText);
    }
};

QTEST_GUILESS_MAIN(TestReadingInParts)
#include "tst_reading_in_parts.moc"

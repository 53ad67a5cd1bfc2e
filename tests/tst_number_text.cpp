/*
 * Holds the quick number readers, the general reader and the canonical writer against each other,
 * and against Qt's own conversion. Fixed tables pin the edge cases, and two random tests cover the
 * ground between them. A quick reader may refuse a text, which says nothing about whether it is a
 * number; where it does answer, kind, value and canonical flag must match the slower route. The
 * remaining tests take up integer-only reading, exact comparison and addition. Tests share no
 * state, so their order does not matter.
 */
#include "rules/number_text.h"

#include <QtTest>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

Q_DECLARE_METATYPE(std::optional<Number>)

namespace {

// How a reading is written in the tables below: "none", "int:<canonical>", "float:<canonical>".
QString describe(const std::optional<Number> &number) {
    if (!number)
        return QStringLiteral("none");
    // The kind is spelled out so that the right value under the wrong kind still fails: 85 gives
    // int:85, while 85.0 gives float:85.0.
    return (number->isInteger() ? QStringLiteral("int:") : QStringLiteral("float:")) +
           canonicalText(*number);
}

// A number read at once from its plain form must be the general reading's, and its bytes
// canonical exactly where they are the canonical text.
void comparePlainWithGeneral(const QByteArray &text, bool *readAtOnce = nullptr) {
    const std::string_view bytes(text.constData(), size_t(text.size()));
    bool canonical = false;
    const std::optional<Number> plain = readPlainNumber(bytes, canonical);
    // Set before the early return below, so that a caller also learns of a refusal.
    if (readAtOnce)
        *readAtOnce = plain.has_value();
    // A refusal is no failure at this point. The table test judges it by its own column, and the
    // random test accepts it.
    if (!plain)
        return;
    const std::optional<Number> general = readNumber(bytes);
    // The checking macros return from this helper only, not from the test that called it, so a
    // caller that loops has to ask whether the test has failed.
    QVERIFY2(general, text.constData());
    QCOMPARE(plain->kind, general->kind);
    // Both value members are compared whatever the kind, so the one that the kind does not use has
    // to agree as well.
    QCOMPARE(plain->integer, general->integer);
    // Compared with == because QCOMPARE lets doubles differ slightly. The sign bit is checked
    // apart, since -0.0 == 0.0 holds.
    QVERIFY2(plain->floating == general->floating &&
                 std::signbit(plain->floating) == std::signbit(general->floating),
             text.constData());
    // For 9.5 the flag must be true; for 9.50, 007 and -0 it must be false, as their canonical
    // texts are 9.5, 7 and 0.
    QCOMPARE(canonical, canonicalText(*general) == QLatin1String(text));
    // The canonical text made from the bytes, as the writer makes it, also with a sign and
    // spaces that files add.
    for (const QByteArray &written : {text, text.startsWith('-') ? text : " +" + text + "  "}) {
        // Left uninitialised: only the characters counted by the returned size are looked at, and
        // no terminating zero is relied on. A text with a minus goes through twice unchanged,
        // because a plus before it would make it no number.
        std::array<char, canonicalNumberRoom> made;
        const size_t size = writeCanonicalNumber(
            std::string_view(written.constData(), size_t(written.size())), made.data());
        QCOMPARE(QLatin1String(made.data(), qsizetype(size)), canonicalText(*general));
    }
}

} // namespace

// Qt Test pairs each function with the one of the same name ending in _data, runs it once for each
// row there, and hands the columns over by name through QFETCH.
class TestNumberText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void plainNumbersReadAsTheGeneralReadingDoes_data() {
        QTest::addColumn<QByteArray>("text");
        // False means only that the quick reader must leave the text alone. Rows such as +5 and
        // 1e3 are still numbers to the general reader.
        QTest::addColumn<bool>("readAtOnce");
        // clang-format off
        QTest::newRow("integer") << QByteArray("85") << true;
        QTest::newRow("zero") << QByteArray("0") << true;
        // Integers have no minus zero, so this reads as the integer 0, unlike -0.0 further down,
        // which keeps its sign as a floating number.
        QTest::newRow("minus zero integer") << QByteArray("-0") << true;
        QTest::newRow("leading zeros") << QByteArray("007") << true;
        QTest::newRow("18 digits") << QByteArray("123456789012345678") << true;
        // The limit goes by the count of digits, not by value. Any 18 digits fit in 64 bits, but
        // 19 may not: this number would fit, 9999999999999999999 would not.
        QTest::newRow("19 digits take the general path") << QByteArray("1234567890123456789") << false;
        QTest::newRow("decimal") << QByteArray("92.4375") << true;
        QTest::newRow("negative decimal") << QByteArray("-12.25") << true;
        QTest::newRow("trailing zero") << QByteArray("9.50") << true;
        QTest::newRow("whole value") << QByteArray("85.0") << true;
        QTest::newRow("whole value, two zeros") << QByteArray("85.00") << true;
        QTest::newRow("zero point zero") << QByteArray("0.0") << true;
        QTest::newRow("minus zero point zero") << QByteArray("-0.0") << true;
        QTest::newRow("leading zero before the point") << QByteArray("00.5") << true;
        QTest::newRow("smallest fixed form") << QByteArray("0.000001") << true;
        // The canonical text of this value is 1e-7, no longer a plain decimal, so the quick reader
        // stops at 0.000001.
        QTest::newRow("below the fixed form") << QByteArray("0.0000001") << false;
        QTest::newRow("15 significant digits") << QByteArray("123456.789012345") << true;
        // A double keeps any decimal of 15 significant digits apart from its neighbours, but not
        // every one of 16. Here 7 digits before the point and 9 after it make 16.
        QTest::newRow("16 significant digits") << QByteArray("1234567.890123456") << false;
        // With a point the number is floating and the limit of 15 holds, though the same digits
        // without the point are taken as an integer.
        QTest::newRow("16 digits whole value") << QByteArray("1234567890123456.0") << false;
        QTest::newRow("shortest of a sum") << QByteArray("0.30000000000000004") << false;
        QTest::newRow("point first") << QByteArray(".5") << false;
        QTest::newRow("point last") << QByteArray("5.") << false;
        QTest::newRow("plus sign") << QByteArray("+5") << false;
        QTest::newRow("exponent") << QByteArray("1e3") << false;
        QTest::newRow("space") << QByteArray(" 5") << false;
        QTest::newRow("hex") << QByteArray("0x1F") << false;
        // Digits are read eight at a time: runs on and across those steps.
        QTest::newRow("8 digits") << QByteArray("12345678") << true;
        QTest::newRow("9 digits") << QByteArray("123456789") << true;
        QTest::newRow("16 digits") << QByteArray("1234567890123456") << true;
        QTest::newRow("17 digits") << QByteArray("12345678901234567") << true;
        // Trailing zeros count toward the limit: 8 and 8 digits make 16, and the text is refused
        // although only 15 of them are significant.
        QTest::newRow("8 digits and 8 after the point") << QByteArray("12345678.12345670") << false;
        QTest::newRow("7 digits and 8 after the point") << QByteArray("1234567.12345678") << true;
        // Leading zeros do not count: 16 digits follow the point, but the first is a zero, which
        // leaves 15.
        QTest::newRow("a zero and 16 after the point") << QByteArray("0.0123456789012345") << true;
        QTest::newRow("a zero and 16 significant after the point") << QByteArray("0.1234567890123456") << false;
        QTest::newRow("a zero and 17 after the point") << QByteArray("0.01234567890123456") << false;
        // The colon and the slash are the direct neighbours of the digits in ASCII, so a digit
        // check that is off by one at either end of its range would let one of them in.
        QTest::newRow("digits with a colon, which follows 9") << QByteArray("12:5") << false;
        QTest::newRow("digits with a slash, which comes before 0") << QByteArray("12/5") << false;
        // These bytes have their top bit set and are negative where char is signed, which a check
        // on eight bytes at once must not mistake for digits.
        QTest::newRow("a byte above ASCII after the digits") << QByteArray("12\xC2\xB0") << false;
        // clang-format on
    }
    void plainNumbersReadAsTheGeneralReadingDoes() {
        QFETCH(QByteArray, text);
        QFETCH(bool, readAtOnce);
        bool read = false;
        comparePlainWithGeneral(text, &read);
        QCOMPARE(read, readAtOnce);
    }
    // The same over decimals made at random: signs, leading and trailing zeros, every length.
    void randomPlainNumbersReadAsTheGeneralReadingDoes() {
        // The fixed seed gives the same texts on every run, so a failure can be repeated.
        QRandomGenerator random(20261217);
        // A failed check inside the helper does not leave this loop, so the loop asks for itself;
        // otherwise one fault could be reported thousands of times.
        for (int round = 0; round < 200000 && !QTest::currentTestFailed(); ++round) {
            QByteArray text = random.bounded(4) == 0 ? "-" : "";
            // Lengths 0 and 1 both give one digit, so that the point never comes first, a form the
            // quick reader refuses.
            const int whole = int(random.bounded(10));
            for (int digit = 0; digit < std::max(whole, 1); ++digit)
                text += char('0' + random.bounded(10));
            if (random.bounded(5) != 0) {
                text += '.';
                const int zeros = random.bounded(3) == 0 ? int(random.bounded(8)) : 0;
                text += QByteArray(zeros, '0');
                // At least one digit follows the point. With up to 7 zeros and 16 digits here and
                // 9 before the point, texts fall on both sides of the 15-digit limit.
                const int fraction = 1 + int(random.bounded(16));
                for (int digit = 0; digit < fraction; ++digit)
                    text += char('0' + random.bounded(10));
            }
            comparePlainWithGeneral(text);
        }
    }

    // Scientific notation is read from its bytes where its canonical text is plain: the value
    // and the canonical text are held against Qt's conversion and the shortest formatting, over
    // mantissas of every length, zeros around them, and exponents in and out of that range.
    void randomExponentNumbersReadAsQtConvertsThem() {
        QRandomGenerator random(20270104);
        const auto digits = [&random](int count) {
            QByteArray made;
            for (int digit = 0; digit < count; ++digit)
                made += char('0' + random.bounded(10));
            return made;
        };
        for (int round = 0; round < 200000 && !QTest::currentTestFailed(); ++round) {
            QByteArray text = random.bounded(4) == 0 ? "-" : "";
            text += QByteArray(random.bounded(3) == 0 ? int(random.bounded(4)) : 0, '0');
            // May add nothing, as may the digits after the point, so forms such as .5 and 5. come
            // up too.
            text += digits(int(random.bounded(9)));
            if (random.bounded(3) != 0)
                text +=
                    '.' + QByteArray(int(random.bounded(3)), '0') + digits(int(random.bounded(9)));
            // After a point these zeros leave the value alone; without one they multiply it by 10
            // or 100.
            text += QByteArray(int(random.bounded(3)), '0');
            // Every part so far may have come out empty. A lone minus or point gets a 7, because
            // an exponent with no digit before it is no number and the conversion below would
            // fail.
            if (!std::any_of(text.cbegin(), text.cend(),
                             [](char c) { return c >= '0' && c <= '9'; }))
                text += '7';
            text += random.bounded(2) == 0 ? 'e' : 'E';
            text += QByteArrayList{"", "+", "-"}[int(random.bounded(3))];
            // Exponents run from -27 to 27, some written with a zero in front. That passes both
            // bounds of the plain canonical form, which the table below puts at 1e-6 and just
            // under 1e21.
            text += QByteArray(int(random.bounded(2)), '0') +
                    QByteArray::number(int(random.bounded(28)));
            bool ok = false;
            const double expected = text.toDouble(&ok);
            QVERIFY2(ok, text.constData());
            const std::optional<Number> read =
                readNumber(std::string_view(text.constData(), size_t(text.size())));
            // An exponent makes the number floating even when its value is whole, as in 7e0.
            QVERIFY2(read && !read->isInteger(), text.constData());
            // This reader may refuse, and then only the general reading is checked, which has to
            // succeed for every text made here.
            if (const auto atOnce =
                    readScientificNumber(std::string_view(text.constData(), size_t(text.size()))))
                QVERIFY2(atOnce->floating == expected &&
                             std::signbit(atOnce->floating) == std::signbit(expected),
                         text.constData());
            QVERIFY2(read->floating == expected &&
                         std::signbit(read->floating) == std::signbit(expected),
                     text.constData());
            for (const QByteArray &written : {text, " " + text + "  "}) {
                std::array<char, canonicalNumberRoom> made;
                const size_t size = writeCanonicalNumber(
                    std::string_view(written.constData(), size_t(written.size())), made.data());
                // The expected text comes from Qt's value rather than from the general reading, so
                // an error common to both readers would still show.
                QCOMPARE(QLatin1String(made.data(), qsizetype(size)),
                         canonicalDoubleText(expected));
            }
        }
    }

    // A reader takes the number that opens a cell and sees where it ends, in bytes that end
    // right after it, so that a read past them is caught.
    void leadingPlainNumberEndsWhereItsRunEnds_data() {
        QTest::addColumn<QByteArray>("text");
        // The count of bytes that belong to the number, or -1 where the reader must refuse.
        QTest::addColumn<int>("length");
        // clang-format off
        QTest::newRow("before a comma") << QByteArray("12,5") << 2;
        QTest::newRow("before CR LF") << QByteArray("12.5\r\n") << 4;
        QTest::newRow("before a letter") << QByteArray("-3.25x") << 5;
        QTest::newRow("eight digits, then a comma") << QByteArray("12345678,") << 8;
        QTest::newRow("up to the end") << QByteArray("123456789012345678") << 18;
        QTest::newRow("fraction up to the end") << QByteArray("9.123456789") << 11;
        QTest::newRow("a second point") << QByteArray("1.5.2") << 3;
        // The reader stops before the exponent and gives 1.5, so its caller has to look at the
        // next byte before taking that for the value of the whole cell.
        QTest::newRow("an exponent") << QByteArray("1.5e3") << 3;
        QTest::newRow("point at the end") << QByteArray("1.") << -1;
        // A point with no digit after it refuses the text altogether; the reader does not fall
        // back on the 1 before it.
        QTest::newRow("point before a comma") << QByteArray("1.,2") << -1;
        QTest::newRow("minus alone") << QByteArray("-") << -1;
        QTest::newRow("nothing") << QByteArray() << -1;
        QTest::newRow("19 digits before a comma") << QByteArray("1234567890123456789,") << -1;
        QTest::newRow("below the fixed form") << QByteArray("0.0000001,") << -1;
        // clang-format on
    }
    void leadingPlainNumberEndsWhereItsRunEnds() {
        QFETCH(QByteArray, text);
        QFETCH(int, length);
        const auto size = size_t(text.size());
        // A block of exactly the text's size. QByteArray keeps a zero byte behind its data, which
        // would hide a read one byte too far; here a memory checker can see it. An empty text
        // still gets one byte, with begin and end equal.
        const std::unique_ptr<char[]> exact(new char[std::max<size_t>(size, 1)]);
        std::memcpy(exact.get(), text.constData(), size);
        PlainNumber number;
        const bool read = readLeadingPlainNumber(exact.get(), exact.get() + size, number);
        QCOMPARE(read ? int(number.length) : -1, length);
        if (!read)
            return;
        // Cut to the length just reported, the text must be taken whole by the other quick reader,
        // with the same value and flag: 1.5.2 is cut to 1.5.
        bool canonical = false;
        const std::optional<Number> whole =
            readPlainNumber(std::string_view(exact.get(), number.length), canonical);
        QVERIFY(whole);
        QCOMPARE(describe(number.number()), describe(whole));
        QCOMPARE(number.canonical, canonical);
    }

    void readsAndWritesCanonically_data() {
        // clang-format off
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain integer") << "85" << "int:85";
        QTest::newRow("leading zeros") << "007" << "int:7";
        QTest::newRow("plus integer") << "+5" << "int:5";
        QTest::newRow("minus zero integer") << "-0" << "int:0";
        QTest::newRow("hex") << "0x1F" << "int:31";
        QTest::newRow("hex upper") << "-0X0a" << "int:-10";
        QTest::newRow("spaces around") << " 12 " << "int:12";
        QTest::newRow("tab and newline around") << "\t12\r\n" << "int:12";
        QTest::newRow("vertical tab and form feed around") << "\v12\f" << "int:12";
        QTest::newRow("ideographic space") << QString::fromUtf8("\u300012\u3000") << "int:12";
        QTest::newRow("no-break and bom") << QString::fromUtf8("\u00a0\ufeff12\u2028") << "int:12";
        QTest::newRow("int64 max") << "9223372036854775807" << "int:9223372036854775807";
        QTest::newRow("int64 min") << "-9223372036854775808" << "int:-9223372036854775808";
        // One past the largest 64-bit integer. The shortest digits that identify this double are
        // 9223372036854776, and zeros fill the places up to the point.
        QTest::newRow("decimal beyond int64 goes floating") << "9223372036854775808" << "float:9223372036854776000.0";
        QTest::newRow("hex int64 min") << "-0x8000000000000000" << "int:-9223372036854775808";
        // Hexadecimal has no floating fallback: 2^63 fits only with a minus, as in the row above,
        // and is refused without one.
        QTest::newRow("hex beyond 64 bits has none") << "0x8000000000000000" << "none";
        QTest::newRow("hex far beyond") << "0x1FFFFFFFFFFFFFFFFF" << "none";
        QTest::newRow("9.50") << "9.50" << "float:9.5";
        QTest::newRow("85.0") << "85.0" << "float:85.0";
        QTest::newRow("1e3") << "1e3" << "float:1000.0";
        QTest::newRow("point first") << ".5" << "float:0.5";
        QTest::newRow("point last") << "5." << "float:5.0";
        QTest::newRow("plus decimal") << "+1.5" << "float:1.5";
        QTest::newRow("exponent sign") << "15E-8" << "float:1.5e-7";
        QTest::newRow("1e21") << "1e21" << "float:1e+21";
        QTest::newRow("just below 1e21") << "1e20" << "float:100000000000000000000.0";
        QTest::newRow("1e-6 plain") << "0.000001" << "float:0.000001";
        QTest::newRow("below 1e-6") << "0.0000001" << "float:1e-7";
        QTest::newRow("negative zero") << "-0.0" << "float:-0.0";
        QTest::newRow("zero float") << "0.0" << "float:0.0";
        QTest::newRow("shortest digits") << "0.1" << "float:0.1";
        QTest::newRow("third") << "0.3333333333333333" << "float:0.3333333333333333";
        QTest::newRow("overflow to infinity") << "1e999" << "float:Infinity";
        QTest::newRow("underflow to zero") << "1e-999" << "float:0.0";
        // Beyond the double range in either direction, in long and short forms and with signs:
        // correctly rounded, overflow to infinity and underflow to zero or a subnormal.
        const QString tinyLong = "." + QString(323, u'0') + "1";
        const QString hugeLong = "1" + QString(400, u'0');
        QTest::newRow("1e-324 long") << tinyLong << "float:0.0";
        QTest::newRow("-1e-324 long") << "-" + tinyLong << "float:-0.0";
        QTest::newRow("1e-324 short") << "1e-324" << "float:0.0";
        QTest::newRow("-1e-324 short") << "-1e-324" << "float:-0.0";
        QTest::newRow("1e400 long") << hugeLong << "float:Infinity";
        QTest::newRow("-1e400 long") << "-" + hugeLong << "float:-Infinity";
        QTest::newRow("1e400 short") << "1e400" << "float:Infinity";
        QTest::newRow("-1e400 short") << "-1e400" << "float:-Infinity";
        QTest::newRow("2e308 with e-0") << "2" + QString(308, u'0') + "e-0" << "float:Infinity";
        QTest::newRow("-2e308 with e-0") << "-2" + QString(308, u'0') + "e-0" << "float:-Infinity";
        QTest::newRow("tiny digits, large exponent") << "0.0001e-320" << "float:0.0";
        // The digits alone stand for 5e-401, which a double would round to zero. The exponent has
        // to be joined to them before rounding: -401 + 100 gives 5e-301.
        QTest::newRow("long zeros, e+ back in range") << "0." + QString(400, u'0') + "5e+100" << "float:5e-301";
        QTest::newRow("long zeros, e+ still too small") << "0." + QString(400, u'0') + "5e+10" << "float:0.0";
        QTest::newRow("long digits, e- still too large") << "1" + QString(420, u'0') + "e-5" << "float:Infinity";
        // The smallest subnormal is about 4.94e-324, and 5e-324 is the shortest text that leads
        // back to it. The 1e-324 of the rows above is less than half of it and rounds to zero.
        QTest::newRow("smallest subnormal") << "4.9e-324" << "float:5e-324";
        QTest::newRow("-smallest subnormal") << "-4.9e-324" << "float:-5e-324";
        QTest::newRow("smallest normal") << "2.2250738585072014e-308" << "float:2.2250738585072014e-308";
        QTest::newRow("-smallest normal") << "-2.2250738585072014e-308" << "float:-2.2250738585072014e-308";
        QTest::newRow("largest double") << "1.7976931348623157e308" << "float:1.7976931348623157e+308";
        QTest::newRow("-largest double") << "-1.7976931348623157e308" << "float:-1.7976931348623157e+308";
        QTest::newRow("past the largest rounds up") << "1.7976931348623159e308" << "float:Infinity";
        QTest::newRow("-past the largest rounds up") << "-1.7976931348623159e308" << "float:-Infinity";
        // The exponent itself is too large for a 64-bit integer, yet its sign must still decide
        // between infinity and zero.
        QTest::newRow("huge exponent digits") << "1e99999999999999999999999" << "float:Infinity";
        QTest::newRow("-huge negative exponent digits") << "-1e-99999999999999999999999" << "float:-0.0";
        QTest::newRow("NaN") << "NaN" << "float:NaN";
        QTest::newRow("minus NaN") << "-NaN" << "float:NaN";
        QTest::newRow("Infinity") << "Infinity" << "float:Infinity";
        QTest::newRow("minus Infinity") << "-Infinity" << "float:-Infinity";
        QTest::newRow("plus Infinity has none") << "+Infinity" << "none";
        QTest::newRow("lower-case nan has none") << "nan" << "none";
        QTest::newRow("inf has none") << "inf" << "none";
        QTest::newRow("empty") << "" << "none";
        QTest::newRow("white space only") << "  \t " << "none";
        QTest::newRow("unit") << QString::fromUtf8("90度") << "none";
        QTest::newRow("inner space") << "9 0" << "none";
        QTest::newRow("thousands separator") << "1,000" << "none";
        QTest::newRow("two points") << "1.2.3" << "none";
        QTest::newRow("lone point") << "." << "none";
        QTest::newRow("exponent without digits") << "1e" << "none";
        QTest::newRow("hex without digits") << "0x" << "none";
        QTest::newRow("hex float") << "0x1.8" << "none";
        QTest::newRow("full-width digits") << QString::fromUtf8("８５") << "none";
        QTest::newRow("sign only") << "-" << "none";
        QTest::newRow("letter first") << "x12" << "none";
        // clang-format on
    }
    void readsAndWritesCanonically() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(describe(readNumber(text)), expected);
        const QByteArray utf8 = text.toUtf8();
        // The same text as UTF-8 bytes must give the same canonical text as the reading from a
        // QString. Rows without a number are not put to this.
        if (const std::optional<Number> number = readNumber(text))
            QCOMPARE(canonicalNumberText(std::string_view(utf8.constData(), size_t(utf8.size()))),
                     canonicalText(*number));
    }

    // Every canonical text reads back as the very number it came from.
    void canonicalTextRoundTrips_data() {
        // clang-format off
        QTest::addColumn<double>("value");
        const double values[] = {85.0,      9.5,
                                 0.1,       1.0 / 3,
                                 1e21,      1.5e-7,
                                 1e-6,      123456789.125,
                                 5e-324,    std::numeric_limits<double>::max(),
                                 -2.5e-300, 9007199254740993.0,
                                 1e20,      999999999999999900000.0};
        // Seventeen digits are enough to tell any two doubles apart, so different values get
        // different row names.
        for (double v : values)
            QTest::newRow(qPrintable(QString::number(v, 'g', 17))) << v;
        // clang-format on
    }
    void canonicalTextRoundTrips() {
        QFETCH(double, value);
        const QString text = canonicalDoubleText(value);
        const auto back = readNumber(text);
        // A whole value such as 85.0 has to keep its point in the text, or it would come back as
        // an integer.
        QVERIFY(back && !back->isInteger());
        QCOMPARE(back->floating, value);
        QCOMPARE(canonicalText(*back), text);
    }

    void readIntegerTakesIntegersOnly() {
        QCOMPARE(readInteger(QStringLiteral(" 12 ")), std::optional<qint64>(12));
        QCOMPARE(readInteger(QStringLiteral("0x0A")), std::optional<qint64>(10));
        // The kind decides, not the value: 3.0 is whole but reads as floating, so it gives no
        // integer.
        QCOMPARE(readInteger(QStringLiteral("3.0")), std::nullopt);
        QCOMPARE(readInteger(QStringLiteral("abc")), std::nullopt);
        QCOMPARE(readInteger(QString()), std::nullopt);
    }

    void comparesMixedKindsByExactValue() {
        const Number big = Number::ofInteger(9007199254740993); // 2^53 + 1
        const Number rounded = Number::ofFloating(9007199254740992.0);
        // A double cannot hold 2^53 + 1 and would round it to 2^53. Turning the integer into a
        // double first would thus give 0 here instead of 1.
        QCOMPARE(compareNumbers(big, rounded), std::optional<int>(1));
        QCOMPARE(compareNumbers(rounded, big), std::optional<int>(-1));
        QCOMPARE(compareNumbers(Number::ofInteger(3), Number::ofFloating(3.0)),
                 std::optional<int>(0));
        // Cutting -3.5 down to -3 would make the two equal; the fraction has to count, and
        // downwards for negative numbers.
        QCOMPARE(compareNumbers(Number::ofInteger(-3), Number::ofFloating(-3.5)),
                 std::optional<int>(1));
        // The integer 2^63 - 1 becomes 2^63 as a double, and 2^63 does not fit the integer type,
        // so converting either side to the other's type cannot settle this case.
        QCOMPARE(compareNumbers(Number::ofInteger(std::numeric_limits<qint64>::max()),
                                Number::ofFloating(9223372036854775808.0)),
                 std::optional<int>(-1));
        // NaN has no order with any number, so the comparison gives no value, which a caller must
        // not take for equal.
        QCOMPARE(compareNumbers(Number::ofInteger(0), Number::ofFloating(std::nan(""))),
                 std::nullopt);
    }

    void sumOverflowCarriesOnInFloatingPoint() {
        const Number max = Number::ofInteger(std::numeric_limits<qint64>::max());
        const Number sum = addNumbers(max, Number::ofInteger(1));
        QVERIFY(!sum.isInteger());
        // The sum 2^63 is a power of two, which a double holds exactly, so nothing is lost when
        // the kind changes here.
        QCOMPARE(sum.floating, 9223372036854775808.0);
        const Number exact = addNumbers(Number::ofInteger(2), Number::ofInteger(3));
        QVERIFY(exact.isInteger());
        QCOMPARE(exact.integer, qint64(5));
        QVERIFY(!addNumbers(Number::ofInteger(2), Number::ofFloating(0.5)).isInteger());
    }
};

// Runs the tests without creating an application object, as nothing here needs a window or an
// event loop. The include after it brings in the meta-object code, which a Q_OBJECT class defined
// in a source file needs.
QTEST_APPLESS_MAIN(TestNumberText)
#include "tst_number_text.moc"

#include "app/label_font.h"
#include "support/app_fixture.h"
#include "tables/budget_gauge.h"
#include "tables/data_data.h"
#include "tables/editors/cell_editor.h"
#include "tables/tea_data.h"
#include "tables/title_cell.h"

#include <QLabel>
#include <QLineEdit>

#include <cmath>
#include <functional>
#include <optional>

namespace {

// WCAG 2's relative luminance and contrast ratio, worked out here on their own so that the
// test does not take the program's word for them.
double luminance(QRgb pixel) {
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(pixel)) + 0.7152 * channel(qGreen(pixel)) +
           0.0722 * channel(qBlue(pixel));
}

double contrast(QRgb a, QRgb b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QPalette paletteOf(QColor window, QColor base, QColor text) {
    QPalette palette(text, window, window.lighter(130), window.darker(130), window.darker(110),
                     text, text, base, window);
    palette.setColor(QPalette::AlternateBase, base.lighter(110));
    palette.setColor(QPalette::Highlight, QColor(0x30, 0x8C, 0xC6));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    return palette;
}

// The colour most of an area shows: its ground.
QRgb groundOf(const QImage &shot, const QRect &area) {
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[shot.pixel(x, y)];
    }
    QRgb commonest = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            commonest = it.key();
        }
    }
    return commonest;
}

// The ink of an area: how far its pixel that stands out most stands out from every ground.
double inkContrast(const QImage &shot, const QRect &area, const QList<QRgb> &grounds) {
    double best = 1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            double least = 21;
            for (QRgb ground : grounds)
                least = std::min(least, contrast(shot.pixel(x, y), ground));
            best = std::max(best, least);
        }
    }
    return best;
}

QString ratio(double value) {
    return QString::number(value, 'f', 2);
}

// Row 0 fails in every checked column, row 1 in none.
const char failingFile[] = "h\r\n1,2\r\na,b\r\n,注水溫度,浸泡時間,總注水量,靜置時間1,攪拌時間1,"
                           "靜置時間2,攪拌時間2,茶種\r\n"
                           "1,0,1,500,500,500,500,x\r\n90,100,300,10,10,10,10,y\r\nf";

// The program under the palette and font size of the row being run, a file with failing cells
// loaded, the first tea's index no whole number, and a shot of the window.
struct PaletteFixture {
    QPalette before = QApplication::palette();
    QFont beforeFont = QApplication::font();
    std::optional<AppFixture> f;
    QImage shot;

    PaletteFixture() {
        QFETCH_GLOBAL(QColor, window);
        QFETCH_GLOBAL(QColor, base);
        QFETCH_GLOBAL(QColor, text);
        QFETCH_GLOBAL(int, pointSize);
        QApplication::setPalette(paletteOf(window, base, text));
        QFont font = beforeFont;
        font.setPointSize(pointSize);
        QApplication::setFont(font);
        f.emplace();
        f->importBytes(failingFile);
        // The page has faded in.
        if (!QTest::qWaitFor([this] { return !f->home().graphicsEffect(); }, 2000))
            qWarning("the page did not finish fading in");
        TeaCell *index = teas().cell(0, 0);
        index->setFocus(Qt::MouseFocusReason);
        QTest::keyClicks(index, QStringLiteral("x"));
        // Nothing keeps the keyboard, so that no cell shows the focus frame instead of its
        // outline.
        if (QWidget *focused = f->app.window().focusWidget())
            focused->clearFocus();
        shot = f->app.window().grab().toImage();
    }
    ~PaletteFixture() {
        f.reset();
        QApplication::setPalette(before);
        QApplication::setFont(beforeFont);
    }
    PaletteFixture(const PaletteFixture &) = delete;
    PaletteFixture &operator=(const PaletteFixture &) = delete;

    DataData &grid() { return *f->find<DataData>("settingsPane"); }
    TeaData &teas() { return *f->find<TeaData>("teaPane"); }
    QRect rectOf(const QWidget *widget) {
        return {widget->mapTo(&f->app.window(), QPoint(0, 0)), widget->size()};
    }
    QRgb pixel(int x, int y) const { return shot.pixel(x, y); }
    // How far an outline stands out from the inside of a box and the ground under it, on a line
    // down from the box's middle.
    double outlineUnder(const QRect &box) const {
        const QPoint middle = box.center();
        const QRgb inside = pixel(middle.x(), middle.y());
        const QRgb outside = pixel(middle.x(), box.bottom() + 4);
        return inkContrast(shot, QRect(middle.x(), middle.y(), 1, box.height() / 2 + 4),
                           {inside, outside});
    }
};

} // namespace

// Outlines stand out from what lies on both sides of them by 3:1, texts from their ground by
// 4.5:1, and every error text is shown whole, whatever palette the platform hands down.
class TestPalettes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        // The program's own font, which decides what fits.
        useLabelFont();
    }

    void initTestCase_data() {
        QTest::addColumn<QColor>("window");
        QTest::addColumn<QColor>("base");
        QTest::addColumn<QColor>("text");
        QTest::addColumn<int>("pointSize");
        // clang-format off
        QTest::newRow("light, as GTK's Adwaita") << QColor(0xEF, 0xEF, 0xEF) << QColor(Qt::white) << QColor(Qt::black) << 10;
        QTest::newRow("dark, as GTK's Adwaita:dark") << QColor(0x32, 0x32, 0x32) << QColor(0x24, 0x24, 0x24) << QColor(0xF0, 0xF0, 0xF0) << 10;
        QTest::newRow("dark grey, Qt's own font size") << QColor(0x48, 0x48, 0x48) << QColor(0x3C, 0x3C, 0x3C) << QColor(0xF0, 0xF0, 0xF0) << 9;
        // clang-format on
    }

    void cellOutlinesStandOut() {
        PaletteFixture p;
        // A passing settings cell, and the last tea over the ground under the table.
        const double cell = p.outlineUnder(p.rectOf(p.grid().editor(1, 2)->field()));
        QVERIFY2(cell >= 3, qPrintable(QStringLiteral("settings cell ") + ratio(cell)));
        const double tea = p.outlineUnder(p.rectOf(p.teas().cell(1, 1)));
        QVERIFY2(tea >= 3, qPrintable(QStringLiteral("tea cell ") + ratio(tea)));
    }

    void errorTextsAreReadableAndWhole() {
        PaletteFixture p;
        for (int slot = 0; slot < 7; ++slot) {
            CellEditor *editor = p.grid().editor(0, slot);
            const auto *label = editor->findChild<QLabel *>(QStringLiteral("cellError"));
            QVERIFY(label && label->isVisible());
            QCOMPARE(label->visibleRegion().boundingRect(), label->rect());
            const QRect area = p.rectOf(label);
            const double ink = inkContrast(p.shot, area, {groundOf(p.shot, area)});
            QVERIFY2(ink >= 4.5, qPrintable(label->text() + QStringLiteral(" ") + ratio(ink)));
            const int flags = label->wordWrap() ? int(Qt::TextWordWrap) : 0;
            const QRect needed =
                QFontMetrics(label->font())
                    .boundingRect(QRect(0, 0, label->width(), 1000), flags, label->text());
            QVERIFY2(needed.width() <= label->width() && needed.height() <= label->height(),
                     qPrintable(label->text() + QStringLiteral(" needs %1 x %2 of %3 x %4")
                                                    .arg(needed.width())
                                                    .arg(needed.height())
                                                    .arg(label->width())
                                                    .arg(label->height())));
            QVERIFY(editor->rect().contains(label->geometry()));
        }
        // The tea index's error text, in the bottom of its cell.
        const QRect index = p.rectOf(p.teas().cell(0, 0));
        const QRect indexError = index.adjusted(3, index.height() - 20, -3, -2);
        const double indexInk = inkContrast(p.shot, indexError, {groundOf(p.shot, indexError)});
        QVERIFY2(indexInk >= 4.5, qPrintable(QStringLiteral("tea error ") + ratio(indexInk)));
    }

    // A title's words on its fill; its border against the fill and against the grid's ground.
    void titleCellsStandOut() {
        PaletteFixture p;
        const QRect passing = p.rectOf(p.grid().editor(1, 2)->field());
        const QRgb ground = p.pixel(passing.center().x(), passing.bottom() + 4);
        int seen = 0;
        for (TitleCell *title : p.grid().titleCells()) {
            if (title->width() == 0 || title->visibleRegion().boundingRect() != title->rect())
                continue;
            ++seen;
            const QRect cell = p.rectOf(title);
            const QRgb fill = groundOf(p.shot, cell);
            const double words = inkContrast(p.shot, cell.adjusted(2, 2, -2, -2), {fill});
            QVERIFY2(words >= 4.5, qPrintable(title->text() + QStringLiteral(" ") + ratio(words)));
            const QRgb edge = p.pixel(cell.left(), cell.center().y());
            QVERIFY2(contrast(edge, fill) >= 3 && contrast(edge, ground) >= 3,
                     qPrintable(title->text() + QStringLiteral(" border ") +
                                ratio(contrast(edge, fill)) + QStringLiteral(" / ") +
                                ratio(contrast(edge, ground))));
        }
        QVERIFY(seen >= 4);
    }

    // The toolbar's labels on their coloured buttons, and the language picture's letters on
    // its cards.
    void toolbarLabelsAreReadable() {
        PaletteFixture p;
        for (const char *name : {"importButton", "exportButton", "translateToggle"}) {
            const QRect button = p.rectOf(p.f->find<QWidget>(name)).adjusted(4, 4, -4, -4);
            QList<QRgb> grounds{groundOf(p.shot, button)};
            if (QLatin1String(name) == QLatin1String("translateToggle"))
                grounds << qRgb(0xFF, 0xFF, 0xFF);
            const double ink = inkContrast(p.shot, button, grounds);
            QVERIFY2(ink >= 4.5,
                     qPrintable(QLatin1String(name) + QStringLiteral(" ") + ratio(ink)));
        }
    }

    // A cell with the keyboard: its frame stands out from the field and the ground by 3:1, and
    // its selected text from the selection by 4.5:1.
    void theFocusedCellReads() {
        PaletteFixture p;
        QLineEdit *field = p.grid().editor(1, 2)->field();
        field->setFocus(Qt::TabFocusReason);
        field->selectAll();
        QVERIFY(QTest::qWaitFor([field] { return field->hasFocus(); }, 1000));
        p.shot = p.f->app.window().grab().toImage();
        const QRect box = p.rectOf(field);
        // Down through the bottom edge, clear of the text and of the next cell's outline.
        const int x = box.right() - 4;
        const double frame = p.outlineUnder(QRect(x, box.top(), 1, box.height()));
        QVERIFY2(frame >= 3, qPrintable(QStringLiteral("focus frame ") + ratio(frame)));
        // A tea cell with the keyboard: its frame over the table's ground.
        TeaCell *tea = p.teas().cell(1, 1);
        tea->setFocus(Qt::TabFocusReason);
        QVERIFY(QTest::qWaitFor([tea] { return tea->hasFocus(); }, 1000));
        const QImage fieldShot = p.shot;
        p.shot = p.f->app.window().grab().toImage();
        const QRect teaBox = p.rectOf(tea);
        const double teaFrame =
            p.outlineUnder(QRect(teaBox.right() - 8, teaBox.top(), 1, teaBox.height()));
        QVERIFY2(teaFrame >= 3, qPrintable(QStringLiteral("tea focus frame ") + ratio(teaFrame)));
        // And it shows which cell has the keyboard: the frame is not the one without it.
        const QPoint edge(teaBox.right() - 8, teaBox.bottom() - 1);
        QVERIFY(p.shot.pixel(edge) != fieldShot.pixel(edge));
        p.shot = fieldShot;
        const QRgb selection = field->palette().color(QPalette::Highlight).rgb();
        // The first digit, inside the selection.
        const int text = box.left() + field->textMargins().left() + 4;
        const double selected =
            inkContrast(p.shot, QRect(text, box.center().y() - 5, 6, 10), {selection});
        QVERIFY2(selected >= 4.5, qPrintable(QStringLiteral("selected text ") + ratio(selected)));
        // The plain text fields of the bars over the tables, each with the keyboard in turn.
        const std::pair<std::function<void()>, const char *> bars[] = {
            {[&p] { p.f->home().openFind(true); }, "findField"},
            {[&p] { p.f->home().openFind(true); }, "replaceField"},
            {[&p] { p.f->home().openGoToRow(); }, "goToRowField"},
        };
        for (const auto &[open, name] : bars) {
            open();
            auto *line = p.f->find<QLineEdit>(name);
            line->setFocus(Qt::TabFocusReason);
            QVERIFY2(
                QTest::qWaitFor([line] { return line->hasFocus() && line->isVisible(); }, 1000),
                name);
            p.shot = p.f->app.window().grab().toImage();
            const QRect lineBox = p.rectOf(line);
            const double lineFrame =
                p.outlineUnder(QRect(lineBox.right() - 4, lineBox.top(), 1, lineBox.height()));
            QVERIFY2(lineFrame >= 3,
                     qPrintable(QLatin1String(name) + QStringLiteral(" focus frame ") +
                                ratio(lineFrame)));
        }
    }

    // An alert's default button: its frame stands out from its face and from the card by 3:1.
    void theDefaultButtonStandsOut() {
        PaletteFixture p;
        AlertOverlay::open(&p.f->home(), QStringLiteral("Title"), QStringLiteral("Text"),
                           {{QStringLiteral("Cancel"), {}}, {QStringLiteral("OK"), {}, true}});
        const QList<QPushButton *> buttons = p.f->alert()->findChildren<QPushButton *>();
        QCOMPARE(buttons.size(), 2);
        QPushButton *button = buttons.at(1);
        QVERIFY(button->isDefault() && button->hasFocus());
        QCoreApplication::processEvents();
        p.shot = p.f->app.window().grab().toImage();
        // Down through the bottom edge, left of the label.
        const QRect box = p.rectOf(button);
        const double frame = p.outlineUnder(QRect(box.left() + 5, box.top(), 1, box.height()));
        QVERIFY2(frame >= 3, qPrintable(QStringLiteral("default frame ") + ratio(frame)));
    }

    // The marks beside the slots of a selected and of a new row show whole in a window of the
    // size the program opens at, in both languages: all that shows of them in a wide window
    // shows in it.
    void rowMarksFitTheWindow_data() {
        QTest::addColumn<bool>("english");
        QTest::newRow("Chinese") << false;
        QTest::newRow("English") << true;
    }
    void rowMarksFitTheWindow() {
        QFETCH(bool, english);
        PaletteFixture p;
        if (english)
            p.f->translate().setTranslate();
        // Rows 0 and 1 selected, their copies new below them and selected too.
        p.grid().setSelection(RowSelection{0, 1});
        p.grid().perform(RowAction::DuplicateBelow, 0, SettingsField::WaterTemp);
        p.grid().setSelection(RowSelection{0, 2});
        QCoreApplication::processEvents();
        const auto marksInk = [&p](int windowWidth, int rowIndex) {
            p.f->app.window().resize(windowWidth, 600);
            QCoreApplication::processEvents();
            p.shot = p.f->app.window().grab().toImage();
            CellEditor *last = p.grid().editor(rowIndex, 7);
            const QWidget *row = last->parentWidget();
            QRect strip = p.rectOf(row);
            strip.setLeft(p.rectOf(last).right() + 1);
            strip &= QRect(QPoint(0, 0), p.shot.size());
            // Clipped by the pane: what the window shows of the row.
            strip &= p.rectOf(&p.grid());
            QRect gauge;
            if (BudgetGauge *shown = p.grid().budgetGauge(rowIndex))
                gauge = p.rectOf(shown);
            const QRgb ground = groundOf(p.shot, strip);
            int ink = 0;
            double most = 1;
            for (int y = strip.top(); y <= strip.bottom(); ++y) {
                for (int x = strip.left(); x <= strip.right(); ++x) {
                    if (gauge.contains(x, y))
                        continue;
                    const double c = contrast(p.shot.pixel(x, y), ground);
                    most = std::max(most, c);
                    ink += c >= 3 ? 1 : 0;
                }
            }
            return std::pair<int, double>{ink, most};
        };
        for (int rowIndex : {0, 1, 2}) {
            const auto wide = marksInk(1600, rowIndex);
            const auto shown = marksInk(1024, rowIndex);
            const QString where = QStringLiteral("row %1: ").arg(rowIndex);
            QVERIFY2(shown.second >= 4.5, qPrintable(where + ratio(shown.second)));
            QVERIFY2(shown.first == wide.first,
                     qPrintable(where + QStringLiteral("%1 of %2 marked pixels show")
                                            .arg(shown.first)
                                            .arg(wide.first)));
        }
    }
};

QTEST_MAIN(TestPalettes)
#include "tst_palettes.moc"

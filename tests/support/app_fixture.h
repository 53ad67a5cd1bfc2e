/*
 * Starts the real application on faked dialogs and drives it as a user would, by finding widgets
 * by object name and clicking them. View models come from the application's scope, so a test can
 * compare what the window shows with what they hold. A missing widget, alert or button ends the
 * run through qFatal with its name or label.
 */
#pragma once

#include "app/my_app.h"
#include "page/alert_overlay.h"
#include "page/home_page.h"
#include "page/toolbar_button.h"
#include "platform/text_file.h"
#include "routes/local_route.h"
#include "support/fake_file_dialogs.h"
#include "support/temp_files.h"
#include "vm/tea_name_vm.h"
#include "vm/translate_vm.h"
#include "workbook/csv_vm.h"

#include <QPushButton>
#include <QtTest>

// The whole program's root with a fake dialog and real files in a temporary folder, its window
// shown at 1024 x 600 on the offscreen platform.
template <typename Dialogs> struct BasicAppFixture {
    // Declared before app because app is built from dialogs and files; members are destroyed in
    // reverse, so app goes first.
    Dialogs dialogs;
    LocalTextFiles files;
    QTemporaryDir dir;
    MyApp app{dialogs, files};

    BasicAppFixture() {
        app.start();
        app.window().resize(1024, 600);
        app.window().show();
        QCoreApplication::processEvents();
    }

    // Usable only while the home page is the router's current page, as the cast gives null for
    // another one.
    HomePage &home() { return *qobject_cast<HomePage *>(app.window().routerView().page()); }
    CsvVm &workbook() { return app.scope().get<CsvVm>(); }
    TranslateVm &translate() { return app.scope().get<TranslateVm>(); }
    TeaNameVm &teaNames() { return app.scope().get<TeaNameVm>(); }

    template <typename T = QWidget> T *find(const char *name) {
        return app.window().findChild<T *>(QString::fromLatin1(name));
    }

    void click(const char *name) {
        QWidget *target = find(name);
        if (!target)
            qFatal("no widget named %s", name);
        QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
    }

    // The alert being shown, if any.
    AlertOverlay *alert() {
        // A hidden overlay can still be a child of the window, so visibility decides.
        for (AlertOverlay *overlay : app.window().findChildren<AlertOverlay *>()) {
            if (overlay->isVisible())
                return overlay;
        }
        return nullptr;
    }

    void clickAlertButton(const QString &label) {
        AlertOverlay *overlay = alert();
        if (!overlay)
            qFatal("no alert is shown");
        for (QPushButton *button : overlay->findChildren<QPushButton *>()) {
            if (button->text() == label) {
                QTest::mouseClick(button, Qt::LeftButton);
                QCoreApplication::processEvents();
                // Returns at once, since handling the click may have deleted the remaining
                // buttons.
                return;
            }
        }
        qFatal("the alert has no button %s", qPrintable(label));
    }

    // Queues a file with these bytes for the next open dialog and clicks Import.
    void importBytes(const QByteArray &bytes, const QString &name = QStringLiteral("in.csv")) {
        // The answer is queued before the click because the fake dialog treats an empty queue as a
        // cancel.
        dialogs.openAnswers.append(writeTempFile(dir, name, bytes));
        click("importButton");
    }
};

using AppFixture = BasicAppFixture<FakeFileDialogs>;

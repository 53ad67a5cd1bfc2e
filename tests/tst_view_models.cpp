/*
 * Tests the plain records, the switch between Chinese and English, and the scope that owns view
 * models, without a window. The tests share no state: they build their own objects and compare
 * them with literal values. Change signals are counted with a spy, and the making and dropping of
 * view models is written to a log whose order is then compared.
 */
#include "i18n/translate_enum.h"
#include "model/data_model.h"
#include "model/tea_model.h"
#include "vm/app_scope.h"
#include "vm/tea_name_vm.h"
#include "vm/translate_vm.h"

#include <QSignalSpy>
#include <QtTest>

class TestViewModels : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void recordsCopyAndSerialise() {
        const TeaModel tea{3, "a"};
        QCOMPARE(tea.copyWith(7), (TeaModel{7, "a"}));
        // An empty optional keeps the old value, so the index stays 3 while the name changes.
        QCOMPARE(tea.copyWith(std::nullopt, QString("b")), (TeaModel{3, "b"}));
        QCOMPARE(tea.toJson(), (QJsonObject{{"index", 3}, {"name", "a"}}));
        // Eight different digits tell the fields apart: the fifth must come out as stirringTime1
        // and the eighth as teaSpecies, so two swapped keys would show.
        DataModel row{"1", "2", "3", "4", "5", "6", "7", "8"};
        const QJsonObject json = row.toJson();
        QCOMPARE(json.keys().size(), 8);
        QCOMPARE(json.value("stirringTime1").toString(), QStringLiteral("5"));
        QCOMPARE(json.value("teaSpecies").toString(), QStringLiteral("8"));
        QCOMPARE(DataModel::fieldNames().at(3), QStringLiteral("restTime1"));
    }

    void languageTogglesAndLabelsFollow() {
        TranslateVm vm;
        QSignalSpy notified(&vm, &TranslateVm::changed);
        QVERIFY(vm.language() == TranslateEnum::zh);
        QCOMPARE(toString(vm.language()), QStringLiteral("TranslateEnum.zh"));
        QCOMPARE(vm.labels().import(), QString::fromUtf8("匯入"));
        QCOMPARE(vm.labels().export_(), QString::fromUtf8("匯出"));
        vm.setTranslate();
        QVERIFY(vm.language() == TranslateEnum::en);
        QCOMPARE(toString(vm.language()), QStringLiteral("TranslateEnum.en"));
        QCOMPARE(vm.labels().import(), QStringLiteral("Import"));
        QCOMPARE(vm.labels().name(), QStringLiteral("Name"));
        QCOMPARE(vm.labels().indexName(), QStringLiteral("Index"));
        vm.setTranslate();
        QVERIFY(vm.language() == TranslateEnum::zh);
        QCOMPARE(vm.labels().indexName(), QString::fromUtf8("順序"));
        // Two toggles give two signals; reading the language and the labels gives none.
        QCOMPARE(notified.count(), 2);
    }

    void titleMapsHoldTheTenKeys() {
        const auto &zh = TranslateExtension(TranslateEnum::zh).zhToEn();
        const auto &en = TranslateExtension(TranslateEnum::en).zhToEn();
        QCOMPARE(zh.size(), 10);
        QCOMPARE(en.size(), 10);
        // The Chinese map gives a key back as its own title, so a caller can look titles up the
        // same way in either language.
        for (auto it = zh.cbegin(); it != zh.cend(); ++it)
            QCOMPARE(it.value(), it.key());
        QCOMPARE(en.value(QString::fromUtf8("注水溫度")), QStringLiteral("Water\ntemperature"));
        QCOMPARE(en.value(QString::fromUtf8("總注水量")),
                 QStringLiteral("Total water\ninjection volume"));
        QCOMPARE(en.value(QString::fromUtf8("名稱")), QStringLiteral("Name"));
        // Keys match exactly: one with a leading space is not found.
        QVERIFY(!en.contains(QStringLiteral(" 茶種")));
    }

    void scopeMakesOnFirstRequestAndDestroysInReverse() {
        // Declared outside the block, as the destroyed handlers still append to it while the scope
        // goes away.
        QStringList log;
        {
            AppScope scope;
            scope.registerFactory<TranslateVm>([&] {
                log << "make translate";
                auto vm = std::make_unique<TranslateVm>();
                QObject::connect(vm.get(), &QObject::destroyed, [&] { log << "drop translate"; });
                return vm;
            });
            scope.registerFactory<TeaNameVm>([&] {
                log << "make teas";
                auto vm = std::make_unique<TeaNameVm>();
                QObject::connect(vm.get(), &QObject::destroyed, [&] { log << "drop teas"; });
                return vm;
            });
            QVERIFY(!scope.has<TranslateVm>());
            // Registered second but requested first: creation follows the requests, and
            // destruction reverses that order, not the order of registration.
            auto &teas = scope.get<TeaNameVm>();
            QCOMPARE(&scope.get<TeaNameVm>(), &teas);
            scope.get<TranslateVm>();
            QCOMPARE(log, QStringList({"make teas", "make translate"}));
        }
        QCOMPARE(log, QStringList({"make teas", "make translate", "drop translate", "drop teas"}));
    }
};

QTEST_GUILESS_MAIN(TestViewModels)
#include "tst_view_models.moc"

#pragma once

#include <QByteArray>

// A small settings file that fits the layout: three teas, two settings rows.
inline QByteArray sampleSettingsText() {
    return {"\"Teabrew settings\",v1\r\n"
            "5,9,-12\r\n"
            "烏龍,\"鐵觀音, 特級\",綠茶\r\n"
            ",注水溫度,浸泡時間,總注水量,靜置時間1,攪拌時間1,靜置時間2,攪拌時間2,茶種\r\n"
            "85,100,300,25,25,25,25,1\r\n"
            "90.0,0070,1e3,10,20,30,0x0A,\"2\",extra,cells\r\n"
            "end"};
}

// A settings file of the given number of rows in which nearly no value repeats: decimals of
// several places, failing ones among them, species with a lot number each, some quoted with a
// comma or a doubled quote, some in Chinese, some numbers written otherwise than canonically.
inline QByteArray distinctValuesText(int rows) {
    QByteArray text = "h\r\n1,2\r\na,b\r\n,t";
    for (int row = 0; row < rows; ++row) {
        const QByteArray lot = QByteArray::number(row);
        const QByteArray places = QByteArray::number(1 + row % 9973);
        QByteArray cells = QByteArray::number(79 + row % 22) + '.' + places + ',' +
                           QByteArray::number(600 + row) + '.' + places + "1," +
                           QByteArray::number(100 + row % 4000) + '.' + lot + '7';
        for (int time = 0; time < 4; ++time)
            cells += ',' + QByteArray::number(time * 10 + row % 7) + '.' + lot + '3';
        switch (row % 6) {
        case 0:
            cells += ",\"Assam, lot " + lot + '"';
            break;
        case 1:
            cells += ",\"高山 \"\"冬片\"\" " + lot + '"';
            break;
        case 2:
            cells += ",阿里山烏龍 第" + lot + "批";
            break;
        case 3:
            // Written otherwise: a trailing zero, and quotes that need not be.
            cells = cells.replace(",1", ",01") + ",\"lot " + lot + '"';
            break;
        default:
            cells += ",Darjeeling lot " + lot;
        }
        text += "\r\n" + cells;
    }
    return text + "\r\nend";
}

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

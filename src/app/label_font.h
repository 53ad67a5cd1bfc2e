#pragma once

#include <QFont>

// The labels are Traditional Chinese: the font names the platform's Traditional Chinese family
// first, so that no label has to wait for a fallback search and Chinese glyphs take their
// Traditional forms. The system font's family comes next and its size stays; where the named
// family is missing, text falls back as it would without it.
QFont labelFont(const QFont &systemFont);

// Makes labelFont the application's font and loads it; before the first widget is built.
void useLabelFont();

#pragma once

// The tea table as assistive technology reads it: a table with a row for each tea and the index
// and name columns under their titles, its children the cells of the teas that have widgets,
// tea by tea, each a field that knows its tea and column however its widget was recycled.
//
// Called by the table as it is made, before anyone asks for it.
void installTeaTableAccessibility();

#pragma once

// The settings grid as assistive technology reads it: a table with a row for each settings row
// of the workbook and a column for each field, its children the cells of the rows that have
// widgets (those in view, and a few about them), row by row, each cell an editor that knows its
// row and column however its widget was recycled. The field's line edit lies inside its cell.
// Qt 6.4's AT-SPI bridge maps the table interface to AT-SPI's Table (rows, columns, the row and
// column of a child by its index); it has no table cell interface of its own.
//
// Called by the grid as it is made, before anyone asks for it.
void installGridAccessibility();

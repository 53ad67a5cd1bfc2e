#pragma once

// Every one-line field of the program as assistive technology reads it: its text, caret and
// selection, with text queries of its own. Qt 6.4's line-edit interface spins for ever when
// asked for the word at the end of the text and gives attribute runs that cover no character, so
// a screen reader either freezes the window or drops a value's last character.
//
// Called once before the first field is asked for.
void installFieldAccessibility();

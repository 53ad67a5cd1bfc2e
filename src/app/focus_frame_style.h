#pragma once

// A text field with the keyboard shows a frame that stands out from the field and the window by
// 3:1. Fusion draws it in a darkened selection colour, which all but vanishes on a dark ground;
// where it would, the frame is drawn over in the colour the tables' cells take. Other styles draw
// their own.
void keepFocusFramesVisible();

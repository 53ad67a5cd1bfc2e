#pragma once

// Selected text reads on its selection whatever palette the platform hands down: where the
// palette's highlighted text stands out from its highlight by less than 4.5:1, black or white,
// whichever stands out more, takes its place. Some light and dark themes pair white with a mid
// blue at under 4:1. Kept so as the platform changes its palette while the program runs.
void keepSelectedTextReadable();

// The small images of the parameter grid, drawn by the program itself: 0 device row,
// 1 selection row, 4 command not ticked for export, 5 ticked for export, 6 editor hit by
// the last click. Other indexes give a null pixmap.
#pragma once

#include <QPixmap>

QPixmap GridImage(int AiIndex, int AiSize = 24);

// The workbench's own images, drawn at run time so that they stay sharp at every scale: the
// image list shared by the device list, the parameter grid and the CAN status monitor, and the
// 32 x 32 tool bar images.
#pragma once

#include <QIcon>
#include <QPixmap>

// Device pixels per logical pixel that run-time images are drawn with: the densest screen's
// ratio rounded up (1 on a plain screen, 2 at a scale of 1.5 or 2).
int UiImageScale();

class TUiImages
{
public:
    // Indexes of the shared image list.
    enum TeImage {
        imUnchecked = 0, // device not ticked
        imChecked = 1,   // device ticked / the selection row of the grid
        imFolder = 2,
        imCommand = 3,
        imUnreachable = 4, // device that did not answer its reachability probe
        imCategory = 5,
        imMark = 6, // click mark on a grid editor
        imBufNormal = 7,
        imBufOverflow = 8,
        imConnected = 9,
        imNotConnected = 10,
        imCount = 11
    };

    // One image of the list at the given logical size (device-pixel ratio of the screen).
    static QIcon Image(int AiIndex, int AiSize = 32);

    // Tool bar images, by name: "udp", "uart", "search", "serial", "encfg", "query", "entm",
    // "fwup", "debug", "export", "import", "send", "clear", "read", "set", "web", "reset".
    static QIcon Tool(const QString &AsName);
};

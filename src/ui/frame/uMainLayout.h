// The main window's measures: the side panels' widths, the splitter handles, the smallest size
// of a panel, and the wait after a search.
#pragma once

struct TMainLayout
{
    static constexpr int ciDevsWidth = 408;
    static constexpr int ciLogWidth = 440;
    static constexpr int ciSplitterWidth = 5;
    static constexpr int ciMinPanel = 80;
    static constexpr int ciSearchWaitMs = 500;
};

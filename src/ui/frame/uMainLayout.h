// The main window's measures: the side panels' widths, the splitter handles, the smallest size
// of a panel, the least width of the parameter area, the window's first un-maximised size, and
// the wait after a search.
#pragma once

struct TMainLayout
{
    static constexpr int ciDevsWidth = 408;
    static constexpr int ciLogWidth = 440;
    static constexpr int ciSplitterWidth = 5;
    static constexpr int ciMinPanel = 80;
    // The parameter area keeps this width before the side panels give way (a caption column and a
    // value column both readable).
    static constexpr int ciMinGridWidth = 400;
    // The window's size when not maximised, until the operator chose one (bounded by the screen).
    static constexpr int ciNormalWidth = 1400;
    static constexpr int ciNormalHeight = 860;
    static constexpr int ciSearchWaitMs = 500;
};

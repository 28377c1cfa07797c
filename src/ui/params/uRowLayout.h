// Where the editors of a command row sit. Each editor is as wide as it needs: its caption (with
// the place of its image) in the caption column, its value in the value column (a radio group
// two columns of its longest choice, a drop-down its longest item, an address the 15 characters
// of the longest one, any other text its own length). Editors go side by side, "," apart, while
// both columns have room; one that does not fit starts the next line of the row, so the row grows
// instead of cutting values short, and a line's captions and values belong to the same editors.
// Each line shares the room left over among its editors. The painting, the hit tests, the row's
// height and the open row editor all place the editors by it.
#pragma once

#include <QRect>

#include <vector>

class QFontMetrics;
class TGridRow;
struct TGridEditor;

struct TRowLayout
{
    std::vector<QRect> Captions; // in a caption cell whose top left corner is (0, 0)
    std::vector<QRect> Values;   // in a value cell whose top left corner is (0, 0)
    int iLines = 0;
    int iHeight = 0;

    // The layout of ARow's editors in a caption cell AiCaptionWidth and a value cell AiValueWidth
    // pixels wide.
    static TRowLayout Of(const TGridRow *ARow, int AiCaptionWidth, int AiValueWidth, const QFontMetrics &AFm);
    // The same for editors that need ACaptionNeeds[i] and AValueNeeds[i] pixels and are
    // AHeights[i] high; lines are at least AiLineHeight high.
    static TRowLayout Flow(const std::vector<int> &ACaptionNeeds, const std::vector<int> &AValueNeeds,
                           const std::vector<int> &AHeights, int AiCaptionWidth, int AiValueWidth, int AiSepWidth,
                           int AiLineHeight);

    static int CaptionNeed(const TGridEditor &AEditor, const QFontMetrics &AFm);
    static int ValueNeed(const TGridEditor &AEditor, const QFontMetrics &AFm);
    static int EditorHeight(const TGridEditor &AEditor, const QFontMetrics &AFm);
    // Height of a one-line row, of one line of radio buttons, width of the "," between editors,
    // the side of an editor's image.
    static int LineHeight(const QFontMetrics &AFm);
    static int RadioLineHeight(const QFontMetrics &AFm);
    static int SeparatorWidth(const QFontMetrics &AFm);
    static constexpr int ciImage = 20;
};

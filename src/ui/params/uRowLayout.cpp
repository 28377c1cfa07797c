#include "params/uRowLayout.h"

#include "params/uParamGridModel.h"

#include <QApplication>
#include <QFontMetrics>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>

namespace {

// Room around a one-line value: the painted text's margins, the open editor's margins and its
// cursor.
constexpr int ciTextPad = 8;
// Room between the two columns of a radio group and around it.
constexpr int ciRadioGap = 6;
constexpr int ciRadioMargin = 4;

bool LooksLikeAddress(const QString &AsText)
{
    static const QRegularExpression re(QStringLiteral("^\\d{1,3}(\\.\\d{1,3}){3}$"));
    return AsText.size() <= 15 && re.match(AsText).hasMatch();
}

QString ShownCaption(QString AsText)
{
    // A button's caption is shown with "&" as it is (see the row editor).
    return AsText.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// Widths of editors on one line: each its need and an equal part of what is left over (the last
// the rest); a lone editor wider than the cell gets the cell.
void Spread(std::vector<QRect> &ARects, const std::vector<int> &ANeeds, size_t AFrom, size_t ATo, int AiWidth,
            int AiSep, int AiTop, int AiHeight)
{
    const int count = int(ATo - AFrom);
    qint64 used = qint64(count - 1) * AiSep;
    for (size_t i = AFrom; i < ATo; ++i)
        used += ANeeds[i];
    const int extra = int(std::max<qint64>(0, AiWidth - used));
    int x = 0;
    for (size_t i = AFrom; i < ATo; ++i) {
        const bool last = i + 1 == ATo;
        int w = last ? AiWidth - x : ANeeds[i] + extra / count;
        w = std::max(0, std::min(w, AiWidth - x));
        ARects[i] = QRect(x, AiTop, w, AiHeight);
        x += w + AiSep;
    }
}

} // namespace

int TRowLayout::LineHeight(const QFontMetrics &AFm)
{
    return std::max(AFm.height() + 8, ciImage + 4);
}

int TRowLayout::RadioLineHeight(const QFontMetrics &AFm)
{
    return AFm.height() + 6;
}

int TRowLayout::SeparatorWidth(const QFontMetrics &AFm)
{
    return AFm.horizontalAdvance(QStringLiteral(" , "));
}

int TRowLayout::CaptionNeed(const TGridEditor &AEditor, const QFontMetrics &AFm)
{
    // An export mark takes its room; the click mark does not, so that a click never moves the
    // row's editors (the caption it marks may be shortened while it shows).
    const bool image = AEditor.iImage >= 0 && AEditor.iImage != giImgHit;
    return (image ? ciImage + 2 : 0) + AFm.horizontalAdvance(AEditor.sCaption) + 4;
}

int TRowLayout::ValueNeed(const TGridEditor &AEditor, const QFontMetrics &AFm)
{
    const QStyle *style = QApplication::style();
    const QString value = AEditor.ValueText();
    switch (AEditor.Kind) {
    case ekRadioGroup: {
        if (AEditor.Items.isEmpty())
            return 0;
        QString widest;
        int widestW = -1;
        for (const QString &item : AEditor.Items) {
            const int w = AFm.size(Qt::TextShowMnemonic, ShownCaption(item)).width();
            if (w > widestW) {
                widestW = w;
                widest = item;
            }
        }
        QStyleOptionButton opt;
        opt.fontMetrics = AFm;
        opt.text = ShownCaption(widest);
        const int button =
                style->sizeFromContents(QStyle::CT_RadioButton, &opt, QSize(widestW, AFm.height()), nullptr).width();
        const int columns = std::min<int>(2, int(AEditor.Items.size()));
        return columns * button + (columns - 1) * ciRadioGap + ciRadioMargin;
    }
    case ekComboBox: {
        int text = AFm.horizontalAdvance(value);
        for (const QString &item : AEditor.Items)
            text = std::max(text, AFm.horizontalAdvance(item));
        if (LooksLikeAddress(value))
            text = std::max(text, AFm.horizontalAdvance(QStringLiteral("255.255.255.255")));
        text = std::max(text, 5 * AFm.averageCharWidth());
        QStyleOptionComboBox opt;
        opt.fontMetrics = AFm;
        opt.editable = true;
        opt.frame = true;
        return style->sizeFromContents(QStyle::CT_ComboBox, &opt, QSize(text + ciTextPad, AFm.height()), nullptr)
                .width();
    }
    case ekTextEdit:
    case ekPlainText: break;
    }
    int text = AFm.horizontalAdvance(value);
    if (LooksLikeAddress(value))
        text = std::max(text, AFm.horizontalAdvance(QStringLiteral("255.255.255.255")));
    return std::max(text, 5 * AFm.averageCharWidth()) + ciTextPad;
}

int TRowLayout::EditorHeight(const TGridEditor &AEditor, const QFontMetrics &AFm)
{
    if (AEditor.Kind != ekRadioGroup)
        return LineHeight(AFm);
    return std::max(LineHeight(AFm), int((AEditor.Items.size() + 1) / 2) * RadioLineHeight(AFm) + 4);
}

TRowLayout TRowLayout::Flow(const std::vector<int> &ACaptionNeeds, const std::vector<int> &AValueNeeds,
                            const std::vector<int> &AHeights, int AiCaptionWidth, int AiValueWidth, int AiSepWidth,
                            int AiLineHeight)
{
    TRowLayout out;
    const size_t count = std::min({ACaptionNeeds.size(), AValueNeeds.size(), AHeights.size()});
    out.Captions.resize(count);
    out.Values.resize(count);
    const int capW = std::max(0, AiCaptionWidth);
    const int valW = std::max(0, AiValueWidth);
    size_t i = 0;
    int top = 0;
    while (i < count) {
        // A line takes editors while both its captions and its values fit.
        const size_t from = i;
        qint64 cap = ACaptionNeeds[i], val = AValueNeeds[i];
        int height = std::max(AiLineHeight, AHeights[i]);
        for (++i; i < count; ++i) {
            const qint64 c = cap + AiSepWidth + ACaptionNeeds[i];
            const qint64 v = val + AiSepWidth + AValueNeeds[i];
            if (c > capW || v > valW)
                break;
            cap = c;
            val = v;
            height = std::max(height, AHeights[i]);
        }
        Spread(out.Captions, ACaptionNeeds, from, i, capW, AiSepWidth, top, height);
        Spread(out.Values, AValueNeeds, from, i, valW, AiSepWidth, top, height);
        top += height;
        ++out.iLines;
    }
    out.iHeight = count ? top : AiLineHeight;
    return out;
}

TRowLayout TRowLayout::Of(const TGridRow *ARow, int AiCaptionWidth, int AiValueWidth, const QFontMetrics &AFm)
{
    std::vector<int> caps, vals, heights;
    if (ARow && ARow->IsCommand()) {
        caps.reserve(ARow->Editors.size());
        vals.reserve(ARow->Editors.size());
        heights.reserve(ARow->Editors.size());
        for (const TGridEditor &e : ARow->Editors) {
            caps.push_back(CaptionNeed(e, AFm));
            vals.push_back(ValueNeed(e, AFm));
            heights.push_back(EditorHeight(e, AFm));
        }
    }
    return Flow(caps, vals, heights, AiCaptionWidth, AiValueWidth, SeparatorWidth(AFm), LineHeight(AFm));
}

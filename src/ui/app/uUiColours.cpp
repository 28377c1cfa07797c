#include "app/uUiColours.h"

#include <QApplication>
#include <QEvent>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

#include <cmath>

namespace {

const char *const cReadableProp = "vireoReadableColour";

double Linear(double AdChannel)
{
    return AdChannel <= 0.04045 ? AdChannel / 12.92 : std::pow((AdChannel + 0.055) / 1.055, 2.4);
}

void ApplyReadable(QWidget *AWidget)
{
    const QVariant v = AWidget->property(cReadableProp);
    if (!v.isValid())
        return;
    // The window colour of the application's palette: the widget's own one holds our text colour.
    const QColor back = QApplication::palette(AWidget).color(QPalette::Window);
    QPalette pal = AWidget->palette();
    pal.setColor(QPalette::WindowText, ReadableColour(v.value<QColor>(), back));
    AWidget->setPalette(pal);
}

// Colours its widget again when the application's palette changes. A widget with a colour of
// its own hears nothing of that change, the application object does.
class TReadableFilter : public QObject
{
public:
    explicit TReadableFilter(QWidget *AWidget) : QObject(AWidget), FWidget(AWidget)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override
    {
        if (AWatched == QCoreApplication::instance() && AEvent->type() == QEvent::ApplicationPaletteChange)
            ApplyReadable(FWidget);
        return false;
    }

private:
    QWidget *FWidget;
};

} // namespace

double RelativeLuminance(const QColor &AColour)
{
    const QColor c = AColour.toRgb();
    return 0.2126 * Linear(c.redF()) + 0.7152 * Linear(c.greenF()) + 0.0722 * Linear(c.blueF());
}

double ContrastRatio(const QColor &AColour1, const QColor &AColour2)
{
    const double l1 = RelativeLuminance(AColour1), l2 = RelativeLuminance(AColour2);
    return (std::max(l1, l2) + 0.05) / (std::min(l1, l2) + 0.05);
}

bool IsDarkBackground(const QColor &ABack)
{
    // Where black and white text read equally well: luminance 0.179.
    return ContrastRatio(ABack, Qt::white) > ContrastRatio(ABack, Qt::black);
}

QColor ReadableColour(const QColor &AColour, const QColor &ABack, double AdMin)
{
    if (!IsDarkBackground(ABack) || ContrastRatio(AColour, ABack) >= AdMin)
        return AColour;
    // Lighten in HSL, keeping hue and saturation; the first lightness that reads wins.
    float h, s, l, a;
    AColour.toHsl().getHslF(&h, &s, &l, &a);
    if (h < 0)
        h = 0;
    QColor c = AColour;
    for (int i = 1; i <= 100; ++i) {
        const float li = l + (1.0f - l) * float(i) / 100.0f;
        c = QColor::fromHslF(h, s, li, a).toRgb();
        if (ContrastRatio(c, ABack) >= AdMin)
            return c;
    }
    return QColor(255, 255, 255, AColour.alpha());
}

void SetReadableTextColour(QWidget *AWidget, const QColor &AColour)
{
    if (!AWidget->property(cReadableProp).isValid())
        new TReadableFilter(AWidget);
    AWidget->setProperty(cReadableProp, AColour);
    ApplyReadable(AWidget);
}

void ClearReadableTextColour(QWidget *AWidget)
{
    if (!AWidget->property(cReadableProp).isValid())
        return;
    AWidget->setProperty(cReadableProp, QVariant());
    QPalette pal = AWidget->palette();
    pal.setColor(QPalette::WindowText, QApplication::palette(AWidget).color(QPalette::WindowText));
    AWidget->setPalette(pal);
}

bool ParsePaletteChoice(const QString &AsText, TePaletteChoice &AChoice)
{
    const QString t = AsText.trimmed().toLower();
    if (t.isEmpty() || t == QLatin1String("desktop"))
        AChoice = pcDesktop;
    else if (t == QLatin1String("light"))
        AChoice = pcLight;
    else if (t == QLatin1String("dark"))
        AChoice = pcDark;
    else
        return false;
    return true;
}

QPalette LightPalette()
{
    QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion"));
    QPalette pal = fusion ? fusion->standardPalette() : QPalette(QColor(239, 239, 239));
    delete fusion;
    // Fusion's light blue selection gives white text only 3.7:1.
    pal.setColor(QPalette::Active, QPalette::Highlight, QColor(36, 110, 170));
    pal.setColor(QPalette::Inactive, QPalette::Highlight, QColor(36, 110, 170));
    return pal;
}

QPalette DarkPalette()
{
    const QColor window(45, 45, 48), base(30, 30, 30), text(230, 230, 230), disabled(130, 130, 130);
    QPalette pal(window);
    pal.setColor(QPalette::Window, window);
    pal.setColor(QPalette::WindowText, text);
    pal.setColor(QPalette::Base, base);
    pal.setColor(QPalette::AlternateBase, QColor(50, 50, 54));
    pal.setColor(QPalette::ToolTipBase, QColor(60, 60, 64));
    pal.setColor(QPalette::ToolTipText, text);
    pal.setColor(QPalette::PlaceholderText, QColor(160, 160, 160));
    pal.setColor(QPalette::Text, text);
    pal.setColor(QPalette::Button, QColor(58, 58, 62));
    pal.setColor(QPalette::ButtonText, text);
    pal.setColor(QPalette::BrightText, QColor(255, 110, 110));
    pal.setColor(QPalette::Light, QColor(80, 80, 84));
    pal.setColor(QPalette::Midlight, QColor(66, 66, 70));
    pal.setColor(QPalette::Mid, QColor(40, 40, 42));
    pal.setColor(QPalette::Dark, QColor(25, 25, 27));
    pal.setColor(QPalette::Shadow, QColor(0, 0, 0));
    pal.setColor(QPalette::Highlight, QColor(38, 79, 120));
    pal.setColor(QPalette::HighlightedText, QColor(255, 255, 255));
    pal.setColor(QPalette::Link, QColor(110, 170, 255));
    pal.setColor(QPalette::LinkVisited, QColor(190, 140, 255));
    for (QPalette::ColorRole r :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::HighlightedText})
        pal.setColor(QPalette::Disabled, r, disabled);
    pal.setColor(QPalette::Disabled, QPalette::Highlight, QColor(70, 70, 74));
    return pal;
}

void ApplyPaletteChoice(TePaletteChoice AChoice)
{
    if (AChoice == pcDesktop)
        return;
    QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication::setPalette(AChoice == pcDark ? DarkPalette() : LightPalette());
}

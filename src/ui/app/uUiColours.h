// Colours that stay readable on the palette in use, and the choice of the palette.
//
// The windows keep their own fixed colours (red captions, blue/green/red log lines) on a light
// palette. On a dark one such a colour is drawn in the same hue, lightened until its contrast
// against the background reaches the readable ratio. All functions run on the GUI thread.
#pragma once

#include <QColor>
#include <QPalette>
#include <QString>

class QWidget;

// Minimum contrast ratio of text against its background (WCAG 2 for normal text).
constexpr double cdMinTextContrast = 4.5;

// Relative luminance (0 black .. 1 white) and the contrast ratio of two colours (1 .. 21).
double RelativeLuminance(const QColor &AColour);
double ContrastRatio(const QColor &AColour1, const QColor &AColour2);

// True for a background that light text is drawn on.
bool IsDarkBackground(const QColor &ABack);

// AColour as drawn on ABack: unchanged on a light background; on a dark one the same hue,
// lightened until the contrast reaches AdMin (at most to white).
QColor ReadableColour(const QColor &AColour, const QColor &ABack, double AdMin = cdMinTextContrast);

// Draws the text of AWidget (a label) in AColour made readable on its window colour, now and
// after every change of the palette.
void SetReadableTextColour(QWidget *AWidget, const QColor &AColour);
// Back to the palette's own text colour.
void ClearReadableTextColour(QWidget *AWidget);

enum TePaletteChoice {
    pcDesktop, // the desktop's (platform theme's) palette
    pcLight,
    pcDark
};

// "desktop"/"" , "light" or "dark" (any case). False for anything else.
bool ParsePaletteChoice(const QString &AsText, TePaletteChoice &AChoice);

QPalette LightPalette();
QPalette DarkPalette();

// Sets the application's palette (with the Fusion style, which follows the palette fully) for a
// forced choice; pcDesktop leaves the platform theme's palette and style alone. Call before the
// windows are built.
void ApplyPaletteChoice(TePaletteChoice AChoice);

// Identity of the workbench program: its version and the main window's caption.
#pragma once

#include <QString>

// The version of the build ("0.1.0"), from the project's version.
QString AppVersion();

// "Olma-Vireo V0.1.0 (Beta)": maker word, product word and the build's version.
QString AppCaption();

#pragma once

#include "graphs/GraphFont.h"

// The presentation of one scale of an axis. Nothing changes it after
// construction, so every axis writes the defaults of its x or y scale.
struct GraphAxisInfo {
    // Positions and directions.
    enum Position : int { kLeft = 0, kRight = 1, kTop = 2, kBottom = 3 };
    enum Direction : int { kLeftToRight = 0, kTopToBottom = 1, kRightToLeft = 2, kBottomToTop = 3 };
    // Background styles: 16 none; the font style codes otherwise.
    enum : int { kNoBackground = 16, kGradient = 8 };

    // The defaults of the x scale (vertical false) or of the y scale.
    explicit GraphAxisInfo(bool vertical);

    int drawTexts = 1;
    GraphFont textFont;
    int titleOrientation = 0;
    GraphFont titleFont;
    int position = kBottom;
    int baseLineColor = 0xFFFFFF;
    int ticksColor = 0xFFFFFF;
    bool drawTicks = true;
    bool drawBaseLine = true;
    int ticksLength = 3;
    int gapX = 4;
    int gapY = 2;
    int backgroundType = kNoBackground;
    int backgroundColor = 0;
    int targetColor = 0;
    int direction = kLeftToRight;
};

// The start-up progress screen: the production's title and "<p|100.00>" in
// dot-matrix text, white on black, shown and presented after every finished
// asset (11 meshes, then 9 textures). Nothing animates between steps.
#pragma once

#include <string>

class FramePresenter;
class TextPrinter;

// The production's title line on the loading screen: 20 characters.
inline constexpr char LOADING_TITLE[] = "trance energy   2026";
static_assert(sizeof(LOADING_TITLE) - 1 == 20);

// "<5.00|100.00>" at step 1 of 20, "<100.00|100.00>" at step 20.
std::string loadingPercentText(int step, int total);

// Draws step of total and presents the frame; returns the presenter's result.
int showLoading(int step, int total, FramePresenter& presenter, TextPrinter& text);

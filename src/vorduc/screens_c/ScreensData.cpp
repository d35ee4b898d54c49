/*
 * Packs the four included screens into one byte table; index 2 starts at row 128.
 */
#include "../IconInfo.h"
static const uint8_t ScreensData[][128] = {
#include "screen0.c"
#include "screen1.c"
#include "screen2.c"
#include "screen3.c"
};
const uint8_t* GetScreenData(int32_t index) { return ScreensData[index * 64]; }

/*
 * Holds one constant record per screen; the index goes straight into the table, so callers must
 * keep it from 0 to GetScreenCount() - 1, here 3.
 */
#include "../IconType.h"
#include "../IconInfo.h"
static const IconInfo ScreensInfo[] = {
    { 256, 64, 4, 0, 0x0000, 0x5a868fd0},  // screen0
    { 256, 64, 4, 1, 0x6000, 0x5a868fd0},  // screen1
    { 256, 64, 4, 2, 0xf4f2, 0x5a868fd0},  // screen2
    { 256, 64, 4, 3, 0x7ed1, 0x5a868fd0},  // screen3
};
const IconInfo& GetScreenInfo(int32_t index) { return ScreensInfo[index]; }
int32_t GetScreenCount() { return static_cast<int32_t>(sizeof(ScreensInfo)/sizeof(ScreensInfo[0])); }
